/*
 * Builds the page of line figures as one string, from a ResultsStats that is only read. stats_html
 * writes the head and the summary counts, then adds the day chart and the failing pins, leaving
 * out a section that has no data. Each failing pin is first turned into a report row, and the same
 * rows feed both the board map and the table, so the two agree on order and labels. percent gives
 * the yields and failure shares throughout.
 */
#include "appcore/results/stats_html.h"

#include <algorithm>

#include "appcore/report/board_map_svg.h"
#include "appcore/report/html_text.h"
#include "appcore/results/results_report.h"

namespace tarvel::appcore::results {
namespace {

using report::html_text;

// The class names here must match those in the markup written below; a renamed class loses its
// colours without any error. The text is read as Latin-1, so it should stay plain ASCII.
const char* const STYLE = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 24px; color: #222; }
h1 { font-size: 26px; margin: 0 0 4px; }
h2 { font-size: 19px; margin: 28px 0 10px; border-bottom: 1px solid #ccc; padding-bottom: 4px; }
.summary { display: flex; gap: 14px; margin-top: 16px; }
.count { border-radius: 6px; padding: 10px 18px; color: #fff; min-width: 120px; background: #555; }
.count b { display: block; font-size: 30px; }
.count.passed { background: #4e9a06; } .count.failed { background: #cc0000; }
.count.not-comparable { background: #ce5c00; }
svg.days { display: block; max-width: 100%; }
svg.days rect.boards { fill: #d3d7cf; } svg.days rect.passed { fill: #4e9a06; }
svg.days text { font-size: 11px; }
svg.board { display: block; max-width: 100%; max-height: 80vh; border: 1px solid #ccc; }
svg.board circle { stroke: #fff; fill-opacity: 0.85; } circle.failed { fill: #cc0000; }
table { border-collapse: collapse; font-size: 14px; }
th, td { border: 1px solid #ddd; padding: 4px 8px; text-align: left; }
th { background: #eee; } td.num { text-align: right; }
)";

// The step from one day to the next; the bar itself is drawn 4 units narrower, which leaves the
// gap between days.
constexpr int BAR_WIDTH = 40;
constexpr int CHART_HEIGHT = 160;

// One decimal place: 37 of 40 gives "92.5 %". With nothing to divide by it gives a dash, so no
// boards does not read as a yield of zero.
QString percent(int part, int whole) {
    return whole == 0 ? QStringLiteral("–")
                      : QString::number(100.0 * part / whole, 'f', 1) + QStringLiteral(" %");
}

// Each day a grey bar of the boards tested, the passed ones green within it.
QString days_chart(const std::vector<DayYield>& days) {
    // Starting at 1 keeps the divisions below from dividing by zero when every day has no boards.
    int most = 1;
    for (const DayYield& day : days) {
        most = std::max(most, day.boards);
    }
    // The extra 40 is a margin of 20 on each side, matching the first x: three days give a width
    // of 160. In the height, the extra 76 is the 16 of the downward shift and 60 below the bars
    // for the slanted day names.
    const int width = static_cast<int>(days.size()) * BAR_WIDTH + 40;
    // Above each bar its yield; its title, on hovering, the whole day. The chart is moved down
    // to leave room for the tallest bar's figure.
    QString svg = QStringLiteral(
                      "<svg class=\"days\" viewBox=\"0 0 %1 %2\" width=\"%1\">"
                      "<g transform=\"translate(0 16)\">")
                      .arg(width)
                      .arg(CHART_HEIGHT + 76);
    int x = 20;
    for (const DayYield& day : days) {
        // Heights are scaled to the busiest day. If that day had 50 boards, a day with 40 tested
        // and 30 passed gets bars 128 and 96 high. As y grows downward, they start at 32 and 64
        // and both end at 160.
        const double boards = static_cast<double>(CHART_HEIGHT) * day.boards / most;
        const double passed = static_cast<double>(CHART_HEIGHT) * day.passed / most;
        // The passed bar comes after the boards bar because SVG paints later shapes on top. The
        // first arg() call fills %1 to %9 and the second the lowest markers left, %10 to %13, so
        // the order of the values must follow the numbers.
        svg += QStringLiteral(
                   "<g><title>%1: %2 of %3 passed, %4</title>"
                   "<rect class=\"boards\" x=\"%5\" y=\"%6\" width=\"%7\" height=\"%8\"/>"
                   "<rect class=\"passed\" x=\"%5\" y=\"%9\" width=\"%7\" height=\"%10\"/>"
                   "<text transform=\"translate(%11 %12) rotate(60)\">%1</text>"
                   "<text x=\"%5\" y=\"%13\">%4</text></g>")
                   .arg(html_text(day.day), QString::number(day.passed),
                        QString::number(day.boards), percent(day.passed, day.boards),
                        QString::number(x), QString::number(CHART_HEIGHT - boards, 'f', 1),
                        QString::number(BAR_WIDTH - 4), QString::number(boards, 'f', 1),
                        QString::number(CHART_HEIGHT - passed, 'f', 1))
                   .arg(QString::number(passed, 'f', 1), QString::number(x + 4),
                        QString::number(CHART_HEIGHT + 6),
                        QString::number(CHART_HEIGHT - boards - 4, 'f', 1));
        x += BAR_WIDTH;
    }
    return svg + QStringLiteral("</g></svg>\n");
}

// Dresses a recorded failing pin as a failed PinResult so that report_row can make a row of it.
// Only the place, name, position and verdict are set; the other fields keep their defaults, as the
// figures hold no single measurement for the pin.
PinResult failing_pin_result(const FailingPin& pin) {
    PinResult result;
    result.reference_place = report::PinPlace{pin.element, pin.pin};
    result.reference_element = pin.element;
    result.element_name = pin.element_name;
    result.x = pin.x;
    result.y = pin.y;
    result.verdict = report::Verdict::FAILED;
    return result;
}

// Row i must describe stats.pins[i]: labels come from the row, plan and counts from the figures.
// Pin numbers are stored from 0 and shown from 1. The share is of all boards counted in the
// figures, so 3 failures among 40 boards show as "7.5 %".
QString pins_table(const std::vector<report::PinReport>& rows, const ResultsStats& stats) {
    QString table = QStringLiteral(
        "<table><thead><tr><th>Plan</th><th>Element</th><th>Pin</th><th>Failures</th>"
        "<th>Of boards</th></tr></thead><tbody>\n");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        table += QStringLiteral(
                     "<tr id=\"%1\"><td>%2</td><td>%3</td><td class=\"num\">%4</td>"
                     "<td class=\"num\">%5</td><td class=\"num\">%6</td></tr>\n")
                     .arg(report::row_anchor(rows[i]), html_text(stats.pins[i].plan),
                          html_text(rows[i].element_label), QString::number(stats.pins[i].pin + 1),
                          QString::number(stats.pins[i].failures),
                          percent(stats.pins[i].failures, stats.boards));
    }
    return table + QStringLiteral("</tbody></table>\n");
}

}  // namespace

QString stats_html(const ResultsStats& stats, const QString& title) {
    // All seven values go into a single arg() call, so percent signs in the title or the style
    // sheet are not searched for markers.
    QString page =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<title>Board test figures: %1</title><style>%2</style></head><body>\n"
            "<h1>Board test figures</h1><p>%1</p>"
            "<div class=\"summary\"><div class=\"count\"><b>%3</b>boards</div>"
            "<div class=\"count passed\"><b>%4</b>passed</div>"
            "<div class=\"count failed\"><b>%5</b>failed</div>"
            "<div class=\"count not-comparable\"><b>%6</b>not complete</div>"
            "<div class=\"count\"><b>%7</b>yield</div></div>\n")
            .arg(html_text(title), QLatin1String(STYLE), QString::number(stats.boards),
                 QString::number(stats.passed), QString::number(stats.failed),
                 QString::number(stats.not_complete), percent(stats.passed, stats.boards));
    if (!stats.days.empty()) {
        page += QStringLiteral("<h2>Yield per day (UTC)</h2>") + days_chart(stats.days);
    }
    if (!stats.pins.empty()) {
        std::vector<report::PinReport> rows;
        rows.reserve(stats.pins.size());
        // Keeps the order of stats.pins, which pins_table relies on when it pairs the two by
        // index.
        for (const FailingPin& pin : stats.pins) {
            rows.push_back(report_row(failing_pin_result(pin)));
        }
        // Without a usable photograph only the map is dropped; the table still lists the pins.
        if (stats.plan_image && !stats.plan_image->isNull()) {
            page += QStringLiteral("<h2>Failing pins on the board</h2>") +
                    report::board_map_svg(*stats.plan_image, rows) + QLatin1Char('\n');
        }
        page += QStringLiteral("<h2>Pins that fail most</h2>") + pins_table(rows, stats);
    }
    return page + QStringLiteral("</body></html>\n");
}

}  // namespace tarvel::appcore::results
