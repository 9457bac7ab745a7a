#pragma once

// Whether a window is up that waits for the operator's answer, so that the foot pedal and the
// screenshot button do not act behind it. The running error window only tells what went
// wrong, and the live work goes on behind it: it does not count.

namespace tarvel::app {

bool a_question_is_open();

}  // namespace tarvel::app
