#include "editor/MasterPanel.h"

#include "editor/PanelControls.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

MasterPanel::MasterPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      mainVolumeWrapper (PluginParameters::mainVolumeName, mainVolume),
      pan (-1.0f, 1.0f, PluginParameters::panLabel),
      panWrapper (PluginParameters::panName, pan),
      porta (0.0f, 100.0f, PluginParameters::portaLabel),
      portaWrapper (PluginParameters::portaName, porta),
      playModeWrapper (PluginParameters::playModeName, playMode),
      pbRangeWrapper (PluginParameters::pbRangeName, pbRange)
{
    setSize ((int) designWidth, (int) designHeight);

    mainVolume.setLookAndFeel (&knobLook);
    addAndMakeVisible (mainVolumeWrapper);

    pan.setLookAndFeel (&knobLook);
    addAndMakeVisible (panWrapper);

    PanelControls::setUpToggle (panTrack, PluginParameters::panTrackName, toggleLook);
    addAndMakeVisible (panTrack);

    porta.setLookAndFeel (&knobLook);
    addAndMakeVisible (portaWrapper);

    PanelControls::setUpList (playMode, comboLook, { "Mono", "Legato", "Poly" });
    addAndMakeVisible (playModeWrapper);

    PanelControls::setUpToggle (pbQuantize, PluginParameters::pbQuantizeName, toggleLook);
    addAndMakeVisible (pbQuantize);

    // Value 0 is the widest range.
    PanelControls::setUpList (pbRange, comboLook, { "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1" });
    addAndMakeVisible (pbRangeWrapper);

    PanelControls::setUpToggle (noteHold, PluginParameters::noteHoldName, toggleLook);
    addAndMakeVisible (noteHold);

    auto& parameters = audioProcessor->pluginParameters;
    PanelControls::attach (parameters.mainVolumeAttachment, parameters, PluginParameters::mainVolumeID, mainVolume);
    PanelControls::attach (parameters.panAttachment, parameters, PluginParameters::panID, pan);
    PanelControls::attach (parameters.panTrackAttachment, parameters, PluginParameters::panTrackID, panTrack);
    PanelControls::attach (parameters.portaAttachment, parameters, PluginParameters::portaID, porta);
    PanelControls::attach (parameters.playModeAttachment, parameters, PluginParameters::playModeID, playMode);
    PanelControls::attach (parameters.pbQuantizeAttachment, parameters, PluginParameters::pbQuantizeID, pbQuantize);
    PanelControls::attach (parameters.pbRangeAttachment, parameters, PluginParameters::pbRangeID, pbRange);
    PanelControls::attach (parameters.noteHoldAttachment, parameters, PluginParameters::noteHoldID, noteHold);
}

MasterPanel::~MasterPanel()
{
    audioProcessor->pluginParameters.detachMaster1Controls();

    for (juce::Component* control : std::initializer_list<juce::Component*> { &mainVolume, &pan, &panTrack, &porta, &playMode, &pbQuantize, &pbRange, &noteHold })
        control->setLookAndFeel (nullptr);
}

void MasterPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // Section dividers, one design pixel wider than the column.
    g.setColour (LookConstants::borderColour);
    for (auto y : { 151.0f, 220.0f, 323.0f, 453.0f })
        g.fillRect (rule.area (0.0f, y, 111.0f, 1.0f));

    g.setFont (LookConstants::headerFont().withHeight (rule.yf (21.0f)));
    g.drawFittedText ("PITCH WHEEL", { 1, rule.y (327.0f), getWidth(), rule.y (35.0f) }, juce::Justification::centred, 2);
}

void MasterPanel::resized()
{
    // The pan and portamento wrappers reach past the column's right edge; the column clips them.
    PanelControls::layOut (ProportionalRule (*this, designWidth, designHeight), {
        { mainVolumeWrapper, 20.0f,   1.0f,  68.0f, 68.0f },
        { panWrapper,        27.0f,  69.0f, 110.0f, 55.0f },
        { panTrack,          30.0f, 124.0f,  47.0f, 17.0f },
        { portaWrapper,      27.0f, 231.0f, 110.0f, 55.0f },
        { playModeWrapper,    7.0f, 168.0f,  94.0f, 36.0f },
        { pbQuantize,        10.0f, 364.0f,  86.0f, 17.0f },
        { pbRangeWrapper,     5.0f, 403.0f,  94.0f, 36.0f },
        { noteHold,          10.0f, 291.0f,  86.0f, 17.0f },
    });
}
