#include "appcore/results/board_test.h"

#include <QSysInfo>
#include <QUuid>
#include <algorithm>

namespace tarvel::appcore::results {

BoardVerdict board_verdict(const std::vector<PinResult>& pins) {
    const auto has = [&](report::Verdict verdict) {
        return std::any_of(pins.begin(), pins.end(),
                           [&](const PinResult& pin) { return pin.verdict == verdict; });
    };
    if (has(report::Verdict::FAILED)) {
        return BoardVerdict::FAILED;
    }
    return pins.empty() || has(report::Verdict::NOT_COMPARABLE) ? BoardVerdict::NOT_COMPLETE
                                                                : BoardVerdict::PASSED;
}

BoardTest make_board_test(const report::BoardComparison& comparison, BoardTestHeader header) {
    BoardTest test;
    static_cast<BoardTestHeader&>(test) = std::move(header);
    test.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    test.threshold = comparison.threshold;
    test.pins.reserve(comparison.pins.size());
    for (const report::PinReport& pin : comparison.pins) {
        PinResult result;
        result.element = pin.element;
        result.pin = pin.pin;
        result.element_name = pin.element_name;
        result.comment = pin.comment;
        result.x = pin.x;
        result.y = pin.y;
        result.score = pin.score;
        result.verdict = pin.verdict;
        result.explanation = pin.explanation;
        if (pin.reference != nullptr) {
            result.reference = *pin.reference;
        }
        if (pin.test != nullptr) {
            result.test = *pin.test;
        }
        test.pins.push_back(std::move(result));
    }
    test.verdict = board_verdict(test.pins);
    return test;
}

QString board_verdict_name(BoardVerdict verdict) {
    switch (verdict) {
        case BoardVerdict::PASSED:
            return QStringLiteral("passed");
        case BoardVerdict::FAILED:
            return QStringLiteral("failed");
        case BoardVerdict::NOT_COMPLETE:
            break;
    }
    return QStringLiteral("not complete");
}

std::optional<BoardVerdict> board_verdict_from_name(const QString& name) {
    for (BoardVerdict verdict :
         {BoardVerdict::PASSED, BoardVerdict::FAILED, BoardVerdict::NOT_COMPLETE}) {
        if (board_verdict_name(verdict) == name) {
            return verdict;
        }
    }
    return std::nullopt;
}

std::optional<report::Verdict> pin_verdict_from_name(const QString& name) {
    for (report::Verdict verdict :
         {report::Verdict::PASSED, report::Verdict::FAILED, report::Verdict::NOT_COMPARABLE}) {
        if (report::verdict_name(verdict) == name) {
            return verdict;
        }
    }
    return std::nullopt;
}

QString host_instrument_name() {
    return QSysInfo::machineHostName();
}

}  // namespace tarvel::appcore::results
