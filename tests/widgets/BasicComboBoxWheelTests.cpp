#include <gtest/gtest.h>

#include "widgets/BasicComboBox.h"
#include "widgets/WrapperTestRig.h"

namespace
{
    constexpr float notch = 50.0f / 256.0f;  // one wheel notch as Linux reports it, up positive

    // A list of five on the desktop, the wheel turned over it through the window's peer.
    struct WheelRig
    {
        explicit WheelRig (int selectedId)
        {
            box.addItemList ({ "One", "Two", "Three", "Four", "Five" }, 1);
            box.setScrollWheelEnabled (true);
            box.setSelectedId (selectedId, juce::dontSendNotification);
        }

        void turn (float deltaY, bool smooth = false, int times = 1)
        {
            for (int i = 0; i < times; ++i)
                desk.mouse.wheel ({ 40, 10 }, deltaY, smooth);
        }

        BasicComboBox box;
        wrappertest::Desk desk { box, 80, 20 };
    };
}

TEST (BasicComboBoxWheel, EachNotchStepsOneItemBothWaysAndStopsAtTheEnds)
{
    struct Case { const char* name; float deltaY; int times; int start, expected; };
    const Case cases[] = {
        { "one notch down", -notch, 1, 3, 4 },
        { "one notch up", notch, 1, 3, 2 },
        { "a large notch is still one", -1.5f, 1, 3, 4 },
        { "down past the end", -notch, 4, 3, 5 },
        { "up past the start", notch, 4, 3, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WheelRig rig (c.start);
        rig.turn (c.deltaY, false, c.times);
        EXPECT_EQ (rig.box.getSelectedId(), c.expected);
    }

    // Two down and two up return to the start; at an end the turns past it do not pile up.
    WheelRig rig (2);
    rig.turn (-notch, false, 2);
    EXPECT_EQ (rig.box.getSelectedId(), 4);
    rig.turn (notch, false, 2);
    EXPECT_EQ (rig.box.getSelectedId(), 2);
    rig.turn (-notch, false, 9);
    rig.turn (notch);
    EXPECT_EQ (rig.box.getSelectedId(), 4);
}

TEST (BasicComboBoxWheel, SmoothTravelStepsOnceANotchsWorthHasGathered)
{
    WheelRig rig (3);
    rig.turn (-notch / 5.0f, true, 4);
    EXPECT_EQ (rig.box.getSelectedId(), 3) << "four fifths of a notch";
    rig.turn (-notch / 5.0f, true);
    EXPECT_EQ (rig.box.getSelectedId(), 4);

    // Travel gathered one way is dropped when the turn reverses: the way back takes a notch.
    rig.turn (-notch / 2.0f, true);
    rig.turn (notch / 2.0f, true);
    EXPECT_EQ (rig.box.getSelectedId(), 4);
    rig.turn (notch / 2.0f, true);
    EXPECT_EQ (rig.box.getSelectedId(), 3);

    // A long swipe steps once per notch's worth, and stops at the end.
    rig.turn (notch * 1.1f, true, 3);
    EXPECT_EQ (rig.box.getSelectedId(), 1);
    rig.turn (-notch, true);
    EXPECT_EQ (rig.box.getSelectedId(), 2) << "the swipe past the start did not pile up";
}

TEST (BasicComboBoxWheel, SkipsDisabledItemsAndIgnoresTheWheelWhenItIsOff)
{
    WheelRig rig (2);
    rig.box.setItemEnabled (3, false);
    rig.turn (-notch);
    EXPECT_EQ (rig.box.getSelectedId(), 4);
    rig.turn (notch);
    EXPECT_EQ (rig.box.getSelectedId(), 2);

    rig.box.setScrollWheelEnabled (false);
    rig.turn (-notch, false, 2);
    rig.turn (-notch, true, 5);
    EXPECT_EQ (rig.box.getSelectedId(), 2);
}
