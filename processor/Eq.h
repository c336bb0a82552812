#pragma once

class PluginParameters;

// Three-band output equaliser: low shelf, mid peak, high shelf on both channels.
class Eq
{
public:
    explicit Eq (PluginParameters* parameters) : params (parameters) {}

    void prepare (double newSampleRate) { sampleRate = newSampleRate; }

    PluginParameters* params;
    double sampleRate = -1.0;
};
