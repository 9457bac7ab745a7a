#include "appcore/report/report_csv.h"

#include <QStringList>

#include "appcore/compare_ivc.h"
#include "appcore/csv_cell.h"
#include "core/number_format.h"

namespace tarvel::appcore::report {
namespace {

// Counted from 0 in the records, from 1 in the report; empty when absent.
QString number_cell(const std::optional<std::size_t>& index) {
    return index ? QString::number(*index + 1) : QString();
}

std::optional<std::size_t> place_pin(const std::optional<PinPlace>& place) {
    return place ? std::optional(place->pin) : std::nullopt;
}

}  // namespace

QString report_csv(const BoardComparison& comparison) {
    // Columns added later come last, so that scripts reading them by position keep working.
    QString csv = QStringLiteral(
        "element,element_name,pin,comment,modes,score,percentage,verdict,explanation,"
        "test_element,test_pin,paired_by,rule,rule_reason\n");
    for (const PinReport& pin : comparison.pins) {
        // Cells are joined, not formatted: a plan's text must not be read as a placeholder.
        const QStringList cells = {
            number_cell(pin.pair.reference_element),
            csv_text_cell(pin.element_name ? QString::fromStdString(*pin.element_name) : QString()),
            number_cell(place_pin(pin.pair.reference_place)),
            csv_text_cell(pin.comment ? QString::fromStdString(*pin.comment) : QString()),
            pin.modes ? modes_name(*pin.modes) : QString(),
            pin.score ? QString::fromStdString(core::format_shortest(*pin.score)) : QString(),
            percentage(pin) ? QString::number(*percentage(pin)) : QString(),
            verdict_name(pin.verdict),
            csv_text_cell(pin.explanation),
            number_cell(pin.pair.test_element),
            number_cell(place_pin(pin.pair.test_place)),
            paired_by_name(pin.pair.paired_by),
            pin.verdict == Verdict::NOT_COMPARABLE ? QString() : rule_name(pin.rule),
            csv_text_cell(pin.rule_reason)};
        csv += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

}  // namespace tarvel::appcore::report
