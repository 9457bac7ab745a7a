#pragma once

// A board under test against its known-good board, pin by pin (paired by identity, see
// pin_pairing.h): each pin's score by the program's own comparison with the thresholds of the
// pin's modes, its verdict against the score threshold, and what the difference looks like. A
// pin that cannot be compared says why, and never passes.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "appcore/modes.h"
#include "appcore/report/curve_explanation.h"
#include "appcore/report/pin_pairing.h"
#include "core/elements/board.h"

namespace tarvel::appcore::report {

enum class Verdict { PASSED, FAILED, NOT_COMPARABLE };

// What judged a compared pin: the score against the threshold, or the spread of the good boards
// learnt on the pin together with the score.
enum class Rule { SCORE, LEARNT_SPREAD };

struct PinModes {
    appcore::Frequency frequency;
    appcore::Voltage voltage;
    appcore::Current current;

    bool operator==(const PinModes& other) const {
        return frequency == other.frequency && voltage == other.voltage && current == other.current;
    }
    bool operator!=(const PinModes& other) const { return !(*this == other); }
};

struct PinReport {
    // The row's pins and where they sit in each plan; one of them for a pin without partner.
    PinPair pair;
    std::optional<std::string> element_name;  // the reference plan's, else the test plan's
    QString element_label;                    // "element 1 (U1)", of the same plan
    std::optional<std::string> comment;       // the reference pin's, else the test pin's
    double x;                                 // place on the board image
    double y;
    std::optional<PinModes> modes;  // of the reference measurement
    std::optional<double> score;    // 0 for equal curves up to 1
    Verdict verdict;
    std::optional<DifferenceKind> difference;  // absent when not compared
    QString explanation;                       // the difference, or why it was not compared
    Rule rule = Rule::SCORE;
    QString rule_reason;  // why the rule gave the verdict; empty when not compared
    // The curves compared, pointing into the boards.
    const core::Measurement* reference = nullptr;
    const core::Measurement* test = nullptr;
    // The good boards' curves the learnt spread was taken from, pointing into the reference
    // plan; none when the score judged.
    std::vector<const core::IVCurve*> good_boards;
};

// The pin's score as the operator sees it, in whole percent; absent when it has none.
std::optional<int> percentage(const PinReport& pin);

struct BoardComparison {
    std::vector<PinReport> pins;  // in plan order
    QStringList shape_notes;
    QStringList notes;  // remarks on the comparison as a whole
    double threshold;   // a fraction: a score below it passes
    int passed = 0;
    int failed = 0;
    int not_comparable = 0;
    int passed_with_difference = 0;  // of the passed pins, those whose curves name a defect
};

// The curve of a test pin: its test measurement taken with the wanted settings, else its first
// test measurement, else its reference measurement (a plan written on the board under test).
const core::Measurement* measurement_to_test(const core::Pin& pin,
                                             const core::MeasurementSettings* wanted);

// A pin that passes although its explanation names a difference (a resistance 1.5 ×, a knee
// moved, an open that the score's noise floor hides): worth a technician's look. Not a pin
// that passed within the spread learnt on it.
bool passed_with_difference(const PinReport& pin);

// The pass threshold when none is given: the main window's default.
double default_threshold();

// The test pin's curve is its test measurement taken with the reference's settings, else its
// first test measurement, else its reference measurement (a plan written on the board under
// test). A failing pin whose test curve passes against another pin's reference of its element
// says so. The result points into both boards, which must outlive it. A comparison library that
// cannot be loaded is an OSError for the whole board; every other failure is a pin's.
BoardComparison compare_boards(const core::Board& reference, const core::Board& test,
                               double threshold);

// For two plans read from one file: when some pin's test curve is a reference measurement, that
// curve was compared with itself and a pass means nothing, which a note says.
void note_same_file(BoardComparison& comparison);

// The row's element and pin in each plan as people count, from 1: "3"; the test pin with its
// element where that is not the row's element number ("element 2, pin 5"); "" for none.
QString reference_pin_text(const PinReport& pin);
QString test_pin_text(const PinReport& pin);

// "element 1 (U1), pin 3", with the test pin where it is another ("pin 3 against test pin 4")
// or the only one ("test pin 4").
QString pin_title(const PinReport& pin);

// "100Hz 5V 2.5mA".
QString modes_name(const PinModes& modes);
QString verdict_name(Verdict verdict);
// "score" or "learnt spread".
QString rule_name(Rule rule);

}  // namespace tarvel::appcore::report
