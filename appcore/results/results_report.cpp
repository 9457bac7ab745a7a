/*
 * Turns a recorded board test back into the structures the report page is made from.
 * comparison_of() builds a row per pin with report_row(), adds pointers to the recorded curves and
 * counts the verdicts anew; nothing is scored again.
 */
#include "appcore/results/results_report.h"

#include "appcore/report/pin_pairing.h"

namespace tarvel::appcore::results {

report::PinReport report_row(const PinResult& pin) {
    // Field by field: the report's row may grow fields that a record has no value for.
    report::PinReport row{};
    row.pair.reference_place = pin.reference_place;
    row.pair.test_place = pin.test_place;
    row.pair.reference_element = pin.reference_element;
    row.pair.test_element = pin.test_element;
    row.pair.paired_by = pin.paired_by;
    row.element_name = pin.element_name;
    // The element is made on the spot just to hand the recorded name to element_label().
    row.element_label =
        report::element_label(row_place(pin).element, core::Element({}, pin.element_name));
    row.comment = pin.comment;
    row.x = pin.x;
    row.y = pin.y;
    row.modes = pin.modes;
    row.score = pin.score;
    row.verdict = pin.verdict;
    row.difference = pin.difference;
    row.explanation = pin.explanation;
    row.rule = pin.rule;
    row.rule_reason = pin.rule_reason;
    return row;
}

report::BoardComparison comparison_of(const BoardTest& test) {
    report::BoardComparison comparison;
    comparison.threshold = test.threshold;
    comparison.notes = test.notes;
    comparison.shape_notes = test.shape_notes;
    comparison.pins.reserve(test.pins.size());
    for (const PinResult& pin : test.pins) {
        // Takes pointers into `test`, not copies of the curves.
        report::PinReport row = report_row(pin);
        // The page plots a failed pin: both curves and the modes that scale them.
        if (pin.reference && pin.test && row.modes) {
            row.reference = &*pin.reference;
            row.test = &*pin.test;
        } else if (row.verdict == report::Verdict::FAILED) {
            row.verdict = report::Verdict::NOT_COMPARABLE;
            row.explanation = QStringLiteral("failed; its curves were not recorded");
        }
        (row.verdict == report::Verdict::PASSED   ? comparison.passed
         : row.verdict == report::Verdict::FAILED ? comparison.failed
                                                  : comparison.not_comparable)++;
        comparison.passed_with_difference += report::passed_with_difference(row);
        comparison.pins.push_back(std::move(row));
    }
    return comparison;
}

// Times are recorded in UTC; the title shows them in the reader's local time.
report::ReportPage report_page_of(const BoardTest& test) {
    const QString board =
        test.board.isEmpty() ? QStringLiteral("a board") : QStringLiteral("board ") + test.board;
    return report::ReportPage{
        test.plan_name,
        QStringLiteral("%1, tested %2")
            .arg(board, test.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
        false};
}

}  // namespace tarvel::appcore::results
