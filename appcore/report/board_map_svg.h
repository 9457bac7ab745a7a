#pragma once

// The board's photograph with every pin marked in its verdict's colour, as inline SVG: the
// image travels inside the page as a data URI, and each marker links to the pin's table row.

#include <QImage>
#include <QString>
#include <vector>

#include "appcore/report/board_comparison.h"

namespace tarvel::appcore::report {

QString board_map_svg(const QImage& image, const std::vector<PinReport>& pins);

// The class name of a pin's row and marker in the page's style sheet: its verdict's name,
// hyphenated, or "passed-with-difference".
QString row_class(const PinReport& pin);

// The verdict as the page shows it: "passed with a difference" apart from plain passes.
QString row_verdict(const PinReport& pin);

// The page anchor of a pin's table row.
QString row_anchor(const PinReport& pin);

}  // namespace tarvel::appcore::report
