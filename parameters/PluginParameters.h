#pragma once

#include <memory>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/BoolListener.h"
#include "parameters/EnumListener.h"
#include "parameters/FloatDecibelListener.h"
#include "parameters/FloatListener.h"
#include "parameters/IntegerListener.h"
#include "parameters/MirrorValue.h"
#include "parameters/ParameterEnums.h"
#include "parameters/ParameterRows.h"
#include "parameters/ParameterTableColumns.h"
#include "parameters/ValueTextStyle.h"

// The parameter model. Every parameter is one row of ParameterTable.def; everything here is
// derived from those rows:
//  - naming statics per parameter: <id>ID, <id>ParamName (host name), <id>Name (caption),
//    for floats <id>Label (unit) and, for most floats, the constant <id>Default; for integers
//    the constant <id>Max (the list's last index);
//  - the value mirror: one field per parameter, named as its ID, holding the value in engine
//    units. Fields are MirrorValue<T> (a relaxed atomic): read them as plain values,
//    `float level = params->osc1Level;` or `params->osc1Level.get()`;
//  - one listener per parameter that converts each change into its mirror field;
//  - one attachment slot per parameter (<id>Attachment) that the editor panels fill, and the
//    detach operations with which each panel releases its group of slots.
class PluginParameters
{
public:
    explicit PluginParameters (juce::AudioProcessorValueTreeState& state);
    ~PluginParameters();

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Text functions of every float parameter. The value's text has up to six significant
    // digits and no unit; a positive maximum length cuts it. Text is read as a leading decimal
    // number (sign, digits, point, exponent); a text without one ("abc", "", "nan", "inf")
    // gives currentValue, the parameter's own value, so a host's typo never moves it.
    // The text style (the row's text column) says how the value is written as the number shown:
    // a fraction in percent shows whole percents, and a typed number is read back as percent.
    static juce::String floatValueToText (float value, int maximumLength, ValueTextStyle textStyle = ValueTextStyle::plain());
    static float floatTextToValue (const juce::String& text, float currentValue, ValueTextStyle textStyle = ValueTextStyle::plain());

    // The text style of a parameter by ID: its row's, plain for lists, toggles and unknown IDs.
    static ValueTextStyle textStyleOf (const juce::String& parameterID);

    // ---- naming statics
   #define K3_NAMES(id) static const juce::String id##ID, id##ParamName, id##Name;
   #define K3_FLOAT(id, hostName, caption, min, max, step, centre, def, defaultConstant, unit, text, mirror, group) \
        K3_NAMES (id) static const juce::String id##Label; K3_DEFAULT_CONSTANT_##defaultConstant (id, def)
   #define K3_INT(id, hostName, caption, max, def, mirror, group)  K3_NAMES (id) static constexpr int id##Max = max;
   #define K3_BOOL(id, hostName, caption, def, group)              K3_NAMES (id)
   #include "parameters/ParameterTable.def"
   #undef K3_FLOAT
   #undef K3_INT
   #undef K3_BOOL
   #undef K3_NAMES

    // ---- counts, taken from the table
    static constexpr int numFloatParameters = ParameterRows::countOf (ParameterRows::Kind::floating);
    static constexpr int numIntParameters = ParameterRows::countOf (ParameterRows::Kind::integer);
    static constexpr int numBoolParameters = ParameterRows::countOf (ParameterRows::Kind::boolean);
    static constexpr int numParameters = ParameterRows::count;

    // ---- the value mirror, in layout order
   #define K3_FLOAT(id, hostName, caption, min, max, step, centre, def, defaultConstant, unit, text, mirror, group) \
        MirrorValue<K3_FIELD_TYPE_##mirror> id;
   #define K3_INT(id, hostName, caption, max, def, mirror, group)  MirrorValue<K3_FIELD_TYPE_##mirror> id;
   #define K3_BOOL(id, hostName, caption, def, group)              MirrorValue<bool> id;
   #include "parameters/ParameterTable.def"
   #undef K3_FLOAT
   #undef K3_INT
   #undef K3_BOOL

    // The parameter state the panels build their attachments on; set once by the constructor.
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;

    // ---- attachment slots, in layout order; the panels fill them, the detach operations empty them
   #define K3_FLOAT(id, ...) std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> id##Attachment;
   #define K3_INT(id, ...)   std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> id##Attachment;
   #define K3_BOOL(id, ...)  std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> id##Attachment;
   #include "parameters/ParameterTable.def"
   #undef K3_FLOAT
   #undef K3_INT
   #undef K3_BOOL

    // ---- detach operations, one per group of ParameterGroups.def (detachOscControls, ...)
   #define K3_GROUP(name, registrationPass) void detach##name();
   #include "parameters/ParameterGroups.def"
   #undef K3_GROUP

    // The names of one parameter, for code that walks all of them.
    struct Names
    {
        const juce::String& id;
        const juce::String& paramName;
        const juce::String& name;
        const juce::String& label; // empty for integer and boolean parameters
    };

    // Calls visit (Names, mirrorField, attachmentSlot) for every parameter in layout order.
    template <typename Visitor>
    void forEachParameter (Visitor&& visit)
    {
       #define K3_FLOAT(id, ...) visit (Names { id##ID, id##ParamName, id##Name, id##Label }, id, id##Attachment);
       #define K3_INT(id, ...)   visit (Names { id##ID, id##ParamName, id##Name, noLabel }, id, id##Attachment);
       #define K3_BOOL(id, ...)  visit (Names { id##ID, id##ParamName, id##Name, noLabel }, id, id##Attachment);
       #include "parameters/ParameterTable.def"
       #undef K3_FLOAT
       #undef K3_INT
       #undef K3_BOOL
    }

private:
    enum class Group
    {
       #define K3_GROUP(name, registrationPass) name,
       #include "parameters/ParameterGroups.def"
       #undef K3_GROUP
    };

    void addListeners (int registrationPass);
    void releaseGroup (Group group);
    void removeListeners (Group group);

    static const juce::String noLabel;

    // ---- listeners, in layout order, each pointing at its own mirror field
   #define K3_FLOAT(id, hostName, caption, min, max, step, centre, def, defaultConstant, unit, text, mirror, group) \
        K3_LISTENER_##mirror id##Listener { &id K3_LISTENER_ARGS_##mirror };
   #define K3_INT(id, hostName, caption, max, def, mirror, group) \
        K3_LISTENER_##mirror id##Listener { &id K3_LISTENER_ARGS_##mirror };
   #define K3_BOOL(id, hostName, caption, def, group)  BoolListener id##Listener { &id };
   #include "parameters/ParameterTable.def"
   #undef K3_FLOAT
   #undef K3_INT
   #undef K3_BOOL

    JUCE_DECLARE_NON_COPYABLE (PluginParameters)
};
