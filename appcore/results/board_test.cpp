/*
 * Turns a finished comparison into a board test that stands on its own, and turns stored names
 * back into values. make_board_test copies the pin rows first and then derives the board's verdict
 * from those copies. The name readers mostly try each known value against the function that writes
 * its name, so the spelling is kept in one place.
 */
#include "appcore/results/board_test.h"

#include <QSysInfo>
#include <QUuid>
#include <algorithm>

#include "appcore/mode_names.h"

namespace tarvel::appcore::results {

BoardVerdict board_verdict(const std::vector<PinResult>& pins) {
    const auto has = [&](report::Verdict verdict) {
        return std::any_of(pins.begin(), pins.end(),
                           [&](const PinResult& pin) { return pin.verdict == verdict; });
    };
    // Failure is looked for first: with one failed and one not comparable pin the board is FAILED,
    // not NOT_COMPLETE.
    if (has(report::Verdict::FAILED)) {
        return BoardVerdict::FAILED;
    }
    // The empty list needs its own check, since any_of finds nothing in it and the board would
    // otherwise count as PASSED.
    return pins.empty() || has(report::Verdict::NOT_COMPARABLE) ? BoardVerdict::NOT_COMPLETE
                                                                : BoardVerdict::PASSED;
}

BoardTest make_board_test(const report::BoardComparison& comparison, BoardTestHeader header) {
    BoardTest test;
    // Assigns just the header part of the test; the fields BoardTest adds are filled below.
    static_cast<BoardTestHeader&>(test) = std::move(header);
    test.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    test.threshold = comparison.threshold;
    test.pins.reserve(comparison.pins.size());
    for (const report::PinReport& pin : comparison.pins) {
        PinResult result;
        result.reference_place = pin.pair.reference_place;
        result.test_place = pin.pair.test_place;
        result.reference_element = pin.pair.reference_element;
        result.test_element = pin.pair.test_element;
        result.paired_by = pin.pair.paired_by;
        result.element_name = pin.element_name;
        result.comment = pin.comment;
        result.x = pin.x;
        result.y = pin.y;
        result.modes = pin.modes;
        result.score = pin.score;
        result.verdict = pin.verdict;
        result.difference = pin.difference;
        result.explanation = pin.explanation;
        result.rule = pin.rule;
        result.rule_reason = pin.rule_reason;
        // The comparison holds pointers to the measurements; copying what they point to lets the
        // test outlive it. A null pointer leaves the optional absent.
        if (pin.reference != nullptr) {
            result.reference = *pin.reference;
        }
        if (pin.test != nullptr) {
            result.test = *pin.test;
        }
        test.pins.push_back(std::move(result));
    }
    // Needs the filled list: called before the loop it would see no pins and give NOT_COMPLETE.
    test.verdict = board_verdict(test.pins);
    test.notes = comparison.notes;
    test.shape_notes = comparison.shape_notes;
    return test;
}

QString board_verdict_name(BoardVerdict verdict) {
    switch (verdict) {
        case BoardVerdict::PASSED:
            return QStringLiteral("passed");
        case BoardVerdict::FAILED:
            return QStringLiteral("failed");
        // Leaves the switch for the return below, which also gives a value outside the enumeration
        // a name.
        case BoardVerdict::NOT_COMPLETE:
            break;
    }
    return QStringLiteral("not complete");
}

std::optional<BoardVerdict> board_verdict_from_name(const QString& name) {
    // A verdict added to the enumeration must be added to this list too, or its stored name is
    // read back as absent.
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

// Unlike the other readers this one has no absent result: an unknown name gives UNPAIRED, the same
// as the name of UNPAIRED itself.
report::PairedBy paired_by_from_name(const QString& name) {
    for (report::PairedBy by : {report::PairedBy::MULTIPLEXER_OUTPUT, report::PairedBy::COORDINATES,
                                report::PairedBy::ORDER}) {
        if (report::paired_by_name(by) == name) {
            return by;
        }
    }
    return report::PairedBy::UNPAIRED;
}

std::optional<report::PinModes> modes_from_name(const QString& name) {
    const QStringList parts = name.split(QLatin1Char(' '));
    // Splitting keeps empty parts, so "100Hz 5V 2.5mA" gives three, but a doubled space gives four
    // and is refused.
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const std::optional<Frequency> frequency = frequency_from_name(parts[0]);
    const std::optional<Voltage> voltage = voltage_from_name(parts[1]);
    const std::optional<Current> current = current_from_name(parts[2]);
    if (!frequency || !voltage || !current) {
        return std::nullopt;
    }
    return report::PinModes{*frequency, *voltage, *current};
}

report::PinPlace row_place(const PinResult& pin) {
    if (pin.reference_place) {
        return *pin.reference_place;
    }
    if (pin.test_place) {
        return *pin.test_place;
    }
    // A row with neither place falls back to its element, the reference plan's first, with 0 as
    // the second number: a test_element of 3 alone gives {3, 0}. With no element either, the
    // result is {0, 0}.
    return {pin.reference_element.value_or(pin.test_element.value_or(0)), 0};
}

QString host_instrument_name() {
    return QSysInfo::machineHostName();
}

}  // namespace tarvel::appcore::results
