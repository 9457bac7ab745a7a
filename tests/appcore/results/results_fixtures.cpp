/*
 * Builds a whole board test in memory without comparing any curves. Each pin's score, verdict and
 * explanation are set directly, depending on whether its position is in the failing set, and its
 * test curve is bent to match. Only the board's verdict is worked out, by board_verdict() from the
 * finished pins.
 */
#include "tests/appcore/results/results_fixtures.h"

#include <QUuid>

#include "tests/support/sine_curve.h"

namespace tarvel::test {

appcore::results::BoardTest synthetic_board_test(const SyntheticBoard& board) {
    using appcore::results::PinResult;
    const core::MeasurementSettings settings(10000, 475, 5.0, 100);
    appcore::results::BoardTest test;
    // New on each call, so two tests made from the same SyntheticBoard remain distinct records.
    test.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    test.plan_name = board.plan;
    test.plan_hash = QStringLiteral("hash of ") + board.plan;
    test.board = board.board;
    test.instrument = QStringLiteral("bench-1");
    test.started = board.started;
    test.ended = board.started.addSecs(60);
    test.threshold = 0.15;
    for (int i = 0; i < board.pins; ++i) {
        const bool fails = board.failing.count(i) != 0;
        core::IVCurve curve = sine_curve(board.curve_points);
        PinResult pin;
        // Pin 23, for example, becomes pin 3 of element 2, both from 0, and its element is named
        // "U3".
        const appcore::report::PinPlace place{static_cast<std::size_t>(i / 10),
                                              static_cast<std::size_t>(i % 10)};
        pin.reference_place = place;
        pin.test_place = place;
        pin.reference_element = place.element;
        pin.test_element = place.element;
        pin.paired_by = appcore::report::PairedBy::ORDER;
        pin.element_name = "U" + std::to_string(i / 10 + 1);
        // Only every third pin has a comment, so both present and absent ones occur.
        pin.comment =
            i % 3 == 0 ? std::optional<std::string>("pin " + std::to_string(i)) : std::nullopt;
        pin.x = 10.0 * i;
        pin.y = 5.0 + i;
        pin.modes = appcore::report::PinModes{appcore::Frequency::FREQUENCY_100HZ,
                                              appcore::Voltage::VOLTAGE_5V,
                                              appcore::Current::CURRENT_2_5MA};
        // On either side of the threshold of 0.15 set above.
        pin.score = fails ? 0.5 : 0.01;
        pin.verdict = fails ? appcore::report::Verdict::FAILED : appcore::report::Verdict::PASSED;
        pin.explanation = fails ? QStringLiteral("resistance 0.48 × reference")
                                : QStringLiteral("no difference found");
        // Must come before the loop below, which changes the currents in place; after it, both
        // measurements would hold the same curve.
        pin.reference = core::Measurement(settings, curve, std::nullopt, std::nullopt, true);
        for (double& current : curve.currents) {
            // Twice the current at the same voltage is half the resistance, close to the 0.48 in
            // the explanation. Passing pins differ by 1 %, so their two curves are not identical
            // either.
            current *= fails ? 2.0 : 1.01;
        }
        pin.test = core::Measurement(settings, curve);
        test.pins.push_back(std::move(pin));
    }
    test.verdict = appcore::results::board_verdict(test.pins);
    return test;
}

}  // namespace tarvel::test
