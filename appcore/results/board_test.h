#pragma once

// One board tested: the plan it was tested against (its file name and a hash of its reference
// content), the board's label, the instrument, when it started and ended, the threshold, the
// verdict and every pin's result with both curves, so that its report can be made again.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "appcore/report/board_comparison.h"
#include "core/elements/measurement.h"

namespace tarvel::appcore::results {

enum class BoardVerdict { PASSED, FAILED, NOT_COMPLETE };

struct PinResult {
    // Where the row's pins sit in each plan, counted from 0, as the report paired them; the
    // row's element in each plan also for a pin without partner.
    std::optional<report::PinPlace> reference_place;
    std::optional<report::PinPlace> test_place;
    std::optional<std::size_t> reference_element;
    std::optional<std::size_t> test_element;
    report::PairedBy paired_by = report::PairedBy::UNPAIRED;
    std::optional<std::string> element_name;
    std::optional<std::string> comment;
    double x = 0;
    double y = 0;
    std::optional<report::PinModes> modes;  // of the reference measurement, when it has modes
    std::optional<double> score;
    report::Verdict verdict = report::Verdict::NOT_COMPARABLE;
    std::optional<report::DifferenceKind> difference;  // absent when not compared
    QString explanation;
    report::Rule rule = report::Rule::SCORE;
    QString rule_reason;
    std::optional<core::Measurement> reference;
    std::optional<core::Measurement> test;
};

// What a board test is told beside its pins.
struct BoardTestHeader {
    QString plan_name;
    QString plan_hash;
    std::optional<QImage> plan_image;
    QString board;
    QString instrument;
    QDateTime started;
    QDateTime ended;
};

struct BoardTest : BoardTestHeader {
    // Unique over every instrument: a board test sent twice is recorded once.
    QString uid;
    double threshold = 0;
    BoardVerdict verdict = BoardVerdict::NOT_COMPLETE;
    std::vector<PinResult> pins;
    // The report's remarks: on the comparison as a whole, and on how the plans pair.
    QStringList notes;
    QStringList shape_notes;
};

// The row's place: the reference pin's, else the test pin's.
report::PinPlace row_place(const PinResult& pin);

// A failed pin fails the board; otherwise a pin not compared (or no pin at all) leaves it not
// complete.
BoardVerdict board_verdict(const std::vector<PinResult>& pins);

// The board test of a comparison, with a fresh uid and copies of the curves compared.
BoardTest make_board_test(const report::BoardComparison& comparison, BoardTestHeader header);

// "passed", "failed", "not complete", as stored and printed; the inverse is absent for any
// other text.
QString board_verdict_name(BoardVerdict verdict);
std::optional<BoardVerdict> board_verdict_from_name(const QString& name);
std::optional<report::Verdict> pin_verdict_from_name(const QString& name);
report::PairedBy paired_by_from_name(const QString& name);
// The inverse of report::modes_name, such as "100Hz 5V 2.5mA".
std::optional<report::PinModes> modes_from_name(const QString& name);

// The name of the machine, as board tests record it unless configured otherwise.
QString host_instrument_name();

}  // namespace tarvel::appcore::results
