/*
 * Turns a finished board test into the text for the operator. One pass over the pins counts the
 * verdicts and collects the names of the failed pins, which then form an optional last line.
 */
#include "app/gui/board_test_summary.h"

#include <QCoreApplication>
#include <QStringList>

#include "appcore/results/results_report.h"

namespace tarvel::app {

namespace {

QString t(const char* text) {
    return QCoreApplication::translate("t", text);
}

QString verdict_text(appcore::results::BoardVerdict verdict) {
    switch (verdict) {
        case appcore::results::BoardVerdict::PASSED:
            return t("прошла");
        case appcore::results::BoardVerdict::FAILED:
            return t("не прошла");
        case appcore::results::BoardVerdict::NOT_COMPLETE:
            break;
    }
    // An incomplete test arrives here through the break above.
    return t("проверена не полностью");
}

}  // namespace

QString board_test_summary(const appcore::results::BoardTest& test) {
    int passed = 0;
    int failed = 0;
    int not_measured = 0;
    QStringList failing;
    for (const appcore::results::PinResult& pin : test.pins) {
        if (pin.verdict == appcore::report::Verdict::PASSED) {
            ++passed;
        } else if (pin.verdict == appcore::report::Verdict::FAILED) {
            ++failed;
            failing << appcore::report::reference_pin_text(appcore::results::report_row(pin));
        } else {
            // Whatever is neither passed nor failed counts as not measured, so the three counts
            // add up to the number of pins.
            ++not_measured;
        }
    }
    const QString board = test.board.isEmpty() ? t("без метки") : test.board;
    // The two-string form of arg fills both places at once, so a "%1" inside a board label is not
    // taken for a place to fill.
    QString summary =
        t("Плата %1: %2").arg(board, verdict_text(test.verdict)) + QStringLiteral("\n") +
        t("Прошли: %1, не прошли: %2, не измерены: %3").arg(passed).arg(failed).arg(not_measured);
    if (!failing.isEmpty()) {
        summary +=
            QStringLiteral("\n") + t("Не прошли пины: %1").arg(failing.join(QStringLiteral(", ")));
    }
    return summary;
}

}  // namespace tarvel::app
