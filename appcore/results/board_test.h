#pragma once

// One board tested: the plan it was tested against (its file name and a hash of its reference
// content), the board's label, the instrument, when it started and ended, the threshold, the
// verdict and every pin's result with both curves, so that its report can be made again.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "appcore/report/board_comparison.h"
#include "core/elements/measurement.h"

namespace tarvel::appcore::results {

enum class BoardVerdict { PASSED, FAILED, NOT_COMPLETE };

struct PinResult {
    // Where the pin sits in the reference plan (in the test plan for a pin only there),
    // counted from 0.
    std::size_t element = 0;
    std::size_t pin = 0;
    std::optional<std::string> element_name;
    std::optional<std::string> comment;
    double x = 0;
    double y = 0;
    std::optional<double> score;
    report::Verdict verdict = report::Verdict::NOT_COMPARABLE;
    QString explanation;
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
};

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

// The name of the machine, as board tests record it unless configured otherwise.
QString host_instrument_name();

}  // namespace tarvel::appcore::results
