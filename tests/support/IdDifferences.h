#pragma once

// Compares two collections of IDs (parameter IDs, control IDs) and, where they differ, names
// every ID that only one side has and what to do about it, instead of printing two counts or two
// lists cut short. A failure reads, one line per ID:
//     parameter 'fooBar' is in the plug-in's table but not in the expected rows: add its row there

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace testsupport
{
    // What a missing ID means on each side: "is in A but not in B: add it to B". A saying may
    // depend on the ID (where its row belongs).
    struct IdSides
    {
        using Saying = std::function<std::string (const std::string& id)>;

        IdSides (std::string whatIsCompared, Saying saidOfActualOnly, Saying saidOfExpectedOnly)
            : what (std::move (whatIsCompared)), onlyInActual (std::move (saidOfActualOnly)),
              onlyInExpected (std::move (saidOfExpectedOnly))
        {
        }

        IdSides (std::string whatIsCompared, const std::string& saidOfActualOnly, const std::string& saidOfExpectedOnly)
            : IdSides (std::move (whatIsCompared), always (saidOfActualOnly), always (saidOfExpectedOnly))
        {
        }

        static Saying always (const std::string& saying)
        {
            return [saying] (const std::string&) { return saying; };
        }

        std::string what;      // "parameter", "control"...
        Saying onlyInActual;   // said of an ID that only the actual side has
        Saying onlyInExpected; // said of an ID that only the expected side has
    };

    namespace detail
    {
        template <typename Collection>
        std::set<std::string> idSet (const Collection& ids)
        {
            std::set<std::string> set;
            for (const auto& id : ids)
                set.insert (juce::String (id).toStdString());
            return set;
        }

        inline void nameEach (std::ostringstream& out, const std::set<std::string>& ids, const std::set<std::string>& others,
                              const std::string& what, const IdSides::Saying& saying)
        {
            for (const auto& id : ids)
                if (others.count (id) == 0)
                    out << "\n    " << what << " '" << id << "' " << saying (id);
        }

        template <typename Collection>
        void nameRepeated (std::ostringstream& out, const Collection& ids, const std::string& what, const char* side)
        {
            std::map<std::string, int> counts;
            for (const auto& id : ids)
                ++counts[juce::String (id).toStdString()];
            for (const auto& [id, count] : counts)
                if (count > 1)
                    out << "\n    " << what << " '" << id << "' stands " << count << " times on " << side;
        }
    }

    // Passes when both hold the same IDs (each once); else names each ID one side lacks.
    template <typename Actual, typename Expected>
    ::testing::AssertionResult sameIds (const Actual& actual, const Expected& expectedIds, const IdSides& sides)
    {
        const auto actualSet = detail::idSet (actual), expectedSet = detail::idSet (expectedIds);
        std::ostringstream out;
        detail::nameEach (out, actualSet, expectedSet, sides.what, sides.onlyInActual);
        detail::nameEach (out, expectedSet, actualSet, sides.what, sides.onlyInExpected);
        detail::nameRepeated (out, actual, sides.what, "the actual side");
        detail::nameRepeated (out, expectedIds, sides.what, "the expected side");
        const auto message = out.str();
        if (message.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << message;
    }

    // As sameIds, and then in the same order: names the first place where the orders part.
    template <typename Actual, typename Expected>
    ::testing::AssertionResult sameIdsInOrder (const Actual& actual, const Expected& expectedIds, const IdSides& sides,
                                               const std::string& orderAdvice)
    {
        if (auto same = sameIds (actual, expectedIds, sides); ! same)
            return same;
        size_t i = 0;
        for (auto a = std::begin (actual), e = std::begin (expectedIds); a != std::end (actual); ++a, ++e, ++i)
            if (juce::String (*a) != juce::String (*e))
                return ::testing::AssertionFailure() << "\n    at position " << i << " the actual order has " << sides.what
                                                     << " '" << juce::String (*a) << "' where the expected one has '"
                                                     << juce::String (*e) << "': " << orderAdvice;
        return ::testing::AssertionSuccess();
    }
}
