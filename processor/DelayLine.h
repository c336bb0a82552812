#pragma once

#include <array>

// One channel of delay memory, sized for the longest chorus or echo delay at any host rate.
using DelayLine = std::array<double, 768000>;
