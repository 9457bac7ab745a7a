// Verdicts and explanations a repair technician would sign, for faults made with the RAVO
// stand-ins' component models in several modes: each row is a known-good part against the same
// place on a board under test.

#include <gtest/gtest.h>

#include "appcore/modes.h"
#include "appcore/report/board_comparison.h"
#include "tests/appcore/report/report_fixtures.h"

namespace {

using tarvel::appcore::report::compare_boards;
using tarvel::appcore::report::DifferenceKind;
using tarvel::appcore::report::Verdict;
using tarvel::core::Board;
using tarvel::core::Element;
using tarvel::core::MeasurementSettings;
using tarvel::core::Pin;
using tarvel::platform::devicesim::Component;
using tarvel::platform::devicesim::ComponentKind;
namespace fx = tarvel::test;
namespace modes = tarvel::appcore;

// Every part below carries this noise, OPEN and SHORT included, so no expectation here rests on a
// perfectly clean curve. That is why several expected texts stop at a digit the noise cannot
// change.
constexpr double NOISE = 0.01;  // V, as the stand-ins' device tables give it

Component resistor(double ohms) {
    return {ComponentKind::RESISTOR, ohms, NOISE};
}
Component capacitor(double farads) {
    return {ComponentKind::CAPACITOR, farads, NOISE};
}
Component diode(double volts) {
    return {ComponentKind::DIODE, volts, NOISE};
}
// Differs from diode() only in the trailing flag, so comparing the two with equal volts isolates
// orientation: the same 0.7 V knee is expected near -0.69 V instead of +0.70 V.
Component reversed_diode(double volts) {
    return {ComponentKind::DIODE, volts, NOISE, 0.0, true};
}
// Works on its own copy of the part, so the same component can stand unbridged on the reference
// side and bridged on the test side of one row.
Component bridged(Component part, double ohms) {
    part.parallel = ohms;
    return part;
}
// The value is 0 for both OPEN and SHORT; only the kind tells them apart.
const Component OPEN{ComponentKind::OPEN, 0, NOISE};
const Component SHORT{ComponentKind::SHORT, 0, NOISE};

MeasurementSettings at(modes::Frequency f, modes::Voltage v, modes::Current c) {
    return modes::settings_from_modes(f, v, c);
}
// Functions, not constants: the mode tables are themselves built at start-up.
MeasurementSettings hz100_5v_2ma() {
    // The name shortens the current: the mode is 2.5 mA, as in the other functions ending in 2ma.
    return at(modes::Frequency::FREQUENCY_100HZ, modes::Voltage::VOLTAGE_5V,
              modes::Current::CURRENT_2_5MA);
}
MeasurementSettings hz10_5v_2ma() {
    return at(modes::Frequency::FREQUENCY_10HZ, modes::Voltage::VOLTAGE_5V,
              modes::Current::CURRENT_2_5MA);
}
MeasurementSettings khz1_5v_2ma() {
    return at(modes::Frequency::FREQUENCY_1KHZ, modes::Voltage::VOLTAGE_5V,
              modes::Current::CURRENT_2_5MA);
}
MeasurementSettings hz100_12v_25ma() {
    return at(modes::Frequency::FREQUENCY_100HZ, modes::Voltage::VOLTAGE_12V,
              modes::Current::CURRENT_25MA);
}
MeasurementSettings hz1_1v_25ma() {
    return at(modes::Frequency::FREQUENCY_1HZ, modes::Voltage::VOLTAGE_1_2V,
              modes::Current::CURRENT_25MA);
}
MeasurementSettings hz1_5v_250ua() {
    return at(modes::Frequency::FREQUENCY_1HZ, modes::Voltage::VOLTAGE_5V,
              modes::Current::CURRENT_250UA);
}
MeasurementSettings khz1_3v_250ua() {
    return at(modes::Frequency::FREQUENCY_1KHZ, modes::Voltage::VOLTAGE_3_3V,
              modes::Current::CURRENT_250UA);
}

// One element of pins 100 px apart, each measured on its part; the reference plan's curves are
// reference measurements, the test plan's test measurements, with other noise.
Board board(const std::vector<Component>& parts, const MeasurementSettings& settings,
            bool as_reference, const char* name = "U1") {
    std::vector<Pin> pins;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // The last argument varies the noise. The two sides start from different numbers, so even
        // identical parts give different curves and a SAME verdict has to hold in spite of noise.
        // Adding k also gives each pin its own: six parts use 11 to 16 as reference and 97 to 102
        // as test.
        const tarvel::core::IVCurve curve =
            fx::standin_curve(parts[k], settings, as_reference ? 11 + k : 97 + k);
        // The place depends on the index alone, never on the part: index 0 lies at x = 100, index
        // 2 at x = 300. Pins can therefore be paired by place between two boards, and swapping two
        // parts in the list leaves the pins where they were.
        pins.emplace_back(100.0 * (k + 1), 40.0, std::nullopt,
                          std::vector{tarvel::core::Measurement(
                              settings, curve, std::nullopt, std::nullopt,
                              as_reference ? std::optional(true) : std::nullopt)});
    }
    // There is always exactly one element, so callers that need several take elements[0] from
    // further boards and append it.
    return Board({Element(pins, std::string(name))});
}

// What one pin's comparison must yield. Verdict and kind are separate expectations, because a pin
// can pass and still have its difference named.
struct Row {
    Verdict verdict;
    DifferenceKind kind;
    const char* text;  // what the explanation starts with
};

void expect_rows(const tarvel::appcore::report::BoardComparison& comparison,
                 const std::vector<Row>& rows) {
    // Guards the indexing below. A fatal assertion in a helper leaves only the helper, so the
    // calling test carries on with its next statement.
    ASSERT_EQ(comparison.pins.size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k + 1));
        const auto& pin = comparison.pins[k];
        // Added to each failed expectation, so the log shows the actual wording and score. A pin
        // without a score prints -1.
        const std::string said =
            pin.explanation.toStdString() + " at " + std::to_string(pin.score.value_or(-1));
        EXPECT_EQ(pin.verdict, rows[k].verdict) << said;
        // A pin with no difference set counts as SAME here, which is why the rows for missing pins
        // can expect SAME beside NOT_COMPARABLE.
        EXPECT_EQ(pin.difference.value_or(DifferenceKind::SAME), rows[k].kind) << said;
        // Only the start is compared, which leaves the later digits and wording free. The expected
        // text is decoded as UTF-8 because some rows contain characters such as Ω.
        EXPECT_TRUE(pin.explanation.startsWith(QString::fromUtf8(rows[k].text))) << said;
        // Holds for the whole text, not just its start: a failed pin must not also say that
        // nothing differs.
        if (pin.verdict == Verdict::FAILED) {
            EXPECT_FALSE(pin.explanation.contains("no difference")) << said;
        }
    }
}

TEST(PhysicalCases, EachPartChangeIsExplainedAsTheTechnicianWouldSayIt) {
    constexpr Verdict PASS = Verdict::PASSED;
    constexpr Verdict FAIL = Verdict::FAILED;
    // One part against another under the same settings on both sides, so the part and the noise
    // are all that differ between the two curves.
    struct Case {
        const char* name;
        MeasurementSettings settings;
        Component reference;
        Component test;
        Row row;
    };
    // The resistance and capacitance figures are ratios of test to reference, not values: 220 nF
    // against 100 nF reads 2.2, and 220 Ω against 1 kΩ reads 0.22. A parallel resistance is given
    // as a value instead, such as 9.99 kΩ for a 10 kΩ bridge. Knee shifts are test minus
    // reference, so 0.7 V to 1.1 V reads about +0.39. The verdict depends on the mode as well as
    // on the change: 1 µF to 2.2 µF fails at 100 Hz but passes at 10 Hz and 1 kHz, with the same
    // kind named each time.
    const Case cases[] = {
        {"resistance up",
         hz100_5v_2ma(),
         resistor(1000),
         resistor(4700),
         {FAIL, DifferenceKind::RESISTANCE_HIGHER, "resistance 4.7"}},
        {"resistance down",
         hz100_12v_25ma(),
         resistor(1000),
         resistor(220),
         {FAIL, DifferenceKind::RESISTANCE_LOWER, "resistance 0.22"}},
        {"resistance 1.5 × passes, named",
         hz100_5v_2ma(),
         resistor(1000),
         resistor(1500),
         {PASS, DifferenceKind::RESISTANCE_HIGHER, "resistance 1.5"}},
        // The reactance of 1 µF is 15.9 kΩ at 10 Hz, 1.59 kΩ at 100 Hz and 159 Ω at 1 kHz,
        // against the probe's 4.75 kΩ: the loop grows with the capacitance at 10 Hz and shrinks
        // with it at 1 kHz, and the capacitance must read right at all three.
        {"capacitance up at 10 Hz",
         hz10_5v_2ma(),
         capacitor(1e-6),
         capacitor(2.2e-6),
         {PASS, DifferenceKind::CAPACITANCE_HIGHER, "capacitance 2.2"}},
        {"capacitance down at 10 Hz",
         hz10_5v_2ma(),
         capacitor(1e-6),
         capacitor(0.47e-6),
         {PASS, DifferenceKind::CAPACITANCE_LOWER, "capacitance 0.47"}},
        {"capacitance up at 100 Hz",
         hz100_5v_2ma(),
         capacitor(1e-6),
         capacitor(2.2e-6),
         {FAIL, DifferenceKind::CAPACITANCE_HIGHER, "capacitance 2.2"}},
        {"capacitance down at 100 Hz",
         hz100_5v_2ma(),
         capacitor(1e-6),
         capacitor(0.47e-6),
         {FAIL, DifferenceKind::CAPACITANCE_LOWER, "capacitance 0.4"}},
        {"capacitance up at 1 kHz",
         khz1_5v_2ma(),
         capacitor(1e-6),
         capacitor(2.2e-6),
         {PASS, DifferenceKind::CAPACITANCE_HIGHER, "capacitance 2.2"}},
        {"capacitance down at 1 kHz",
         khz1_5v_2ma(),
         capacitor(1e-6),
         capacitor(0.47e-6),
         {PASS, DifferenceKind::CAPACITANCE_LOWER, "capacitance 0.47"}},
        {"100 nF up at 100 Hz",
         hz100_5v_2ma(),
         capacitor(100e-9),
         capacitor(220e-9),
         {PASS, DifferenceKind::CAPACITANCE_HIGHER, "capacitance 2.2"}},
        {"knee up passes, named",
         hz100_5v_2ma(),
         diode(0.7),
         diode(1.1),
         {PASS, DifferenceKind::KNEE_SHIFT, "knee shifted +0.39"}},
        {"knee down",
         khz1_3v_250ua(),
         diode(0.7),
         diode(0.3),
         {PASS, DifferenceKind::KNEE_SHIFT, "knee shifted -0.40"}},
        // 0.3 V lower under a 1.2 V probe also lets 1.6 × the current through beyond the knee.
        {"knee down near the probe's amplitude",
         hz1_1v_25ma(),
         diode(0.7),
         diode(0.4),
         {PASS, DifferenceKind::KNEE_SHIFT, "knee shifted -0.3"}},
        {"reversed junction",
         hz100_5v_2ma(),
         diode(0.7),
         reversed_diode(0.7),
         {FAIL, DifferenceKind::REVERSED,
          "diode reversed: conducts from -0.69 V, reference from +0.70 V"}},
        {"open", hz100_12v_25ma(), resistor(220), OPEN, {FAIL, DifferenceKind::OPEN, "open: "}},
        {"100 kΩ gone open passes, named",
         hz100_5v_2ma(),
         resistor(100e3),
         OPEN,
         {PASS, DifferenceKind::OPEN, "open: "}},
        {"short", hz100_5v_2ma(), resistor(1000), SHORT, {FAIL, DifferenceKind::SHORT, "short: "}},
        {"open removed",
         hz100_5v_2ma(),
         OPEN,
         resistor(1000),
         {FAIL, DifferenceKind::OPEN_REMOVED, "open removed: "}},
        {"short removed",
         hz100_5v_2ma(),
         SHORT,
         resistor(1000),
         {FAIL, DifferenceKind::SHORT_REMOVED, "short removed: "}},
        {"a resistor across a capacitor",
         hz100_5v_2ma(),
         capacitor(1e-6),
         bridged(capacitor(1e-6), 2200),
         {FAIL, DifferenceKind::PARALLEL_RESISTANCE, "resistance in parallel: 2.2"}},
        {"a resistor across a diode",
         hz100_5v_2ma(),
         diode(0.7),
         bridged(diode(0.7), 10e3),
         {FAIL, DifferenceKind::PARALLEL_RESISTANCE, "resistance in parallel: 9.99 kΩ"}},
        // 1 µF at 1 Hz carries 7.5 µA under the 25 mA range's 21 µA of noise: no figure.
        {"a capacitor whose current is noise",
         hz1_1v_25ma(),
         capacitor(1e-6),
         capacitor(1e-6),
         {PASS, DifferenceKind::SAME, "no difference found"}},
        // 470 Ω against the 47.5 kΩ range: 50 mV under 10 mV of noise, still a resistance.
        {"a near-short resistor in noise",
         hz1_5v_250ua(),
         resistor(1000),
         resistor(470),
         {PASS, DifferenceKind::RESISTANCE_LOWER, "resistance 0.4"}},
        {"the same diode",
         khz1_3v_250ua(),
         diode(0.7),
         diode(0.7),
         {PASS, DifferenceKind::SAME, "no difference found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each side is a board with one pin. Both take the default name U1 and the place x = 100,
        // so the two pins are paired and exactly one row comes back.
        expect_rows(compare_boards(board({c.reference}, c.settings, true),
                                   board({c.test}, c.settings, false), 0.15),
                    {c.row});
    }
}

TEST(PhysicalCases, SwappedAndMissingPinsNameTheirOwnPins) {
    constexpr Verdict PASS = Verdict::PASSED;
    constexpr Verdict FAIL = Verdict::FAILED;
    constexpr Verdict NONE = Verdict::NOT_COMPARABLE;
    // Pins 1 and 3 are deliberately alike at 220 Ω, so a pin's curve can fit more than one
    // reference. The remaining parts differ clearly from one another, so a pairing shifted by one
    // place would show as a wrong row.
    const std::vector<Component> parts = {resistor(220),  resistor(1000), resistor(220),
                                          resistor(4700), diode(0.7),     capacitor(1e-6)};
    const Board reference = board(parts, hz100_5v_2ma(), true);

    Board missing = board(parts, hz100_5v_2ma(), false);
    // The pin is erased after the full board is built, so the later pins keep their places at x =
    // 400, 500 and 600. Leaving the part out of the list instead would move them all up by one
    // place.
    missing.elements[0].pins.erase(missing.elements[0].pins.begin() + 2);
    const Row same{PASS, DifferenceKind::SAME, "no difference found"};
    // Six rows are expected although the test board has five pins: the missing pin keeps its row
    // in reference order, and pins 4 to 6 still meet their own references.
    expect_rows(compare_boards(reference, missing, 0.15),
                {same,
                 same,
                 {NONE, DifferenceKind::SAME, "pin missing from the test plan"},
                 same,
                 same,
                 same});

    std::vector<Component> swapped = parts;
    // Indexes 1 and 3 are pins 2 and 4, so the 1 kΩ and 4.7 kΩ parts change places.
    std::swap(swapped[1], swapped[3]);
    // Both swapped pins are named by the reference they fit, with the plain difference in
    // brackets: 4700 / 1000 measures as 4.68, and 1000 / 4700 is about 0.21. Pins 1 and 3 fit each
    // other's reference too, yet must stay SAME, because a pin that agrees with its own reference
    // is not reported as matching another.
    expect_rows(compare_boards(reference, board(swapped, hz100_5v_2ma(), false), 0.15),
                {same,
                 {FAIL, DifferenceKind::MATCHES_OTHER_PIN,
                  "matches the reference of pin 4 (against its own: resistance 4.68"},
                 same,
                 {FAIL, DifferenceKind::MATCHES_OTHER_PIN,
                  "matches the reference of pin 2 (against its own: resistance 0.2"},
                 same,
                 same});
}

TEST(PhysicalCases, AnElementMissingInTheMiddleShiftsNoOther) {
    Board reference = board({resistor(220)}, hz100_5v_2ma(), true, "R1");
    Board test = board({resistor(220)}, hz100_5v_2ma(), false, "R1");
    for (const auto& [name, part] :
         {std::pair{"D1", diode(0.7)}, std::pair{"C1", capacitor(1e-6)}}) {
        // Each call to board() starts again at x = 100, so the pins of R1, D1 and C1 all share one
        // place. Only the element names can tell them apart.
        reference.elements.push_back(board({part}, hz100_5v_2ma(), true, name).elements[0]);
    }
    // C1 becomes the second element here but is the third in the reference. Pairing elements by
    // position would compare this capacitor with the diode D1.
    test.elements.push_back(board({capacitor(1e-6)}, hz100_5v_2ma(), false, "C1").elements[0]);
    const auto comparison = compare_boards(reference, test, 0.15);
    const Row same{Verdict::PASSED, DifferenceKind::SAME, "no difference found"};
    // D1 keeps its row in the middle, and the row after it is C1 against C1.
    expect_rows(comparison,
                {same, {Verdict::NOT_COMPARABLE, DifferenceKind::SAME, "pin missing"}, same});
    // The label counts from 1 and gives the position in the reference plan, as the element has
    // none in the test plan.
    EXPECT_EQ(comparison.pins[1].element_label, "element 2 (D1)");
    // Looks for this one note only, so others, such as one about the differing number of elements,
    // may stand beside it.
    EXPECT_TRUE(comparison.shape_notes.contains(
        "element 2 (D1) of the reference plan is missing from the test plan"));
}

}  // namespace
