#include "appcore/results/results_report.h"

#include "appcore/report/pin_pairing.h"
#include "core/errors.h"

namespace tarvel::appcore::results {
namespace {

std::optional<report::PinModes> modes_of(const std::optional<core::Measurement>& reference) {
    if (!reference) {
        return std::nullopt;
    }
    const core::MeasurementSettings& settings = reference->settings;
    try {
        return report::PinModes{appcore::frequency_from_value(settings.probe_signal_frequency),
                                appcore::voltage_from_value(settings.max_voltage),
                                appcore::current_from_resistance(settings.internal_resistance)};
    } catch (const KeyError&) {
        return std::nullopt;
    }
}

}  // namespace

report::PinReport report_row(const PinResult& pin) {
    // Field by field: the report's row may grow fields that a record has no value for.
    report::PinReport row{};
    row.element = pin.element;
    row.pin = pin.pin;
    row.element_name = pin.element_name;
    row.element_label = report::element_label(pin.element, core::Element({}, pin.element_name));
    row.comment = pin.comment;
    row.x = pin.x;
    row.y = pin.y;
    row.modes = modes_of(pin.reference);
    row.score = pin.score;
    row.verdict = pin.verdict;
    row.explanation = pin.explanation;
    return row;
}

report::BoardComparison comparison_of(const BoardTest& test) {
    report::BoardComparison comparison;
    comparison.threshold = test.threshold;
    comparison.pins.reserve(test.pins.size());
    for (const PinResult& pin : test.pins) {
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
        comparison.pins.push_back(std::move(row));
    }
    return comparison;
}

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
