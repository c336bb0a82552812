/*
 * Builds one review picture of the widget kit for inspection by eye. Each button look is painted
 * in four toggle and press states at two heights, followed by the sliders, the combo boxes and the
 * popup items. Each picture becomes a captioned cell in a SnapshotSheet, and the rendered sheet is
 * written as a single PNG. Nothing about the pixels is asserted. The test is skipped unless the
 * snapshot folder is set, and it can fail only if writing the file fails.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicSlider.h"
#include "widgets/BlackButtonAltLookAndFeel.h"
#include "widgets/BlackButtonLookAndFeel.h"
#include "widgets/ButtonLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/DropButtonLookAndFeel.h"
#include "widgets/DualChoiceLookAndFeel.h"
#include "widgets/EmptyButtonLookAndFeel.h"
#include "widgets/NumSlider.h"
#include "widgets/OrangeButtonLookAndFeel.h"
#include "widgets/PanelButtonLookAndFeel.h"

namespace
{
    // name goes into the cell caption; on is the toggle state; pressed forces the button-down
    // state.
    struct ButtonState { const char* name; bool on, pressed; };
    const ButtonState buttonStates[] = { { "off", false, false }, { "on", true, false },
                                         { "pressed", false, true }, { "on+pressed", true, true } };

    // A fresh button per picture keeps one state from leaking into the next. The look is borrowed
    // and must outlive the call.
    juce::Image paintButton (juce::LookAndFeel& look, const juce::String& text, int width, int height, const ButtonState& state)
    {
        BasicButton button;
        widgettest::ScopedLook scopedLook (button, look);
        button.setButtonText (text);
        button.setToggleState (state.on, juce::dontSendNotification);
        // Setting the state directly shows the pressed look without any mouse events.
        button.setState (state.pressed ? juce::Button::buttonDown : juce::Button::buttonNormal);
        return widgettest::paintToImage (button, width, height);
    }

    // Every widget and look of the kit in each state at two heights, for review by eye.
    TEST (WidgetSheet, WritesTheReviewSheet)
    {
        if (! widgettest::snapshotsWanted())
            GTEST_SKIP() << "KELVOR3_SNAPSHOT_DIR is not set";

        widgettest::SnapshotSheet sheet;

        // make is a factory, so each row gets its own look. widthPerHeight scales the cell: 2.8 at
        // 17 high rounds 47.6 to 48, and at 34 it rounds 95.2 to 95.
        struct ButtonRow { const char* name; std::function<std::unique_ptr<juce::LookAndFeel>()> make; const char* text; float widthPerHeight; };
        const ButtonRow buttonRows[] = {
            { "ButtonLookAndFeel", [] { return std::make_unique<ButtonLookAndFeel>(); }, "LOAD", 2.8f },
            { "BlackButtonLookAndFeel", [] { return std::make_unique<BlackButtonLookAndFeel>(); }, "SYNC", 2.8f },
            { "BlackButtonAltLookAndFeel", [] { return std::make_unique<BlackButtonAltLookAndFeel>(); }, "RETRIG", 2.8f },
            { "OrangeButtonLookAndFeel", [] { return std::make_unique<OrangeButtonLookAndFeel>(); }, "", 1.0f },
            { "DropButtonLookAndFeel", [] { return std::make_unique<DropButtonLookAndFeel>(); }, "Kelvor Moods", 6.0f },
            { "DualChoiceLookAndFeel", [] { return std::make_unique<DualChoiceLookAndFeel>(); }, "UP", 2.8f },
            { "EmptyButtonLookAndFeel (invisible)", [] { return std::make_unique<EmptyButtonLookAndFeel>(); }, "ABOUT", 2.8f },
        };

        for (const auto& row : buttonRows)
        {
            // The look is alive through all eight pictures of its row; each paintButton resets its
            // button's look before that button goes.
            auto look = row.make();
            sheet.row (row.name);
            for (int height : { 17, 34 })
                for (const auto& state : buttonStates)
                    sheet.add (juce::String (state.name) + " " + juce::String (height),
                               paintButton (*look, row.text, juce::roundToInt (row.widthPerHeight * (float) height), height, state));
        }

        {
            // Panel buttons are painted textless at a fixed width of 26 and at taller heights.
            PanelButtonLookAndFeel look;
            sheet.row ("PanelButtonLookAndFeel");
            for (int height : { 43, 86 })
                for (const auto& state : buttonStates)
                    sheet.add (juce::String (state.name) + " " + juce::String (height), paintButton (look, {}, 26, height, state));
        }

        sheet.row ("BasicSlider: minimum, 0.3, 0.7, maximum, current step");
        // The slider's width is a fifth of its height: 12 and 24 pixels.
        for (int height : { 60, 120 })
        {
            for (auto [value, currentStep] : { std::pair { 0.0, false }, std::pair { 0.3, false }, std::pair { 0.7, false },
                                               std::pair { 1.0, false }, std::pair { 0.5, true } })
            {
                // The slider keeps its 0..1 starting range, so these values span it from minimum
                // to maximum.
                BasicSlider slider (0.0f, 1.0f, "%");
                slider.setValue (value, juce::dontSendNotification);
                slider.isCurrentStep = currentStep;
                sheet.add (juce::String (value) + (currentStep ? " step" : "") + " " + juce::String (height),
                           widgettest::paintToImage (slider, height / 5, height));
            }
        }

        sheet.row ("NumSlider: 12, 0.5, -7, current step");
        for (int height : { 17, 34 })
        {
            for (auto [value, currentStep] : { std::pair { 12.0, false }, std::pair { 0.5, false }, std::pair { -7.0, false },
                                               std::pair { 3.0, true } })
            {
                // A -24..24 box, so the cells show a whole number, a fraction and a negative
                // value.
                NumSlider box (-24.0f, 24.0f, "st", false);
                box.setValue (value, juce::dontSendNotification);
                box.isCurrentStep = currentStep;
                sheet.add (juce::String (value) + (currentStep ? " step" : "") + " " + juce::String (height),
                           widgettest::paintToImage (box, height * 2, height));
            }
        }

        sheet.row ("BasicComboBox: 8 (no outline), 17, 34; a long text");
        {
            ComboLookAndFeel look;
            // Height 8 falls below nine, so it draws no outline; the long text at 17 shows how a
            // text wider than 90 pixels is handled.
            for (auto [height, text] : { std::pair { 8, "Saw" }, std::pair { 17, "Saw" }, std::pair { 34, "Saw" },
                                         std::pair { 17, "Filter Cutoff Modulation" } })
            {
                BasicComboBox box;
                widgettest::ScopedLook scopedLook (box, look);
                box.addItem (text, 1);
                box.setSelectedId (1, juce::dontSendNotification);
                sheet.add (juce::String (height), widgettest::paintToImage (box, 90, height));
            }
        }

        sheet.row ("ComboLookAndFeel popup items on the menu background: plain, highlighted, ticked, ticked+highlighted");
        {
            ComboLookAndFeel look;
            for (int height : { 17, 24 })
            {
                for (auto [highlighted, ticked] : { std::pair { false, false }, std::pair { true, false },
                                                    std::pair { false, true }, std::pair { true, true } })
                {
                    juce::Image item (juce::Image::ARGB, 130, height, true);
                    juce::Graphics g (item);
                    // The menu background is painted first, so the half-opacity item fill appears
                    // as it would inside a menu.
                    look.drawPopupMenuBackground (g, 130, height);
                    look.drawPopupMenuItem (g, { 0, 0, 130, height }, false, true, highlighted, ticked, false,
                                            "Filter Cutoff", {}, nullptr, nullptr);
                    sheet.add (juce::String (height), item);
                }
            }
        }

        // Lays out all rows and writes them under this name in the snapshot folder.
        widgettest::writeSnapshot (sheet.render(), "widgets-value-widgets-and-button-looks");
    }
}
