#pragma once

#include <optional>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/PluginParameters.h"
#include "support/BareProcessor.h"
#include "support/IdDifferences.h"

// The parameter rows as the tests expect them, written out separately from the plug-in's own
// table so that a slip in either one shows up as a difference.
namespace expected
{
    enum class Listener { boolean, integer, enumeration, decibels, scaled };

    struct Parameter
    {
        std::string id, hostName, caption, kind; // kind: "float", "int" or "bool"
        float minimum = 0, maximum = 0, step = 0;
        std::optional<float> centre;
        float defaultValue = 0;
        std::string unit;
        Listener listener = Listener::boolean;
        float scale = 1.0f;                     // for Listener::scaled
        std::string group;                      // the detach operation's name without "detach"
    };

    // Every row in layout order, and one row by its ID.
    const std::vector<Parameter>& parameters();
    const Parameter& parameter (const std::string& id);

    // How a comparison of the plug-in's parameter IDs (actual) with these rows (expected) names
    // an ID that one side lacks, and what to do about it.
    inline testsupport::IdSides tableSides()
    {
        return { "parameter",
                 "is in parameters/ParameterTable.def but not in tests/parameters/ExpectedParameters.cpp: add its row "
                 "there (ID, facts, listener and group), in the table's order",
                 "is in tests/parameters/ExpectedParameters.cpp but not in parameters/ParameterTable.def: add its row "
                 "to the table, or remove the expected row" };
    }

    // The engine value a listener of that kind stores for a value v in the parameter's range.
    double converted (const Parameter&, float v);

    // A parameter state of its own on a minimal processor, for tests that need no synthesiser.
    class ParameterHost : public testsupport::BareProcessor
    {
    public:
        ParameterHost();
        ~ParameterHost() override;

        juce::RangedAudioParameter& parameter (const std::string& id);
        void setNormalised (const std::string& id, float normalised);

        juce::AudioProcessorValueTreeState state;
    };
}
