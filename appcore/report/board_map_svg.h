#pragma once

// The board's photograph with every pin marked in its verdict's colour, as inline SVG: the
// image travels inside the page as a data URI, and each marker links to the pin's table row.

#include <QImage>
#include <QString>
#include <vector>

#include "appcore/report/board_comparison.h"

namespace tarvel::appcore::report {

QString board_map_svg(const QImage& image, const std::vector<PinReport>& pins);

// The class name of a verdict in the page's style sheet: its name, hyphenated.
QString verdict_class(Verdict verdict);

// The page anchor of a pin's table row.
QString row_anchor(const PinReport& pin);

}  // namespace tarvel::appcore::report
