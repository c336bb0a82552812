#pragma once

// Compares two collections of IDs (parameter IDs, control IDs) and, where they differ, names
// every ID that only one side has and what to do about it, instead of printing two counts or two
// lists cut short. A failure reads, one line per ID:
//     parameter 'fooBar' is in the plug-in's table but not in the expected rows: add its row there

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace testsupport
{
    // What a missing ID means on each side: "is in A but not in B: add it to B".
    struct IdSides
    {
        std::string what;           // "parameter", "control", "slider"...
        std::string onlyInActual;   // said of an ID that only the actual side has
        std::string onlyInExpected; // said of an ID that only the expected side has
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
                              const IdSides& sides, const std::string& saying)
        {
            for (const auto& id : ids)
                if (others.count (id) == 0)
                    out << "\n    " << sides.what << " '" << id << "' " << saying;
        }
    }

    // Passes when both hold the same IDs (each once); else names each ID one side lacks.
    template <typename Actual, typename Expected>
    ::testing::AssertionResult sameIds (const Actual& actual, const Expected& expectedIds, const IdSides& sides)
    {
        const auto actualSet = detail::idSet (actual), expectedSet = detail::idSet (expectedIds);
        std::ostringstream out;
        detail::nameEach (out, actualSet, expectedSet, sides, sides.onlyInActual);
        detail::nameEach (out, expectedSet, actualSet, sides, sides.onlyInExpected);
        if (actualSet.size() != (size_t) std::size (actual))
            out << "\n    an ID stands twice among the " << sides.what << "s of the actual side";
        if (expectedSet.size() != (size_t) std::size (expectedIds))
            out << "\n    an ID stands twice among the " << sides.what << "s of the expected side";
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
