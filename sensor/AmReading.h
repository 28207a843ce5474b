#pragma once
// One reading of the analog module: a stream line of every measuring mode but
// the exposure modes, or the answer to a beam-track query. The first five
// fields are the sample the math chain works on, so a reading is handed to it
// as it stands.

#include <cstdint>

#include "core/Sample.h"

struct AmReading : Sample {
    // time 0 (no time stamp), raw value and value 0, status 0, frequency NaN.
    AmReading() {
        rawValue = 0.0;
        value = 0.0;
    }

    std::uint32_t flags = 0;     // the "F" field
    bool positionValid = false;  // the line had an "F" field
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
};

// A stream line of the exposure modes: the sum and its counts. "Exposure"
// lines carry both counts, "Dosage" lines only the second.
struct AmExposureRecord : Sample {
    AmExposureRecord() {
        rawValue = 0.0;
        value = 0.0;
    }

    std::uint32_t secondCount = 0;  // elapsed tenths of a second
    std::uint32_t firstCount = 0;   // pulses
};
