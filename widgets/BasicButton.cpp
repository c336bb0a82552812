/*
 * Default constructor and destructor; all behaviour comes from juce::TextButton.
 */
#include "widgets/BasicButton.h"

BasicButton::BasicButton() = default;

BasicButton::~BasicButton() = default;
