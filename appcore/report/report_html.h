#pragma once

// The board test report as one self-contained HTML page for people: no network and no
// scripts. It holds the summary, the differences of the plans' shapes, the board image with
// every pin marked in its verdict's colour (when the reference plan has one), a table of the
// pins sorted worst first, and both curves of every failing pin (of every compared pin when
// asked) on the plot's axes. Every
// text that comes from the plans or the command line is escaped.

#include <QImage>
#include <QString>
#include <optional>

#include "appcore/report/board_comparison.h"

namespace tarvel::appcore::report {

struct ReportPage {
    QString reference_name;  // the plans as the user named them
    QString test_name;
    bool plot_every_pin = false;  // curves of the compared pins that passed too
};

QString report_html(const BoardComparison& comparison, const std::optional<QImage>& board_image,
                    const ReportPage& title);

}  // namespace tarvel::appcore::report
