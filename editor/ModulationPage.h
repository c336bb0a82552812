#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/BlackButtonLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/FaderLookAndFeel.h"

class Kelvor3AudioProcessor;

// What the pages under the modulation panel's tabs share (LfoPage, ModEnvPage, HFOPanel): the
// design size, the looks their rows point at, the controls made from the rows, laid out on every
// resize, and the detach operation that releases the page's attachments when it goes. No frame,
// title or background: the modulation panel shows through.
class ModulationPage : public juce::Component
{
public:
    static constexpr float designWidth = 402.0f;
    static constexpr float designHeight = 134.0f;

    ~ModulationPage() override;

    void resized() override;

protected:
    struct Looks
    {
        BlackButtonLookAndFeel toggle;
        ComboLookAndFeel combo;
        BasicLookAndFeel knob;
        FaderLookAndFeel fader;
    };

    // makeRows gives the page's rows, pointing at the page's looks.
    ModulationPage (Kelvor3AudioProcessor* processor, void (PluginParameters::*detach)(),
                    const std::function<std::vector<ControlRow> (Looks&)>& makeRows);

    // The member-th entry (1, 2 or 3) of a family's table (the LFOs, the modulation envelopes).
    template <typename Entry>
    static const Entry& memberOf (const Entry (&family)[3], int member)
    {
        jassert (member >= 1 && member <= 3);
        return family[juce::jlimit (1, 3, member) - 1];
    }

private:
    Looks looks;
    Kelvor3AudioProcessor* audioProcessor;
    void (PluginParameters::*detach)();

protected:
    PanelRows controls;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPage)
};
