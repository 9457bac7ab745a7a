#pragma once

namespace tarvel::viewer {

// One plot position in axis units: volts to the right, milliamperes upwards.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

}  // namespace tarvel::viewer
