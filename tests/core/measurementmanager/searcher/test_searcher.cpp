// The settings searcher on the simulated measurer: its judgement of curves, its moves along the
// option lists, the voltage limit, and the measurer's settings put back afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/errors.h"
#include "core/ivmeasurer/iv_measurer_virtual.h"
#include "core/measurementmanager/searcher.h"
#include "core/product/tarvel_product.h"
#include "tests/support/manual_clock.h"

namespace tarvel::core {
namespace {

constexpr double PI = 3.14159265358979323846;

// The operator's modes: 1 Hz ... 100 kHz, 475 / 4750 / 47500 ohms, 1.2 / 3.3 / 5 / 12 V.
std::map<Parameter, MeasurementParameter> mode_parameters() {
    return TarvelProduct().get_parameters();
}

// v cos t against i cos t (a line) plus q sin t (opening it into an ellipse).
IVCurve loop(double v, double i, double q, int points = 100) {
    std::vector<double> voltages;
    std::vector<double> currents;
    for (int k = 0; k < points; ++k) {
        const double t = 2 * PI * k / points;
        voltages.push_back(v * std::cos(t));
        currents.push_back(i * std::cos(t) + q * std::sin(t));
    }
    return IVCurve(currents, voltages);
}

// The ellipse at voltage v whose fill ratio, for maximal current i, is `ratio`: the loop area
// of 100 sampled points is 50 sin(2 pi / 100) v q.
IVCurve ellipse_of_ratio(double v, double i, double ratio) {
    return loop(v, 0, ratio * 4 * i / (50 * std::sin(2 * PI / 100)));
}

double fill_ratio(const IVCurve& curve, const MeasurementSettings& settings) {
    const double current = settings.max_voltage / settings.internal_resistance;
    return std::fabs(Searcher::loop_area(curve)) / (4 * settings.max_voltage * current);
}

struct VirtualFixture {
    explicit VirtualFixture(const std::string& model, double nominal) {
        measurer.set_model(model);
        measurer.set_nominal(nominal);
        measurer.set_noise_factor(0.0);
    }
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    IVMeasurerVirtual measurer{"", "", false, clock};
};

TEST(Searcher, StartsAtTheHighestVoltageWithinTheLimit) {
    VirtualFixture fixture("resistor", 1000);
    EXPECT_EQ(Searcher(fixture.measurer, mode_parameters()).start_voltage_index(), 3);
    EXPECT_EQ(Searcher(fixture.measurer, mode_parameters(), 4).start_voltage_index(), 1);
    Searcher none(fixture.measurer, mode_parameters(), 1);
    EXPECT_FALSE(none.start_voltage_index());
    const MeasurementSettings own = fixture.measurer.get_settings();
    EXPECT_EQ(none.search_optimal_settings(), own);
    EXPECT_TRUE(none.fill_ratios().empty());  // nothing was measured
}

TEST(Searcher, RefusesVoltageOptionsOutOfOrder) {
    // Read as they were, 12, 5, 3.3, 1.2 V with a limit of 4 V found no voltage to start at.
    VirtualFixture fixture("resistor", 1000);
    std::map<Parameter, MeasurementParameter> parameters = mode_parameters();
    std::vector<MeasurementParameterOption>& voltages = parameters.at(Parameter::voltage).options;
    std::reverse(voltages.begin(), voltages.end());
    try {
        Searcher(fixture.measurer, parameters, 4);
        ADD_FAILURE() << "accepted";
    } catch (const ValueError& e) {
        EXPECT_NE(e.message().find("ascending order, not [12.0, 5.0, 3.3, 1.2] V"),
                  std::string::npos)
            << e.message();
    }
    voltages.push_back(voltages.front());  // twice the same voltage is no order either
    std::reverse(voltages.begin(), voltages.end() - 1);
    EXPECT_THROW(Searcher(fixture.measurer, parameters), ValueError);
}

TEST(Searcher, FrequencyMovesByTheFillRatio) {
    VirtualFixture fixture("resistor", 1000);
    Searcher searcher(fixture.measurer, mode_parameters());
    // 5 V, 4750 ohms: I = 1.05 mA. A first ratio of 0.002 moves two options down.
    const MeasurementSettings settings = searcher.create_settings({4, 1, 2});
    const double i = settings.max_voltage / settings.internal_resistance;
    EXPECT_EQ(searcher.next_indices(ellipse_of_ratio(5, i, 0.002)).frequency, 2);
    EXPECT_NEAR(searcher.fill_ratios().back(), 0.002, 1e-9);
    // 1.3 times the ratio before: one down.
    searcher.create_settings({4, 1, 2});
    EXPECT_EQ(searcher.next_indices(ellipse_of_ratio(5, i, 0.0026)).frequency, 3);
    // Smaller than the one before: two up, unless that passes the last option.
    searcher.create_settings({3, 1, 2});
    EXPECT_EQ(searcher.next_indices(ellipse_of_ratio(5, i, 0.002)).frequency, 5);
    searcher.create_settings({4, 1, 2});
    EXPECT_EQ(searcher.next_indices(ellipse_of_ratio(5, i, 0.001)).frequency, 4);
    // Between 1 and 1.2 times: unchanged.
    searcher.create_settings({4, 1, 2});
    EXPECT_EQ(searcher.next_indices(ellipse_of_ratio(5, i, 0.0011)).frequency, 4);

    searcher.maximize_square = false;
    searcher.create_settings({4, 1, 2});
    EXPECT_EQ(searcher.next_indices(ellipse_of_ratio(5, i, 0.004)).frequency, 3);
    searcher.create_settings({4, 1, 2});
    EXPECT_EQ(searcher.next_indices(ellipse_of_ratio(5, i, 0.3)).frequency, 4);
}

TEST(Searcher, ResistanceAndVoltageFollowTheCurveSize) {
    VirtualFixture fixture("resistor", 1000);
    Searcher searcher(fixture.measurer, mode_parameters());
    struct Case {
        double v_scale, i_scale;  // of the set voltage and the maximal current
        int resistance, voltage;
    };
    // 12 V, 4750 ohms; the mean |x| of a cosine at four points is half its amplitude.
    const Case cases[] = {
        {1.0, 0.2, 2, 3},    // small current: next resistance; 12 V measured: unchanged
        {0.2, 1.0, 0, 1},    // small voltage: previous resistance; 2.4 V measured: 3.3 V
        {1.0, 1.0, 1, 3},    // both large: unchanged
        {0.075, 0.2, 2, 0},  // 0.9 V at most: 1.2 V
        {0.275, 1.0, 0, 2},  // exactly 3.3 V: 5 V
    };
    for (const Case& c : cases) {
        const MeasurementSettings settings = searcher.create_settings({4, 1, 3});
        const double i = settings.max_voltage / settings.internal_resistance;
        const Searcher::Indices next =
            searcher.next_indices(loop(12 * c.v_scale, i * c.i_scale, 0.0, 4));
        EXPECT_EQ(next.resistance, c.resistance) << c.v_scale << " " << c.i_scale;
        EXPECT_EQ(next.voltage, c.voltage) << c.v_scale << " " << c.i_scale;
    }
}

TEST(Searcher, ProposesAnOpenLoopForACapacitorAndRestoresTheSettings) {
    VirtualFixture fixture("capacitor", 1e-7);
    const MeasurementSettings own(100, 475, 1.2, 1);
    fixture.measurer.set_settings(own);
    Searcher searcher(fixture.measurer, mode_parameters(), 12, true);
    const MeasurementSettings proposed = searcher.search_optimal_settings();
    EXPECT_EQ(fixture.measurer.get_settings(), own);
    EXPECT_EQ(searcher.fill_ratios().size(), 2u);

    fixture.measurer.set_settings(proposed);
    const IVCurve curve = fixture.measurer.measure_iv_curve();
    EXPECT_GT(fill_ratio(curve, proposed), 0.1) << proposed.to_json().dump();
}

TEST(Searcher, ProposesAThinLineForAResistor) {
    VirtualFixture fixture("resistor", 4700);
    Searcher searcher(fixture.measurer, mode_parameters());
    const MeasurementSettings proposed = searcher.search_optimal_settings();
    for (double ratio : searcher.fill_ratios()) {
        EXPECT_LT(ratio, 0.01);
    }
    fixture.measurer.set_settings(proposed);
    EXPECT_LT(fill_ratio(fixture.measurer.measure_iv_curve(), proposed), 0.01);
    EXPECT_EQ(proposed.internal_resistance, 4750);  // neither too little current nor voltage
}

// Fails the measurement with the given number, counted from 1.
class FailingMeasurer : public IVMeasurerVirtual {
  public:
    explicit FailingMeasurer(int failing_trigger) : failing_trigger_(failing_trigger) {}
    void trigger_measurement() override {
        if (++triggers_ == failing_trigger_) {
            throw RuntimeError("Device lost");
        }
        IVMeasurerVirtual::trigger_measurement();
    }

  private:
    int failing_trigger_;
    int triggers_ = 0;
};

TEST(Searcher, AFailedMeasurementRestoresTheSettingsAndReachesTheCaller) {
    for (int failing : {1, 2}) {
        FailingMeasurer measurer(failing);
        const MeasurementSettings own = measurer.get_settings();
        Searcher searcher(measurer, mode_parameters());
        try {
            searcher.search_optimal_settings();
            ADD_FAILURE() << failing;
        } catch (const RuntimeError& e) {
            EXPECT_STREQ(e.what(), "Device lost");
        }
        EXPECT_EQ(measurer.get_settings(), own) << failing;
    }
}

TEST(Searcher, LogsItsOwnLines) {
    const std::string line = searcher_log_line("INFO", "Iteration #0");
    EXPECT_EQ(line.size(),
              std::string("[2024-03-01 14:05:09,042 INFO] [Searcher] Iteration #0").size());
    EXPECT_NE(line.find(" INFO] [Searcher] Iteration #0"), std::string::npos);
}

}  // namespace
}  // namespace tarvel::core
