/*
 * Tests the eight modulation pages (three LFOs, the HFO, three modulation envelopes and the
 * controller page) against a processor that has no editor open. The ModulationPages fixture makes
 * the processor, sizes a plain holder component and keeps the built pages, which buildAllPages
 * stacks on the holder in pageKinds order, so the holder can be searched as one tree. The tests
 * check several things: that host changes and control edits pass through the parameter
 * attachments, which slots each page fills and frees, and how the LFO sync list switches between
 * rate and frequency. They also check mouse handling, list contents, layout at two sizes and
 * painted pixels. Small helpers build synthetic mouse events, push host changes and paint pages
 * over the panel colour.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "BindingSweep.h"
#include "EditorTestSupport.h"
#include "PanelPixels.h"
#include "editor/ControllerPanel.h"
#include "editor/HFOPanel.h"
#include "editor/LFO1Panel.h"
#include "editor/LFO2Panel.h"
#include "editor/LFO3Panel.h"
#include "editor/ModEnv1Panel.h"
#include "editor/ModEnv2Panel.h"
#include "editor/ModEnv3Panel.h"
#include "support/TestHelpers.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/LabeledComboBox.h"
#include "widgets/LabeledHover.h"
#include "widgets/LookConstants.h"

namespace
{
    using Rect = juce::Rectangle<int>;
    using PageMaker = std::function<std::unique_ptr<juce::Component> (Kelvor3AudioProcessor*)>;

    // Wraps each page's constructor in one signature, so the table below can hold all eight page
    // types as PageMaker values.
    template <typename Page>
    std::unique_ptr<juce::Component> makePage (Kelvor3AudioProcessor* processor)
    {
        return std::make_unique<Page> (processor);
    }

    // The eight pages in tab order, each with the attachment group its destructor releases.
    struct PageKind
    {
        // Used in scoped traces and in review picture file names.
        const char* name;
        // Passed to editortest::parametersWithControlOfGroup and parametersOfGroup to find the
        // parameters this page binds or owns.
        const char* group;
        PageMaker make;
    };

    // The order is relied on: after buildAllPages, pages[i] is built from pageKinds[i], so index 3
    // is the HFO page and index 7 (pages.back()) is the controller page.
    const PageKind pageKinds[] = {
        { "lfo1", "Lfo1Controls", makePage<LFO1Panel> },
        { "lfo2", "Lfo2Controls", makePage<LFO2Panel> },
        { "lfo3", "Lfo3Controls", makePage<LFO3Panel> },
        { "hfo", "HfoControls", makePage<HFOPanel> },
        { "env1", "ModEnv1Controls", makePage<ModEnv1Panel> },
        { "env2", "ModEnv2Controls", makePage<ModEnv2Panel> },
        { "env3", "ModEnv3Controls", makePage<ModEnv3Panel> },
        { "controller", "ControllerControls", makePage<ControllerPanel> },
    };
    // Eight, counted from the table, so the loops over pages follow any change to it.
    constexpr size_t numPages = std::size (pageKinds);

    // No control anywhere in the editor shows these (see editortest::parametersWithoutControl).
    const juce::StringArray unboundIDs { "modEnv1Subtle", "modEnv2Subtle", "modEnv3Subtle" };

    // The parameters whose attachment slot holds an attachment, sorted.
    juce::StringArray filledSlots (Kelvor3AudioProcessor& processor)
    {
        // Walks every parameter and keeps the IDs whose slot is non-null; with no page built the
        // result is empty.
        juce::StringArray ids;
        processor.pluginParameters.forEachParameter ([&ids] (const PluginParameters::Names& names, auto&, auto& slot) {
            if (slot != nullptr)
                ids.add (names.id);
        });
        // A case-sensitive sort, the same one the expected lists use, so the two arrays compare
        // element by element.
        ids.sort (false);
        return ids;
    }

    // A host change to the far end of the parameter's range from where it is.
    void flipFromHost (Kelvor3AudioProcessor& processor, const juce::String& id)
    {
        // The caller must pass a known ID: ASSERT_NE returns from this helper on null, and the
        // test fails there.
        auto* parameter = editortest::findParameter (processor, id);
        ASSERT_NE (parameter, nullptr) << id;
        // Moves the normalised value to the opposite end of the range: 0.3 goes to 1.0, while 0.5
        // and above go to 0.0. The value therefore always changes unless the parameter could not
        // store it, and flipping twice restores an end value.
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 1.0f : 0.0f);
    }

    float valueOf (Kelvor3AudioProcessor& processor, const juce::String& id)
    {
        // Expects the ID to name a parameter. The normalised value is mapped back into the
        // parameter's own units, so a 0 to 100 parameter at 0.2 reads 20.
        auto* parameter = editortest::findParameter (processor, id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // The control that carries the parameter ID moves when the host changes that parameter.
    void expectPageFollows (Kelvor3AudioProcessor& processor, juce::Component& page, const std::vector<juce::String>& ids)
    {
        // For each ID the reading of the control carrying that ID must differ after the host flip.
        // An ASSERT failure ends the helper, so the IDs after it go unchecked.
        for (const auto& id : ids)
        {
            SCOPED_TRACE (id.toStdString());
            auto* control = editortest::findById (page, id);
            ASSERT_NE (control, nullptr);
            const auto before = editortest::BoundControls::reading (*control);
            flipFromHost (processor, id);
            EXPECT_NE (editortest::BoundControls::reading (*control), before);
        }
    }

    // Both the event component and the originator are the target, and positions are in its local
    // coordinates. Event time and mouse-down time are both now, and clicks sets the click count
    // that a double-click handler sees.
    juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                                 juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, clicks, false);
    }

    // Presses at the centre, drags by offset (none: a plain click) and lets go.
    void dragBy (juce::Component& target, juce::Point<float> offset, juce::ModifierKeys extraMods = {})
    {
        // The left button is always down; extra modifiers such as alt are added on top of it.
        const auto mods = extraMods.withFlags (juce::ModifierKeys::leftButtonModifier);
        const auto start = target.getLocalBounds().getCentre().toFloat();
        target.mouseDown (mouseEvent (target, start, start, mods));
        // A zero offset sends no drag at all, so the component sees a plain click.
        if (offset != juce::Point<float>())
            target.mouseDrag (mouseEvent (target, start + offset, start, mods));
        // The release happens at the end of the drag, which is where a drag handler takes its
        // final value from.
        target.mouseUp (mouseEvent (target, start + offset, start, mods));
    }

    // The transparent image is first filled with the panel colour. Pixels a page leaves unpainted
    // therefore read as panelColour, which the mark checks below compare against; children are
    // painted too.
    juce::Image paintOverPanel (juce::Component& page)
    {
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (LookConstants::panelColour);
        page.paintEntireComponent (g, false);
        return image;
    }

    // Each test gets a fresh processor, so attachment slots start empty.
    class ModulationPages : public ::testing::Test
    {
    protected:
        // Pages are built on a processor with no editor open, so no other panel holds their slots.
        void SetUp() override
        {
            processor = testsupport::makeProcessor();
            // The holder only groups the pages for searches and layout; the pages it carries are
            // not resized by it.
            holder.setSize ((int) LfoPage::designWidth, (int) LfoPage::designHeight);
        }

        void TearDown() override
        {
            // Pages go before the processor, so their destructors release attachment slots while
            // the parameters still exist.
            pages.clear();
            processor.reset();
        }

        // All eight pages on one holder, as the modulation panel stacks them.
        void buildAllPages()
        {
            // Old pages are destroyed before new ones are made.
            // DestroyingAPageReleasesOnlyItsOwnGroup rebuilds in every round and depends on
            // starting with all slots empty.
            pages.clear();
            for (const auto& kind : pageKinds)
            {
                pages.push_back (kind.make (processor.get()));
                // All pages share one parent and overlap, as when stacked. BoundControls(holder)
                // and findChildren(holder) therefore see every page's controls at once.
                holder.addAndMakeVisible (*pages.back());
            }
        }

        std::unique_ptr<Kelvor3AudioProcessor> processor;
        juce::Component holder;
        std::vector<std::unique_ptr<juce::Component>> pages;
    };

    // One rectangle per x, all sharing y, w and h: row ({ 9, 51 }, 28, 39, 20) gives { 9, 28, 39,
    // 20 } and { 51, 28, 39, 20 }.
    std::vector<Rect> row (std::initializer_list<int> xs, int y, int w, int h)
    {
        std::vector<Rect> bounds;
        for (auto x : xs)
            bounds.push_back ({ x, y, w, h });
        return bounds;
    }

    // Bounds are in each child's parent coordinates, kept in the order the children are given, so
    // the expected lists must follow that order.
    std::vector<Rect> boundsOf (std::initializer_list<const juce::Component*> children)
    {
        std::vector<Rect> bounds;
        for (auto* child : children)
            bounds.push_back (child->getBounds());
        return bounds;
    }

    // Index s here matches cases[s] in BoundsAtDesignAndDoubleSize: design size first, then
    // double.
    const juce::Point<int> pageSizes[] = { { 402, 134 }, { 804, 268 } };
}

TEST_F (ModulationPages, EveryParameterMovesOneControlOnItsOwnPageOnly)
{
    buildAllPages();

    std::vector<juce::String> allBound;
    for (size_t i = 0; i < numPages; ++i)
    {
        SCOPED_TRACE (pageKinds[i].name);
        const auto ids = editortest::parametersWithControlOfGroup (pageKinds[i].group);
        // The count of bound controls on a page must equal the count of parameters its group
        // binds, so no parameter has a second control and no control is spare.
        EXPECT_EQ (editortest::BoundControls (*pages[i]).controls.size(), ids.size()) << "one control per bound parameter";
        expectPageFollows (*processor, *pages[i], ids);
        allBound.insert (allBound.end(), ids.begin(), ids.end());
    }
    // The eight groups together bind 96 parameters; a change in any group's bound set shows up
    // here.
    EXPECT_EQ (allBound.size(), 96u);

    // Across all eight pages: each host change moves one control, and that control writes only
    // its own parameter.
    for (bool fromOtherThread : { false, true })
    {
        SCOPED_TRACE (fromOtherThread ? "host on another thread" : "host on the message thread");
        // The sweep runs over the whole holder, so a control on the wrong page, or one that writes
        // another parameter, is caught across page boundaries.
        editortest::sweepBindings (*processor, holder, allBound, fromOtherThread);
    }
}

TEST_F (ModulationPages, EveryControlIsCaptionedWithItsParametersCaption)
{
    buildAllPages();

    std::map<juce::String, juce::String> captions;
    // Maps every parameter ID to its display name.
    processor->pluginParameters.forEachParameter ([&captions] (const PluginParameters::Names& names, auto&, auto&) {
        captions[names.id] = names.name;
    });

    // The controller's boxes have no caption of their own: the page paints theirs.
    for (auto* control : editortest::BoundControls (holder).controls)
    {
        const auto id = control->getComponentID();
        SCOPED_TRACE (id.toStdString());
        juce::String caption;
        // The caption comes from a LabeledHover or LabeledComboBox wrapper, or else from a
        // button's own text. Any other control must sit directly on the controller page and is
        // skipped.
        if (auto* hover = dynamic_cast<LabeledHover*> (control->getParentComponent()))
            caption = hover->name;
        else if (auto* list = dynamic_cast<LabeledComboBox*> (control->getParentComponent()))
            caption = list->name;
        else if (auto* button = dynamic_cast<juce::Button*> (control))
            caption = button->getButtonText();
        else
        {
            EXPECT_EQ (control->getParentComponent(), pages.back().get()) << "only the controller's boxes stand alone";
            continue;
        }
        // operator[] yields an empty string for an ID missing from the map, so such a control
        // passes only if its caption is empty too.
        EXPECT_EQ (caption, captions[id]);
    }
}

TEST_F (ModulationPages, TheEnvelopesSubtleSwitchesHaveNoControl)
{
    buildAllPages();
    const editortest::BoundControls bound (holder);

    for (const auto& id : unboundIDs)
    {
        SCOPED_TRACE (id.toStdString());
        // Readings of every bound control on all pages are taken before each flip; none may move.
        const auto before = bound.readings();
        flipFromHost (*processor, id);
        EXPECT_EQ (bound.readings(), before);
        EXPECT_EQ (editortest::findById (holder, id), nullptr);
        // Besides having no component, the parameter must hold no attachment in its slot.
        EXPECT_FALSE (filledSlots (*processor).contains (id));
    }
}

TEST_F (ModulationPages, DestroyingAPageReleasesOnlyItsOwnGroup)
{
    // One round per page: build all eight, destroy that one, and check what remains.
    for (size_t gone = 0; gone < numPages; ++gone)
    {
        SCOPED_TRACE (juce::String ("without ") + pageKinds[gone].name);
        buildAllPages();
        pages[gone].reset();

        // The expected slots are the bound parameters of the seven surviving groups, sorted the
        // same way as filledSlots.
        juce::StringArray expected;
        for (size_t i = 0; i < numPages; ++i)
            if (i != gone)
                for (const auto& id : editortest::parametersWithControlOfGroup (pageKinds[i].group))
                    expected.add (id);
        expected.sort (false);
        EXPECT_EQ (filledSlots (*processor), expected);

        // Host changes of the released parameters, here and from another thread, reach nothing
        // (under the sanitizer: no access to the destroyed controls).
        const editortest::BoundControls bound (holder);
        const auto before = bound.readings();
        // parametersOfGroup covers every parameter of the group, bound or not, so unbound members
        // are flipped as well.
        const auto released = editortest::parametersOfGroup (pageKinds[gone].group);
        for (const auto& id : released)
            flipFromHost (*processor, id);
        // Each released ID is flipped again from another thread, which returns it to its first end
        // value. The message loop then runs so any queued update is delivered before the readings
        // are compared.
        std::thread host ([&] {
            for (const auto& id : released)
                flipFromHost (*processor, id);
        });
        host.join();
        editortest::runMessageLoop();
        EXPECT_EQ (bound.readings(), before);

        // The surviving pages must still follow the host after the neighbour's release.
        for (size_t i = 0; i < numPages; ++i)
            if (i != gone)
                expectPageFollows (*processor, *pages[i], editortest::parametersWithControlOfGroup (pageKinds[i].group));

        pages.clear();
        // With every page gone no attachment remains.
        EXPECT_TRUE (filledSlots (*processor).isEmpty());
    }
}

TEST_F (ModulationPages, ASecondPageTakesTheSlotsOverAndReleasesThem)
{
    // Both pages bind the same parameters; the one built later is checked to take over the slots.
    auto first = std::make_unique<LFO1Panel> (processor.get());
    auto second = std::make_unique<LFO1Panel> (processor.get());

    testsupport::setParameter (*processor, "lfo1Level", 80.0f);
    // Only the second page follows the host; the first keeps the 50 it showed before.
    EXPECT_DOUBLE_EQ (second->level.getValue(), 80.0);
    EXPECT_DOUBLE_EQ (first->level.getValue(), 50.0);

    second.reset();
    // Destroying the page that holds the slots empties them; the first page does not get them
    // back.
    EXPECT_TRUE (filledSlots (*processor).isEmpty());
    testsupport::setParameter (*processor, "lfo1Level", 30.0f);
    // The first page is now detached, so the host change to 30 leaves it at 50.
    EXPECT_DOUBLE_EQ (first->level.getValue(), 50.0);

    first.reset(); // its detach finds the slots empty
    // Destroying the first page writes nothing back, so the parameter keeps the host's 30.
    EXPECT_FLOAT_EQ (valueOf (*processor, "lfo1Level"), 30.0f);
}

TEST_F (ModulationPages, LfoSyncShowsRateOrFreq)
{
    enum class Source { user, host, hostOnOtherThread };
    struct Step
    {
        Source source;
        bool pageHidden;
        // Combo item IDs are sync + 1, since ID 0 means nothing selected.
        int sync; // 0 "Manual", 1 "BPM"
    };
    // The steps alternate the sync value through the user, the host and a host on another thread,
    // some with the page hidden. The wrapper visibility must follow even when the page is not
    // shown.
    const Step steps[] = {
        { Source::user, false, 0 },
        { Source::user, false, 1 },
        { Source::host, false, 0 },
        { Source::host, true, 1 },
        { Source::hostOnOtherThread, true, 0 },
        { Source::hostOnOtherThread, false, 1 },
        { Source::host, true, 0 },
    };

    const PageMaker lfoPages[] = { makePage<LFO1Panel>, makePage<LFO2Panel>, makePage<LFO3Panel> };
    for (int lfo = 1; lfo <= 3; ++lfo)
    {
        const auto syncID = "lfo" + juce::String (lfo) + "Sync";
        for (int stored : { 0, 1 })
        {
            SCOPED_TRACE ((syncID + " stored as " + juce::String (stored)).toStdString());
            // The stored value is set before the page is built, so its constructor must pick it
            // up: expectSpeedControl (stored) checks that.
            testsupport::setParameter (*processor, syncID, (float) stored);
            auto made = lfoPages[lfo - 1] (processor.get());
            auto& page = dynamic_cast<LfoPage&> (*made);
            holder.addAndMakeVisible (page);

            auto expectSpeedControl = [&page] (int sync)
            {
                // Sync 0 shows the frequency wrapper and hides the rate one; sync 1 does the
                // reverse.
                EXPECT_EQ (page.sync.getSelectedId(), sync + 1);
                EXPECT_EQ (page.freqWrapper.isVisible(), sync == 0);
                EXPECT_EQ (page.rateWrapper.isVisible(), sync == 1);
                // The frequency control must keep BasicLookAndFeel through every switch.
                EXPECT_NE (dynamic_cast<BasicLookAndFeel*> (&page.freq.getLookAndFeel()), nullptr);
            };
            expectSpeedControl (stored);

            for (const auto& step : steps)
            {
                SCOPED_TRACE ("to " + juce::String (step.sync) + (step.pageHidden ? ", page hidden" : ""));
                page.setVisible (! step.pageHidden);
                switch (step.source)
                {
                    case Source::user:
                        page.sync.setSelectedId (step.sync + 1, juce::sendNotificationSync);
                        break;
                    case Source::host:
                        testsupport::setParameter (*processor, syncID, (float) step.sync);
                        break;
                    case Source::hostOnOtherThread:
                        // The lambda captures step by reference, which is valid because join
                        // returns before the loop moves on. The message loop then delivers the
                        // change made off the message thread.
                        std::thread ([&] { testsupport::setParameter (*processor, syncID, (float) step.sync); }).join();
                        editortest::runMessageLoop();
                        break;
                }
                expectSpeedControl (step.sync);
                EXPECT_FLOAT_EQ (valueOf (*processor, syncID), (float) step.sync);
            }

            // With nothing selected the callback leaves the speed controls as they are.
            page.sync.setSelectedId (0, juce::dontSendNotification);
            // onChange is called directly with no item selected; the last step left sync at 0, so
            // frequency stays shown and rate hidden.
            page.sync.onChange();
            EXPECT_TRUE (page.freqWrapper.isVisible());
            EXPECT_FALSE (page.rateWrapper.isVisible());
        }
    }
}

TEST_F (ModulationPages, FreqDoubleClickGivesTwoHertzOnceSyncHasChanged)
{
    testsupport::setParameter (*processor, "lfo2Sync", 0.0f);
    LFO2Panel page (processor.get());
    auto& freq = page.freq;

    // Bound after the sync list, the attachment's alt-click to the default is still in force.
    testsupport::setParameter (*processor, "lfo2Freq", 10.0f);
    // An alt-click with no drag, at first returning the frequency from 10 to 2.
    dragBy (freq, {}, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (valueOf (*processor, "lfo2Freq"), 2.0f);

    // Toggling sync away and back through the host is what changes the control's click handling,
    // as the next alt-click shows.
    testsupport::setParameter (*processor, "lfo2Sync", 1.0f);
    testsupport::setParameter (*processor, "lfo2Sync", 0.0f);
    testsupport::setParameter (*processor, "lfo2Freq", 10.0f);

    dragBy (freq, {}, juce::ModifierKeys::altModifier); // no longer a return to 2
    EXPECT_FLOAT_EQ (valueOf (*processor, "lfo2Freq"), 10.0f);

    // A double-click with clicks set to 2, at the same position as its press; it now sets 2.
    freq.mouseDoubleClick (mouseEvent (freq, freq.getLocalBounds().getCentre().toFloat(), freq.getLocalBounds().getCentre().toFloat(),
                                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_FLOAT_EQ (valueOf (*processor, "lfo2Freq"), 2.0f);
}

TEST_F (ModulationPages, ControllerBoxesDragFromWhereTheyAre)
{
    ControllerPanel page (processor.get());
    // Drags below are in pixels and give the same result at double size.
    page.setSize (804, 268); // drag distances do not follow the page's size

    for (auto* box : { &page.modwheel.boxes.front(), &page.aftertouch.boxes.back(), &page.modwheel.boxes[3] })
    {
        const auto id = box->getComponentID();
        SCOPED_TRACE (id.toStdString());
        auto* parameter = editortest::findParameter (*processor, id);
        ASSERT_NE (parameter, nullptr);
        // 20 reads as 0.2 normalised.
        testsupport::setParameter (*processor, id, 20.0f);

        // A click alone must not jump the value to the click position.
        dragBy (*box, {}); // a click without a drag
        EXPECT_NEAR (parameter->getValue(), 0.2f, 1e-6f);

        // Dragging 150 pixels up from 0.2 gives 0.7, about 1/300 of the range per pixel, starting
        // from the current value.
        dragBy (*box, { 0.0f, -150.0f });
        EXPECT_NEAR (parameter->getValue(), 0.7f, 1e-3f);

        // Dragging 60 pixels down from 0.7 takes off 60/300 = 0.2, giving 0.5.
        dragBy (*box, { 0.0f, 60.0f });
        EXPECT_NEAR (parameter->getValue(), 0.5f, 1e-3f);
    }
}

TEST_F (ModulationPages, ListsOfferOneItemPerValueAndHfoTargetsFollowTheirCodes)
{
    buildAllPages();
    for (auto* list : editortest::findChildren<juce::ComboBox> (holder, true))
    {
        SCOPED_TRACE (list->getComponentID().toStdString());
        auto* parameter = editortest::findParameter (*processor, list->getComponentID());
        ASSERT_NE (parameter, nullptr);
        // Each list must hold one item per step of its parameter.
        EXPECT_EQ (list->getNumItems(), parameter->getNumSteps());
        EXPECT_EQ (list->getJustificationType().getFlags(), juce::Justification::centred);
    }

    auto& hfo = dynamic_cast<HFOPanel&> (*pages[3]);
    // The HFO target is chosen by its text, not its position, and the stored code is then checked,
    // so item order and codes can differ.
    for (int i = 0; i < hfo.target.getNumItems(); ++i)
        if (hfo.target.getItemText (i) == "Filter FM")
            hfo.target.setSelectedItemIndex (i, juce::sendNotificationSync);
    EXPECT_EQ ((int) valueOf (*processor, "hfoTarget"), 4);

    // A host code must select the item text that belongs to that code.
    testsupport::setParameter (*processor, "hfoTarget", 14.0f);
    EXPECT_EQ (hfo.target.getText(), "Sub Pitch");

    testsupport::setParameter (*processor, "hfoShape", 5.0f);
    EXPECT_EQ (hfo.shape.getText(), "Random");
}

TEST_F (ModulationPages, BoundsAtDesignAndDoubleSize)
{
    LFO1Panel lfo (processor.get());
    HFOPanel hfo (processor.get());
    ModEnv2Panel env (processor.get());
    ControllerPanel controller (processor.get());

    struct Case
    {
        std::vector<Rect> lfo, hfo, env, controller;
    };
    // LFO: waveform, target, sync, rate, freq, key range, phase, level, key track, retrigger, subtle.
    // HFO: target, waveform, octave, semitone, tune, eight faders, depth, melt.
    // Envelope: target, seven faders, level, invert. Controller: boxes, total, per row.
    // The single-precision rule puts some places one pixel short.
    auto concat = [] (std::vector<std::vector<Rect>> parts) {
        std::vector<Rect> all;
        for (auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    };
    // Entries are at the design size and at double size in pageSizes order. The doubled values are
    // not all exactly twice the design ones: the envelope invert toggle's y of 61 becomes 123.
    const Case cases[] = {
        { { { 10, 12, 107, 36 }, { 10, 55, 107, 36 }, { 127, 12, 62, 36 }, { 200, 12, 62, 36 }, { 208, 2, 45, 45 },
            { 135, 77, 45, 45 }, { 208, 77, 45, 45 }, { 329, 55, 68, 68 }, { 132, 55, 53, 17 }, { 203, 55, 53, 17 },
            { 273, 55, 53, 17 } },
          concat ({ { { 10, 55, 90, 36 }, { 10, 12, 90, 36 }, { 127, 12, 62, 36 }, { 200, 12, 62, 36 }, { 265, 2, 45, 45 } },
                    row ({ 106, 133, 160, 187, 226, 253, 280, 307 }, 55, 24, 87),
                    { { 329, 55, 68, 68 }, { 10, 100, 53, 17 } } }),
          concat ({ { { 10, 15, 107, 36 } }, row ({ 136, 163, 190, 217, 261, 288, 315 }, 15, 24, 87),
                    { { 336, 15, 68, 68 }, { 10, 61, 56, 17 } } }),
          concat ({ row ({ 9, 51, 93, 135, 177, 219, 261, 303 }, 28, 39, 20), { { 347, 9, 55, 55 } },
                    row ({ 9, 51, 93, 135, 177, 219, 261, 303 }, 90, 39, 20), { { 347, 69, 55, 55 } } }) },
        { { { 20, 24, 214, 72 }, { 20, 110, 214, 72 }, { 254, 24, 124, 72 }, { 400, 24, 124, 72 }, { 416, 4, 90, 90 },
            { 270, 154, 90, 90 }, { 416, 154, 90, 90 }, { 658, 110, 136, 136 }, { 264, 110, 106, 34 }, { 406, 110, 106, 34 },
            { 546, 110, 106, 34 } },
          concat ({ { { 20, 110, 180, 72 }, { 20, 24, 180, 72 }, { 254, 24, 124, 72 }, { 400, 24, 124, 72 }, { 530, 4, 90, 90 } },
                    row ({ 212, 266, 320, 374, 452, 506, 560, 614 }, 110, 48, 174),
                    { { 658, 110, 136, 136 }, { 20, 200, 106, 34 } } }),
          concat ({ { { 20, 30, 214, 72 } }, row ({ 272, 326, 380, 434, 522, 576, 630 }, 30, 48, 174),
                    { { 672, 30, 136, 136 }, { 20, 123, 112, 34 } } }),
          concat ({ row ({ 18, 102, 186, 270, 354, 438, 522, 606 }, 56, 78, 40), { { 695, 18, 110, 110 } },
                    row ({ 18, 102, 186, 270, 354, 438, 522, 606 }, 180, 78, 40), { { 695, 138, 110, 110 } } }) },
    };

    for (size_t s = 0; s < std::size (cases); ++s)
    {
        const auto size = pageSizes[s];
        SCOPED_TRACE (size.toString().toStdString());
        // All four pages are resized to the same size before any bounds are read.
        for (juce::Component* page : std::initializer_list<juce::Component*> { &lfo, &hfo, &env, &controller })
            page->setSize (size.x, size.y);

        const auto& c = cases[s];
        EXPECT_EQ (boundsOf ({ &lfo.shapeWrapper, &lfo.targetWrapper, &lfo.syncWrapper, &lfo.rateWrapper, &lfo.freqWrapper,
                               &lfo.trackLevelWrapper, &lfo.phaseWrapper, &lfo.levelWrapper, &lfo.track, &lfo.retrig, &lfo.subtle }),
                   c.lfo);

        // HFO order: five wrappers, each fader in faders order, then depth, then melt, as in the
        // case lists.
        auto hfoBounds = boundsOf ({ &hfo.targetWrapper, &hfo.shapeWrapper, &hfo.octWrapper, &hfo.semiWrapper, &hfo.tuneWrapper });
        for (auto& fader : hfo.faders)
            hfoBounds.push_back (fader.wrapper.getBounds());
        hfoBounds.push_back (hfo.depthWrapper.getBounds());
        hfoBounds.push_back (hfo.melt.getBounds());
        EXPECT_EQ (hfoBounds, c.hfo);

        auto envBounds = boundsOf ({ &env.targetWrapper });
        for (auto& fader : env.faders)
            envBounds.push_back (fader.wrapper.getBounds());
        envBounds.push_back (env.levelWrapper.getBounds());
        envBounds.push_back (env.inv.getBounds());
        EXPECT_EQ (envBounds, c.env);

        std::vector<Rect> controllerBounds;
        // For each row, modwheel first: its boxes, then its total wrapper. The case data holds
        // eight boxes and one total per row.
        for (auto* row : { &controller.modwheel, &controller.aftertouch })
        {
            for (auto& b : row->boxes)
                controllerBounds.push_back (b.getBounds());
            controllerBounds.push_back (row->totalWrapper.getBounds());
        }
        EXPECT_EQ (controllerBounds, c.controller);
    }
}

TEST_F (ModulationPages, PagesPaintTheirLinesAndCaptionsOverThePanel)
{
    struct Mark
    {
        juce::Point<int> at;
        juce::Colour colour;
    };
    struct Case
    {
        size_t page;
        // Pixel positions assume the page keeps the size it was built with.
        std::vector<Mark> marks; // at 402 x 134
    };
    const auto line = LookConstants::lineColour, border = LookConstants::borderColour, panel = LookConstants::panelColour;
    // The first number indexes pageKinds: 0 is lfo1, 3 hfo, 5 env2, 7 controller. Each line pixel
    // sits next to a panel pixel, which pins the line's place and thickness, for example lfo1's
    // line at y 48 and not 47.
    const Case cases[] = {
        { 0, { { { 5, 48 }, line }, { { 5, 47 }, panel }, { { 380, 9 }, line }, { { 380, 33 }, line }, { { 380, 34 }, panel } } },
        { 3, { { { 5, 48 }, line }, { { 5, 49 }, panel }, { { 390, 17 }, line }, { { 396, 17 }, panel } } },
        { 5, { { { 50, 93 }, line }, { { 50, 109 }, line }, { { 50, 92 }, panel }, { { 395, 101 }, panel } } },
        { 7, { { { 200, 17 }, border }, { { 200, 18 }, panel }, { { 330, 79 }, border }, { { 110, 79 }, panel } } },
    };

    buildAllPages();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (pageKinds[c.page].name);
        const auto image = paintOverPanel (*pages[c.page]);
        for (const auto& mark : c.marks)
            editortest::expectColour (image, mark.at, mark.colour);
    }

    // The controller's row titles and destination captions are painted in the border colour, and
    // the mouse finds the page under them, not a label.
    auto& controller = *pages[7];
    const auto image = paintOverPanel (controller);
    // Any pixel with perceived brightness below 0.3 counts as ink; the scan stops at the first
    // one.
    auto inkIn = [&image] (Rect area) {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() < 0.3f)
                    return true;
        return false;
    };
    // Two row title areas, then eight caption areas for each row at y 45 and 107.
    std::vector<Rect> textAreas { { 9, 10, 98, 15 }, { 9, 72, 108, 15 } };
    for (auto y : { 45, 107 })
        for (const auto& area : row ({ 9, 51, 93, 135, 177, 219, 261, 303 }, y, 39, 20))
            textAreas.push_back (area);
    for (const auto& area : textAreas)
    {
        SCOPED_TRACE (area.toString().toStdString());
        EXPECT_TRUE (inkIn (area));
        // The hit must fall on the page itself, so a caption never intercepts a click.
        EXPECT_EQ (controller.getComponentAt (area.getCentre()), &controller);
    }
}

TEST_F (ModulationPages, ReviewPictures)
{
    // Written only when KELVOR3_SNAPSHOT_DIR names a folder; at twice the design size.
    buildAllPages();
    for (size_t i = 0; i < numPages; ++i)
    {
        auto& page = *pages[i];
        // Pictures are painted at twice the design size.
        page.setSize (804, 268);
        if (auto* lfo = dynamic_cast<LfoPage*> (&page))
        {
            for (int sync : { 0, 1 })
            {
                // LFO pages are pictured in both sync modes, named with -manual or -bpm; other
                // pages are pictured once.
                lfo->sync.setSelectedId (sync + 1, juce::sendNotificationSync);
                testsupport::writeReviewPicture (paintOverPanel (page), juce::String ("modulation-page-") + pageKinds[i].name
                                                                            + (sync == 0 ? "-manual" : "-bpm"));
            }
        }
        else
        {
            testsupport::writeReviewPicture (paintOverPanel (page), juce::String ("modulation-page-") + pageKinds[i].name);
        }
    }
}
