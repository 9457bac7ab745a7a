#pragma once

// What the plan tabs show of the current pin: its number among the pins and which of the
// arrows and plan buttons may be used. `none()` when no plan is shown.

namespace tarvel::app {

struct PinView {
    int index = 0;  // from 0
    int count = 0;
    bool left = false;        // a pin before it
    bool right = false;       // a pin after it
    bool file_found = false;  // a plan is shown; without one every plan button is off

    static PinView none() { return {}; }
    // Pin `index` of a plan of `count` pins.
    static PinView of(int index, int count) {
        return {index, count, index > 0, index < count - 1, true};
    }
};

}  // namespace tarvel::app
