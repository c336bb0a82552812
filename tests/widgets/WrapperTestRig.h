#pragma once

#include <memory>

#include "support/JucePrinters.h"
#include "support/PeerMouse.h"

#include "widgets/BasicComboBox.h"
#include "widgets/BasicKnob.h"
#include "widgets/DecibelKnob.h"
#include "widgets/FaderSlider.h"
#include "widgets/LabeledComboBox.h"
#include "widgets/LabeledKnob.h"
#include "widgets/LabeledKnobSm.h"
#include "widgets/LabeledNumerical.h"
#include "widgets/LabeledSliderBasic.h"
#include "widgets/LookConstants.h"
#include "widgets/NumSlider.h"

namespace wrappertest
{
    enum class Kind { knob, knobSm, sliderBasic, comboBox, numerical };

    inline juce::String nameOf (Kind k)
    {
        const char* names[] = { "LabeledKnob", "LabeledKnobSm", "LabeledSliderBasic", "LabeledComboBox", "LabeledNumerical" };
        return names[(size_t) k];
    }

    // One wrapper with a widget of the kind its panels give it; the widget is declared first,
    // so it outlives the wrapper as in a panel.
    struct Rig
    {
        explicit Rig (Kind k, const juce::String& name = "NAME") : kind (k)
        {
            switch (k)
            {
                case Kind::knob:        widget = std::make_unique<BasicKnob> (0.0f, 100.0f, "%");
                                        wrapper = std::make_unique<LabeledKnob> (name, static_cast<BasicKnob&> (*widget)); break;
                case Kind::knobSm:      widget = std::make_unique<BasicKnob> (0.0f, 100.0f, "%");
                                        wrapper = std::make_unique<LabeledKnobSm> (name, static_cast<BasicKnob&> (*widget)); break;
                case Kind::sliderBasic: widget = std::make_unique<FaderSlider> (0.0f, 100.0f, "%", false);
                                        wrapper = std::make_unique<LabeledSliderBasic> (name, static_cast<juce::Slider&> (*widget)); break;
                case Kind::comboBox:    widget = std::make_unique<BasicComboBox>();
                                        wrapper = std::make_unique<LabeledComboBox> (name, static_cast<BasicComboBox&> (*widget)); break;
                case Kind::numerical:   widget = std::make_unique<NumSlider> (0.0f, 16.0f, "", false);
                                        wrapper = std::make_unique<LabeledNumerical> (name, static_cast<juce::Slider&> (*widget)); break;
            }
        }

        ~Rig() { wrapper.reset(); }

        FittedLabel& caption() const
        {
            return *dynamic_cast<FittedLabel*> (wrapper->getChildComponent (1));
        }

        Kind kind;
        std::unique_ptr<juce::Component> widget;
        std::unique_ptr<juce::Component> wrapper;
    };
}

namespace wrappertest
{
    // A plain mouse move over a component, at a position relative to it.
    inline juce::MouseEvent moveEventAt (juce::Component& c, juce::Point<int> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, p.toFloat(), now, 0, false);
    }

    // A window at the screen's top-left holding one component at (20, 20), fed with mouse
    // events through its peer, so that they reach the wrapper the way real ones do.
    class Desk
    {
    public:
        explicit Desk (juce::Component& content, int width, int height)
        {
            host.setBounds (0, 0, width + 40, height + 40);
            content.setBounds (20, 20, width, height);
            host.addAndMakeVisible (content);
            host.addToDesktop (0);
            host.setVisible (true);
        }

        ~Desk()
        {
            host.removeFromDesktop();
            host.removeAllChildren();
        }

        // Positions are relative to the content; `mouse` also presses, drags and turns the wheel.
        void moveTo (juce::Point<int> p) { mouse.moveTo (p); }
        void leave() { mouse.moveTo ({ -15, -15 }); }
        void click (juce::Point<int> p) { mouse.click (p); }
        void doubleClick (juce::Point<int> p) { mouse.doubleClick (p); }

    private:
        juce::Component host;

    public:
        testsupport::PeerMouse mouse { host, { 20, 20 } };
    };
}
