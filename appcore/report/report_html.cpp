/*
 * Builds the board test report as one HTML string with its style sheet inline. Small helpers each
 * return a finished piece of markup, and report_html joins them: counts and notes, how the plans
 * pair, the board picture, a table of all pins, then plots of some. One sorted list feeds both
 * table and plots, so they share an order. Row and plot link to each other through the pin's
 * row_anchor, and drawn_always decides both whether a row links and whether its plot is there,
 * which keeps those links from pointing nowhere. Names, labels, comments and explanations are
 * escaped where they enter the markup.
 */
#include "appcore/report/report_html.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "appcore/compare_ivc.h"
#include "appcore/plot_scale.h"
#include "appcore/report/board_map_svg.h"
#include "appcore/report/curve_plot_svg.h"
#include "appcore/report/html_text.h"

namespace tarvel::appcore::report {
namespace {

// The score colours of the main window; amber for pins that could not be compared, plum for
// passes whose curves name a difference.
const char* const STYLE = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 24px; color: #222; }
h1 { font-size: 26px; margin: 0 0 4px; }
h2 { font-size: 19px; margin: 28px 0 10px; border-bottom: 1px solid #ccc; padding-bottom: 4px; }
.files { color: #555; margin: 0; }
.summary { display: flex; gap: 14px; margin-top: 16px; }
.count { border-radius: 6px; padding: 10px 18px; color: #fff; min-width: 120px; }
.count b { display: block; font-size: 30px; }
.count.passed { background: #4e9a06; } .count.failed { background: #cc0000; }
.count.not-comparable { background: #ce5c00; }
.count.passed-with-difference { background: #75507b; }
.notes li { margin: 3px 0; }
p.note { background: #fce94f; border-left: 6px solid #c4a000; padding: 8px 12px; }
svg.board { display: block; max-width: 100%; max-height: 80vh; border: 1px solid #ccc; }
svg.board circle { stroke: #fff; fill-opacity: 0.85; }
circle.passed { fill: #73d216; } circle.failed { fill: #cc0000; } circle.not-comparable { fill: #f57900; }
circle.passed-with-difference { fill: #ad7fa8; }
table { border-collapse: collapse; font-size: 14px; table-layout: fixed; width: 100%; }
div.pins { overflow-x: auto; } div.pins table { min-width: 1000px; }
td { overflow-wrap: anywhere; } td.verdict { overflow-wrap: normal; }
th, td { border: 1px solid #ddd; padding: 4px 8px; text-align: left; vertical-align: top; }
th { background: #eee; position: sticky; top: 0; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
tr.failed td.verdict { color: #cc0000; font-weight: bold; }
tr.passed td.verdict { color: #4e9a06; }
tr.not-comparable td.verdict { color: #ce5c00; font-weight: bold; }
tr.passed-with-difference td.verdict { color: #75507b; font-weight: bold; }
tr:target { outline: 2px solid #3465a4; }
.by-order { font-size: 11px; color: #555; border: 1px solid #aaa; border-radius: 3px;
            padding: 0 3px; white-space: nowrap; }
.plots { display: flex; flex-wrap: wrap; gap: 18px; }
figure { margin: 0; border: 1px solid #ddd; padding: 8px; width: 400px;
         content-visibility: auto; contain-intrinsic-size: 400px 380px; }
figcaption { font-size: 14px; margin-bottom: 4px; }
figure.failed .verdict { color: #cc0000; } figure.passed .verdict { color: #4e9a06; }
figure.passed-with-difference { border-color: #ad7fa8; }
figure.passed-with-difference .verdict { color: #75507b; font-weight: bold; }
svg.plot { display: block; }
svg.defs { position: absolute; }
g.axes { font-size: 11px; }
rect.area { fill: #fff; stroke: #888; }
line.minor { stroke: #808080; stroke-width: 0.5; stroke-dasharray: 1 2; }
line.major { stroke: #000; stroke-width: 0.6; }
line.cross { stroke: #000; stroke-width: 1.5; }
polyline { fill: none; stroke-width: 2; stroke-linejoin: round; }
polyline.reference { stroke: rgba(255, 0, 0, 0.78); }
polyline.test { stroke: rgba(0, 0, 255, 0.78); }
polyline.good { stroke: rgba(110, 110, 110, 0.45); stroke-width: 1.2; }
g.axes text.title { font-size: 12px; }
.rule { color: #555; font-size: 13px; }
.key { font-size: 14px; } .key .reference { color: #f00; } .key .test { color: #00f; }
.key .good { color: #888; }
)";

// A pin without a percentage shows a dash, in the table as well as in the plot caption.
QString score_percent_text(const PinReport& pin) {
    const std::optional<int> percent = percentage(pin);
    return percent ? QString::number(*percent) + QStringLiteral(" %") : QStringLiteral("–");
}

// The pins whose curves the page draws even when not asked to draw every pin.
bool drawn_always(const PinReport& pin) {
    // A pin accepted here must have its modes and both curves, because plot_figure and
    // axes_definitions use them without checking.
    return pin.verdict == Verdict::FAILED || passed_with_difference(pin);
}

// Failed pins first, worst first; then pins not compared; then passes with a difference, then
// the other passed pins, each worst first.
std::vector<const PinReport*> sorted_by_score(const std::vector<PinReport>& pins) {
    // Holds pointers into the caller's vector, which must neither change nor go away while the
    // list is in use.
    std::vector<const PinReport*> sorted;
    sorted.reserve(pins.size());
    for (const PinReport& pin : pins) {
        sorted.push_back(&pin);
    }
    const auto rank = [](const PinReport* pin) {
        return pin->verdict == Verdict::FAILED           ? 0
               : pin->verdict == Verdict::NOT_COMPARABLE ? 1
               : passed_with_difference(*pin)            ? 2
                                                         : 3;
    };
    // A higher score is worse, so scores sort downwards within a rank: failed 0.4, passed 0.1 and
    // failed 0.9 come out as 0.9, 0.4, 0.1. A missing score counts as 0. The stable sort leaves
    // equal pins, such as those without scores, in plan order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const PinReport* a, const PinReport* b) {
        if (rank(a) != rank(b)) {
            return rank(a) < rank(b);
        }
        return a->score.value_or(0) > b->score.value_or(0);
    });
    return sorted;
}

// Escapes the text; a missing one gives an empty cell.
QString optional_text(const std::optional<std::string>& text) {
    return text ? html_text(QString::fromStdString(*text)) : QString();
}

// Which rule judged the pin and why, under its explanation; only for the learnt spread, as the
// score's own figures stand in the row.
QString rule_line(const PinReport& pin) {
    if (pin.rule != Rule::LEARNT_SPREAD) {
        return QString();
    }
    // Starts with its own line break, so callers append it straight after the explanation, and an
    // empty result leaves no blank line.
    return QStringLiteral("<br><span class=\"rule\">%1: %2</span>")
        .arg(rule_name(pin.rule), html_text(pin.rule_reason));
}

// The test pin, marked where only their order paired the two pins.
QString test_pin_cell(const PinReport& pin) {
    // The result may contain markup, so it must not be escaped again by the caller.
    const QString test = test_pin_text(pin);
    if (pin.pair.paired_by == PairedBy::ORDER) {
        return test + QStringLiteral(
                          " <span class=\"by-order\" title=\"paired by order\">"
                          "by order</span>");
    }
    return test;
}

// Each arg call takes all its values at once and replaces them in one pass, so a comment that
// contains "%1" stays text; chained calls would take it for a placeholder. The cells must keep the
// order of the header in report_html. The explanation becomes a link only for pins that are drawn
// in any case; a passed pin drawn because of plot_every_pin keeps plain text.
QString table_row(const PinReport& pin) {
    const QString cls = row_class(pin);
    return QStringLiteral(
               "<tr id=\"%1\" class=\"%2\"><td>%3</td><td class=\"num\">%4</td>"
               "<td class=\"num\">%5</td><td>%6</td><td>%7</td><td class=\"num\">%8</td>"
               "<td class=\"num\">%9</td>")
               .arg(row_anchor(pin), cls, html_text(pin.element_label), reference_pin_text(pin),
                    test_pin_cell(pin), optional_text(pin.comment),
                    pin.modes ? modes_name(*pin.modes) : QString(),
                    pin.score ? QString::number(*pin.score, 'f', 4) : QString(),
                    score_percent_text(pin)) +
           QStringLiteral("<td class=\"verdict\">%1</td><td>%2%3</td></tr>\n")
               .arg(row_verdict(pin),
                    drawn_always(pin) ? QStringLiteral("<a href=\"#plot-%1\">%2</a>")
                                            .arg(row_anchor(pin), html_text(pin.explanation))
                                      : html_text(pin.explanation),
                    rule_line(pin));
}

// Built from the enum numbers of voltage and current alone, the same two values that plot_scale
// uses, so pins on one scale share one id. Values 1 and 2 give "axes-1-2".
QString axes_id(const PinModes& modes) {
    return QStringLiteral("axes-%1-%2")
        .arg(static_cast<int>(modes.voltage))
        .arg(static_cast<int>(modes.current));
}

// Both the shared axes and the curves take their scale from here; with different scales the curves
// would not fit the grid behind them.
appcore::PlotHalfWidths plot_scale(const PinModes& modes) {
    return appcore::plot_half_widths(modes.voltage, modes.current);
}

// One definition of the axes of every scale the pins are drawn on.
QString axes_definitions(const std::vector<const PinReport*>& drawn) {
    std::set<std::pair<appcore::Voltage, appcore::Current>> scales;
    QString defs;
    for (const PinReport* pin : drawn) {
        // The insertion succeeds only the first time a scale is seen, so 200 pins on three scales
        // give three definitions and no duplicate ids.
        if (scales.insert({pin->modes->voltage, pin->modes->current}).second) {
            defs += plot_axes_svg(plot_scale(*pin->modes), axes_id(*pin->modes));
        }
    }
    // The holder has no size, and the style sheet takes it out of the flow, so it leaves no gap
    // above the plots.
    return QStringLiteral("<svg class=\"defs\" width=\"0\" height=\"0\"><defs>%1</defs></svg>")
        .arg(defs);
}

// Needs a pin with modes and both curves. The anchor is used twice: for a row "x" the figure gets
// the id "plot-x", the target of the row's link, and its title links back to "#x".
QString plot_figure(const PinReport& pin) {
    return QStringLiteral(
               "<figure id=\"plot-%1\" class=\"%2\"><figcaption><a href=\"#%1\"><b>%3</b></a> "
               "· %4 <span class=\"verdict\">%5</span> · %6<br>%7%8</figcaption>%9</figure>\n")
        .arg(row_anchor(pin), row_class(pin), html_text(pin_title(pin)), score_percent_text(pin),
             row_verdict(pin), modes_name(*pin.modes), html_text(pin.explanation), rule_line(pin),
             curve_plot_svg(pin.reference->ivc, pin.test->ivc, plot_scale(*pin.modes),
                            axes_id(*pin.modes), pin.good_boards));
}

// The threshold is a fraction shown as a percentage with six significant digits, which hides
// binary rounding: 0.125 gives 12.5, and 0.07 gives 7. The last count is a part of the passed
// ones, as its label says, so the four numbers are not meant to add up to the number of pins.
QString summary(const BoardComparison& comparison, const ReportPage& title) {
    QString notes;
    for (const QString& note : comparison.notes) {
        notes += QStringLiteral("<p class=\"note\">") + html_text(note) + QStringLiteral("</p>\n");
    }
    return QStringLiteral(
               "<h1>Board test report</h1><p class=\"files\">Reference plan: <b>%1</b>"
               " · Test plan: <b>%2</b> · Pass below %3 %</p>"
               "<div class=\"summary\"><div class=\"count passed\"><b>%4</b>passed</div>"
               "<div class=\"count failed\"><b>%5</b>failed</div>"
               "<div class=\"count not-comparable\"><b>%6</b>not comparable</div>"
               "<div class=\"count passed-with-difference\"><b>%7</b>of the passed with a "
               "difference</div></div>\n")
               .arg(html_text(title.reference_name), html_text(title.test_name),
                    QString::number(100 * comparison.threshold, 'g', 6),
                    QString::number(comparison.passed), QString::number(comparison.failed),
                    QString::number(comparison.not_comparable),
                    QString::number(comparison.passed_with_difference)) +
           notes;
}

}  // namespace

// The board section is left out both when no image is given and when the image is null. Sections
// for shape notes and plots likewise appear only when they have content, while the table is
// written even without pins.
QString report_html(const BoardComparison& comparison, const std::optional<QImage>& board_image,
                    const ReportPage& title) {
    // The style sheet goes in as an argument rather than as part of the template, so its percent
    // signs are not searched for placeholders. It is read as Latin-1, so it should stay plain
    // ASCII.
    QString page = QStringLiteral(
                       "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<title>Board test report: %1</title><style>%2</style></head>"
                       "<body>\n")
                       .arg(html_text(title.test_name), QLatin1String(STYLE));
    page += summary(comparison, title);
    if (!comparison.shape_notes.isEmpty()) {
        page += QStringLiteral("<h2>How the plans pair</h2><ul class=\"notes\">");
        for (const QString& note : comparison.shape_notes) {
            page += QStringLiteral("<li>") + html_text(note) + QStringLiteral("</li>");
        }
        page += QStringLiteral("</ul>\n");
    }
    if (board_image && !board_image->isNull()) {
        page += QStringLiteral("<h2>Board</h2>") + board_map_svg(*board_image, comparison.pins) +
                QLatin1Char('\n');
    }
    // Sorted once for both the table and the plots below.
    const std::vector<const PinReport*> sorted = sorted_by_score(comparison.pins);
    // The widths given add up to 70 %, and the last column, the explanation, takes the rest. Under
    // the fixed table layout these widths hold whatever the cells contain, so a new column needs a
    // col, a header and a cell in table_row at the same position. This text goes through no arg
    // call, so the bare percent signs are literal.
    page += QStringLiteral(
        "<h2>Pins</h2><div class=\"pins\"><table><colgroup><col style=\"width: 12%\"><col "
        "style=\"width: 5%\">"
        "<col style=\"width: 7%\"><col style=\"width: 10%\"><col style=\"width: 11%\">"
        "<col style=\"width: 8%\"><col style=\"width: 5%\"><col style=\"width: 12%\"><col>"
        "</colgroup><thead><tr><th>Element</th><th>Pin</th><th>Test pin</th>"
        "<th>Comment</th><th>Modes</th><th>Score</th><th>%</th>"
        "<th>Verdict</th><th>Explanation</th></tr></thead><tbody>\n");
    for (const PinReport* pin : sorted) {
        page += table_row(*pin);
    }
    page += QStringLiteral("</tbody></table></div>\n");
    std::vector<const PinReport*> drawn;
    std::copy_if(
        sorted.begin(), sorted.end(), std::back_inserter(drawn), [&](const PinReport* pin) {
            // The option adds passed pins only; pins with the verdict NOT_COMPARABLE are not added
            // by it, as a plot needs modes and two curves.
            return drawn_always(*pin) || (title.plot_every_pin && pin->verdict == Verdict::PASSED);
        });
    // With nothing to draw, the heading, the colour key and the axes are left out together.
    if (!drawn.empty()) {
        // The key mentions good boards only if at least one drawn pin has such curves. The axes
        // definitions must cover the same list as the figures below, as each figure refers to its
        // axes by id.
        page += (title.plot_every_pin ? QStringLiteral("<h2>Compared pins</h2>")
                 : comparison.passed_with_difference > 0
                     ? QStringLiteral("<h2>Failing pins and passes with a difference</h2>")
                     : QStringLiteral("<h2>Failing pins</h2>")) +
                QStringLiteral(
                    "<p class=\"key\"><span class=\"reference\">━ reference</span> "
                    "&nbsp; <span class=\"test\">━ test</span>%1</p>")
                    .arg(std::any_of(drawn.begin(), drawn.end(),
                                     [](const PinReport* pin) { return !pin->good_boards.empty(); })
                             ? QStringLiteral(" &nbsp; <span class=\"good\">━ good boards</span>")
                             : QString()) +
                axes_definitions(drawn) + QStringLiteral("<div class=\"plots\">\n");
        for (const PinReport* pin : drawn) {
            page += plot_figure(*pin);
        }
        page += QStringLiteral("</div>\n");
    }
    return page + QStringLiteral("</body></html>\n");
}

}  // namespace tarvel::appcore::report
