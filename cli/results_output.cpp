/*
 * Formats stored board tests and line statistics as strings; nothing is printed or queried here.
 * The text forms pass typed names through printable, convert times to local time and show
 * fractions as percentages. The CSV and JSON forms keep fractions as they are and write times
 * through utc, so programs get the same output in any time zone. Pins are held counted from 0 and
 * shown counted from 1. Each function returns complete lines, ending in a newline.
 */
#include "cli/results_output.h"

#include <QRegularExpression>
#include <QStringList>

#include "appcore/compare_ivc.h"
#include "appcore/count_text.h"
#include "appcore/csv_cell.h"
#include "appcore/report/pin_pairing.h"
#include "core/elements/json_view.h"
#include "core/number_format.h"

namespace tarvel::cli {
namespace {

namespace results = appcore::results;
using core::Json;

// Carries no zone mark, so it is used only on times already converted to local time.
const QString TEXT_TIME = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The final Z is a literal letter, not a conversion, so the time has to be in UTC before it is
// formatted; utc() sees to that. 14:03:07 at UTC+2 comes out as 12:03:07.000Z.
const QString UTC_TIME = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");

// Labels and names are typed by people; control characters could drive the terminal.
QString printable(const QString& text) {
    // The range includes newline and tab, so a label cannot break its row in two either. Only the
    // control characters go: an escape followed by "[31mA" leaves "[31mA". The expression is
    // static so that it is compiled once.
    static const QRegularExpression CONTROL(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    return QString(text).remove(CONTROL);
}

std::string utc(const QDateTime& time) {
    return time.toUTC().toString(UTC_TIME).toStdString();
}

// Gives "-" both for a missing score and for a score that score_percent turns into no percentage.
QString percent_text(const std::optional<double>& score) {
    const std::optional<int> percent = score ? appcore::score_percent(*score) : std::nullopt;
    return percent ? QString::number(*percent) + QStringLiteral(" %") : QStringLiteral("-");
}

// A stored result has only the element's index and optional name, so a bare element carries the
// name to the label function the reports use.
QString element_text(std::size_t element, const std::optional<std::string>& name) {
    return appcore::report::element_label(element, core::Element({}, name));
}

}  // namespace

QString list_text(const std::vector<results::BoardTestSummary>& tests) {
    QString text;
    for (const results::BoardTestSummary& test : tests) {
        // The typed names are filled in last and in one arg call, because text inserted by an
        // earlier call would be searched again for placeholders. A plan called "a%7" therefore
        // stays as it is.
        text += QStringLiteral("%1  %2  %3  %4/%5 failed  %6  %7\n")
                    .arg(test.id)
                    .arg(test.started.toLocalTime().toString(TEXT_TIME),
                         results::board_verdict_name(test.verdict).leftJustified(12))
                    .arg(test.failed)
                    .arg(test.pins)
                    .arg(printable(test.plan),
                         test.board.isEmpty() ? QStringLiteral("-") : printable(test.board));
    }
    return text;
}

// An empty list still gives the header line.
QString list_csv(const std::vector<results::BoardTestSummary>& tests) {
    QString csv = QStringLiteral(
        "id,plan,board,instrument,started,ended,verdict,pins,passed,failed,not_compared,"
        "threshold\n");
    for (const results::BoardTestSummary& test : tests) {
        // The cells must stay in the order of the header above. The three typed texts go through
        // csv_text_cell; the others are numbers, times and verdict names made by the program.
        const QStringList cells = {QString::number(test.id),
                                   appcore::csv_text_cell(test.plan),
                                   appcore::csv_text_cell(test.board),
                                   appcore::csv_text_cell(test.instrument),
                                   QString::fromStdString(utc(test.started)),
                                   QString::fromStdString(utc(test.ended)),
                                   results::board_verdict_name(test.verdict),
                                   QString::number(test.pins),
                                   QString::number(test.passed),
                                   QString::number(test.failed),
                                   QString::number(test.not_compared),
                                   QString::fromStdString(core::format_shortest(test.threshold))};
        csv += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

QString list_json(const std::vector<results::BoardTestSummary>& tests) {
    // Created as an array so that an empty list prints as [] and not as null.
    Json list = Json::array();
    for (const results::BoardTestSummary& test : tests) {
        // The failed count is called "failed_pins" here but "failed" in the CSV header; scripts
        // that read either form depend on its own name.
        list.push_back({{"id", test.id},
                        {"plan", test.plan.toStdString()},
                        {"board", test.board.toStdString()},
                        {"instrument", test.instrument.toStdString()},
                        {"started", utc(test.started)},
                        {"ended", utc(test.ended)},
                        {"verdict", results::board_verdict_name(test.verdict).toStdString()},
                        {"pins", test.pins},
                        {"passed", test.passed},
                        {"failed_pins", test.failed},
                        {"not_compared", test.not_compared},
                        {"threshold", test.threshold}});
    }
    return QString::fromStdString(list.dump(1, ' ')) + QLatin1Char('\n');
}

QString board_test_text(qint64 id, const results::BoardTest& test) {
    // The id is made a string first so that all four values fit one arg call, which keeps a "%" in
    // a typed name from being taken for a placeholder.
    QString text = QStringLiteral("board test %1: %2, board %3, instrument %4\n")
                       .arg(QString::number(id), printable(test.plan_name),
                            test.board.isEmpty() ? QStringLiteral("-") : printable(test.board),
                            printable(test.instrument)) +
                   QStringLiteral("%1 to %2, %3: pass below %4%\n")
                       .arg(test.started.toLocalTime().toString(TEXT_TIME),
                            test.ended.toLocalTime().toString(TEXT_TIME),
                            results::board_verdict_name(test.verdict),
                            QString::number(100 * test.threshold, 'g', 6));
    // One line per pin, in stored order. The threshold above is a fraction: 0.07 times 100 may
    // come out as 7.000000000000001, and six significant digits print it as "7".
    for (const results::PinResult& pin : test.pins) {
        text += QStringLiteral("%1, pin %2: %3 %4, %5\n")
                    .arg(printable(element_text(results::row_place(pin).element, pin.element_name)),
                         QString::number(results::row_place(pin).pin + 1),
                         appcore::report::verdict_name(pin.verdict), percent_text(pin.score),
                         printable(pin.explanation));
    }
    return text;
}

// yield() is a fraction and is shown with one decimal: 0.953 becomes "95.3 %". The pins follow in
// the order the statistics give them.
QString stats_text(const results::ResultsStats& stats) {
    QString text = QStringLiteral("%1 boards: %2 passed, %3 failed, %4 not complete; yield %5 %\n")
                       .arg(stats.boards)
                       .arg(stats.passed)
                       .arg(stats.failed)
                       .arg(stats.not_complete)
                       .arg(QString::number(100 * stats.yield(), 'f', 1));
    for (const results::FailingPin& pin : stats.pins) {
        text +=
            QStringLiteral("%1: %2, %3, pin %4\n")
                .arg(appcore::count_text(static_cast<std::size_t>(pin.failures), "failure",
                                         "failures"),
                     printable(pin.plan), printable(element_text(pin.element, pin.element_name)),
                     QString::number(pin.pin + 1));
    }
    return text;
}

// Unlike the text form, this gives the yield as the plain fraction, 0.953 and not 95.3.
QString stats_json(const results::ResultsStats& stats) {
    Json pins = Json::array();
    for (const results::FailingPin& pin : stats.pins) {
        // Counted from 1, as every report counts elements and pins.
        Json entry = {{"plan", pin.plan.toStdString()},
                      {"element", pin.element + 1},
                      {"pin", pin.pin + 1},
                      {"failures", pin.failures}};
        // The key is left out for an unnamed element, so readers must test for it instead of
        // expecting null or an empty string.
        if (pin.element_name) {
            entry["element_name"] = *pin.element_name;
        }
        // The entry is moved, so it must not be used after this line.
        pins.push_back(std::move(entry));
    }
    const Json object = {{"boards", stats.boards}, {"passed", stats.passed},
                         {"failed", stats.failed}, {"not_complete", stats.not_complete},
                         {"yield", stats.yield()}, {"pins", std::move(pins)}};
    return QString::fromStdString(object.dump(1, ' ')) + QLatin1Char('\n');
}

}  // namespace tarvel::cli
