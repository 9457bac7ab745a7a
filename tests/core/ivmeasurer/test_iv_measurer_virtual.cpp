/*
 * Tests the simulated measurer from its curve model up to the device interface. A trigger computes
 * a raw curve for the configured component, the curve counts as ready after two probe periods on a
 * clock that the test moves by hand, and reading it resamples and smooths it to 100 points. Closed
 * and frozen states change which of these steps are allowed. The failing variant adds a failure
 * chance and a failed state that lasts until a reconnect succeeds. Noise comes from a shared
 * random source, so tests comparing exact curves either switch it off or seed it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "core/ivmeasurer/iv_measurer_virtual.h"
#include "core/ivmeasurer/iv_measurer_virtual_bad.h"
#include "core/ivmeasurer/virtual_curve_model.h"
#include "core/random_source.h"
#include "tests/support/error_text.h"
#include "tests/support/manual_clock.h"

namespace tarvel::core {
namespace {

using test::error_text;

// The largest magnitude of either sign; 0 for an empty array.
double peak(const std::vector<double>& values) {
    double result = 0;
    for (double v : values) {
        result = std::max(result, std::abs(v));
    }
    return result;
}

TEST(VirtualCurveModel, ResistorDividerAmplitudes) {
    struct Case {
        double nominal;
        double voltage_amplitude;
    };
    // The component forms a divider with the 4750 ohm internal resistance at 5 V: 5 * 100 / 4850 =
    // 0.1031 V and 5 * 1000 / 5750 = 0.8696 V.
    for (const Case c : {Case{100, 0.1031}, Case{1000, 0.8696}}) {
        SCOPED_TRACE(c.nominal);
        VirtualComponent resistor;
        resistor.nominal = c.nominal;
        resistor.noise_factor = 0;
        const IVCurve raw = compute_virtual_curve(resistor, IVMeasurerVirtual::default_settings());
        ASSERT_EQ(raw.voltages.size(), 100u);
        // Four-digit amplitudes; the peak sample falls just short of the crest.
        EXPECT_NEAR(peak(raw.voltages), c.voltage_amplitude, 3e-4 * c.voltage_amplitude);
        for (std::size_t k = 0; k < raw.voltages.size(); ++k) {
            // Without noise, Ohm's law holds sample by sample and not just for the peaks.
            EXPECT_DOUBLE_EQ(raw.currents[k], raw.voltages[k] / c.nominal);
        }
        // First and last sample are the same phase, so 100 samples make 99 steps over one full
        // period.
        EXPECT_NEAR(raw.voltages.front(), raw.voltages.back(), 1e-12);
    }
    // With the default nominal of 100 ohm the current peaks at 5 / 4850 = 1.031 mA.
    VirtualComponent resistor;
    resistor.noise_factor = 0;
    const IVCurve raw = compute_virtual_curve(resistor, IVMeasurerVirtual::default_settings());
    EXPECT_NEAR(peak(raw.currents), 1.031e-3, 1e-6);
}

TEST(VirtualCurveModel, CapacitorFollowsItsImpedance) {
    VirtualComponent capacitor;
    capacitor.model = "capacitor";
    capacitor.nominal = 1e-6;
    capacitor.noise_factor = 0;
    // 100000 samples per second at 100 Hz give 1000 samples for the period.
    const MeasurementSettings settings(100000, 4750, 5, 100);
    const IVCurve raw = compute_virtual_curve(capacitor, settings);
    ASSERT_EQ(raw.voltages.size(), 1000u);
    // The reactance is about 1592 ohm. It adds to the resistance at a right angle, so the
    // impedance is about 5010 ohm, not the plain sum of 6342. The peaks are then about 1.59 V and
    // 1.00 mA.
    const double reactance = 1 / (2 * M_PI * 100 * 1e-6);
    const double impedance = std::hypot(reactance, 4750.0);
    EXPECT_NEAR(peak(raw.voltages), 5 * reactance / impedance, 1e-5);
    EXPECT_NEAR(peak(raw.currents), 5 / impedance, 1e-8);
    // A quarter period between the current's and the voltage's crests.
    const auto crest = [](const std::vector<double>& values) {
        return std::max_element(values.begin(), values.end()) - values.begin();
    };
    // 1000 samples make 999 steps, and adding 999 before the remainder keeps the shift from being
    // negative. A quarter period is about 250 steps; 749 is the same distance in the other
    // direction. Two steps are allowed for the coarse position of a crest.
    const long shift = (crest(raw.voltages) - crest(raw.currents) + 999) % 999;
    EXPECT_TRUE(std::abs(shift - 250) <= 2 || std::abs(shift - 749) <= 2) << shift;
}

TEST(VirtualCurveModel, NoiseIsBoundedAndRepeatableWithASeed) {
    VirtualComponent quiet;
    quiet.noise_factor = 0;
    VirtualComponent noisy;
    noisy.noise_factor = 0.05;
    const MeasurementSettings settings = IVMeasurerVirtual::default_settings();
    const IVCurve clean = compute_virtual_curve(quiet, settings);
    // Seeding again restarts the sequence, so the second curve repeats the first. The third is
    // computed without seeding, goes on in the sequence and must differ.
    seed_random_source(7);
    const IVCurve first = compute_virtual_curve(noisy, settings);
    seed_random_source(7);
    EXPECT_EQ(compute_virtual_curve(noisy, settings), first);
    EXPECT_NE(compute_virtual_curve(noisy, settings), first);
    double largest_voltage_noise = 0;
    for (std::size_t k = 0; k < clean.voltages.size(); ++k) {
        const double dv = std::abs(first.voltages[k] - clean.voltages[k]);
        largest_voltage_noise = std::max(largest_voltage_noise, dv);
        // The noise scales with the 5 V source, not with the component's own 0.103 V, so it may
        // reach 0.25 V and exceed the signal.
        EXPECT_LT(dv, 5 * 0.05);
        EXPECT_LT(std::abs(first.currents[k] - clean.currents[k]), 5.0 / 4850 * 0.05);
    }
    // Guards against a model that passes the bounds above by adding hardly any noise.
    EXPECT_GT(largest_voltage_noise, 0.1);
}

TEST(VirtualCurveModel, BadModelsAndSettings) {
    VirtualComponent inductor;
    inductor.model = "inductor";
    EXPECT_THROW(compute_virtual_curve(inductor, IVMeasurerVirtual::default_settings()),
                 NotImplementedError);
    const VirtualComponent resistor;
    // A probe frequency of 0 has no period to sample.
    EXPECT_THROW(compute_virtual_curve(resistor, MeasurementSettings(10000, 4750, 5, 0)),
                 ValueError);
    // Fewer than 2 samples per period.
    EXPECT_THROW(compute_virtual_curve(resistor, MeasurementSettings(100, 4750, 5, 100)),
                 ValueError);
}

class VirtualMeasurerTest : public testing::Test {
  protected:
    // Shared with the measurer, so moving the time here moves it there too.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
};

TEST_F(VirtualMeasurerTest, OpensWithDefaultsAndIdentity) {
    // The third argument defers opening; false opens the device in the constructor.
    IVMeasurerVirtual measurer("virtual", "ref", false, clock);
    EXPECT_EQ(measurer.url(), "virtual");
    EXPECT_EQ(measurer.name(), "ref");
    EXPECT_EQ(measurer.get_settings(), MeasurementSettings(10000, 4750, 5, 100));
    EXPECT_EQ(measurer.calibrate(), 0);
    EXPECT_EQ(measurer.get_identity_information(),
              (IVMeasurerIdentityInformation{"Ostrel",
                                             "Tarvel virtual device",
                                             "Virtual IV Measurer",
                                             {0, 0, 0},
                                             {0, 0, 0},
                                             "Virtual",
                                             0}));
    EXPECT_EQ(measurer.get_all_settings(), Json::object());
    EXPECT_EQ(measurer.model(), "resistor");
    EXPECT_EQ(measurer.nominal(), 100);
    EXPECT_EQ(measurer.noise_factor(), 0.05);
    EXPECT_EQ(measurer.phase(), 0);
}

TEST_F(VirtualMeasurerTest, ReadyAfterTwoProbePeriods) {
    IVMeasurerVirtual measurer({}, {}, false, clock);
    for (const int frequency : {1, 10, 100, 100000}) {
        SCOPED_TRACE(frequency);
        // The sampling rate follows the frequency to keep 100 samples per period. The wait then
        // ranges from 2 s at 1 Hz to 20 microseconds at 100 kHz.
        measurer.set_settings(MeasurementSettings(100.0 * frequency, 4750, 5, frequency));
        const double period = 1.0 / frequency;
        measurer.trigger_measurement();
        EXPECT_EQ(error_text<RuntimeError>([&] { measurer.get_last_iv_curve(); }),
                  "Measurement is not ready");
        // Stops just short of two periods and then goes just past them, to 2.01, so rounding at
        // exactly 2 cannot decide the result.
        clock->time += 1.99 * period;
        EXPECT_FALSE(measurer.measurement_is_ready());
        clock->time += 0.02 * period;
        EXPECT_TRUE(measurer.measurement_is_ready());
        EXPECT_EQ(measurer.get_last_iv_curve().voltages.size(), 100u);
        // Reading does not change the state.
        EXPECT_TRUE(measurer.measurement_is_ready());
        EXPECT_EQ(measurer.get_last_iv_curve().currents.size(), 100u);
    }
}

TEST_F(VirtualMeasurerTest, DeliversProcessedCurves) {
    IVMeasurerVirtual measurer({}, {}, false, clock);
    measurer.set_noise_factor(0);
    const IVCurve curve = measurer.measure_iv_curve();
    ASSERT_EQ(curve.voltages.size(), 100u);
    // Smoothing over 5 of 100 samples keeps the amplitude within 1 %.
    EXPECT_NEAR(peak(curve.voltages), 0.1031, 0.001);
    // The measurer is still ready, so this call reads again. An equal curve shows that processing
    // leaves the stored raw curve unchanged.
    EXPECT_EQ(measurer.get_last_cached_iv_curve(), curve);
    // The wait went through the manual clock, not through real time.
    EXPECT_FALSE(clock->sleeps.empty());

    // Just 20 raw samples per period, which resampling still brings up to 100.
    measurer.set_settings(MeasurementSettings(2000000, 4750, 5, 100000));
    EXPECT_EQ(measurer.measure_iv_curve().voltages.size(), 100u);
}

TEST_F(VirtualMeasurerTest, CurveBeforeFirstTriggerFailsInInterpolation) {
    IVMeasurerVirtual measurer({}, {}, false, clock);
    // With no measurement pending, the device counts as ready, but there is no raw curve long
    // enough to resample. The cached getter takes the same path because the measurer is ready.
    EXPECT_TRUE(measurer.measurement_is_ready());
    EXPECT_THROW(measurer.get_last_iv_curve(), ValueError);
    EXPECT_THROW(measurer.get_last_cached_iv_curve(), ValueError);
}

TEST_F(VirtualMeasurerTest, ClosedDeviceRefusesEverythingButOpening) {
    IVMeasurerVirtual measurer({}, {}, true, clock);
    const std::vector<std::function<void()>> calls{
        [&] { measurer.trigger_measurement(); },
        [&] { measurer.measurement_is_ready(); },
        [&] { measurer.get_last_iv_curve(); },
        [&] { measurer.get_settings(); },
        [&] { measurer.set_settings(IVMeasurerVirtual::default_settings()); },
        [&] { measurer.calibrate(); },
        [&] { measurer.get_identity_information(); },
    };
    // The second round shows that closing an opened device brings back the same refusals as never
    // having opened it.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(error_text<RuntimeError>(calls[i]), "Device is not opened") << i;
        }
        measurer.open_device();
        // Differs from the defaults, so the check after reconnect() can tell that opening resets
        // the settings.
        measurer.set_settings(MeasurementSettings(5000, 47, 1.2, 10));
        measurer.close_device();
    }
    EXPECT_TRUE(measurer.reconnect());
    EXPECT_EQ(measurer.get_settings(), IVMeasurerVirtual::default_settings());
    measurer.trigger_measurement();
}

TEST_F(VirtualMeasurerTest, FrozenKeepsTheOldCurve) {
    IVMeasurerVirtual measurer({}, {}, false, clock);
    measurer.set_noise_factor(0);
    const IVCurve before = measurer.measure_iv_curve();
    measurer.freeze();
    // Would raise the voltage peak from about 0.10 V to 0.87 V, so a measurement made in spite of
    // the freeze would be noticed.
    measurer.set_nominal(1000);
    // Accepted while frozen but without effect: after unfreezing, the last curve is still that of
    // the 100 ohm component.
    measurer.trigger_measurement();
    clock->time += 10;
    EXPECT_FALSE(measurer.measurement_is_ready());
    EXPECT_EQ(measurer.measure_iv_curve(), before);
    measurer.unfreeze();
    EXPECT_TRUE(measurer.measurement_is_ready());
    EXPECT_EQ(measurer.get_last_iv_curve(), before);
    EXPECT_NE(measurer.measure_iv_curve(), before);
}

TEST_F(VirtualMeasurerTest, UnknownModelFailsAtTrigger) {
    IVMeasurerVirtual measurer({}, {}, false, clock);
    // The setter accepts any name; the model is looked up when a trigger computes the curve.
    measurer.set_model("diode");
    EXPECT_THROW(measurer.trigger_measurement(), NotImplementedError);
}

TEST_F(VirtualMeasurerTest, ComponentAsNamedProperties) {
    IVMeasurerVirtual measurer({}, {}, false, clock);
    // Integers are accepted for numeric properties. The unknown name "colour" below is ignored,
    // while a number for the model is a type error.
    measurer.set_value_to_parameter("nominal", 1000);
    measurer.set_value_to_parameter("model", "capacitor");
    measurer.set_value_to_parameter("noise_factor", 0.0);
    measurer.set_value_to_parameter("phase", 1.5);
    measurer.set_value_to_parameter("colour", "red");
    EXPECT_EQ(measurer.nominal(), 1000);
    EXPECT_EQ(measurer.model(), "capacitor");
    EXPECT_EQ(measurer.noise_factor(), 0.0);
    EXPECT_EQ(measurer.phase(), 1.5);
    EXPECT_EQ(measurer.get_current_value_of_parameter("model"),
              ParameterValue(std::string("capacitor")));
    EXPECT_EQ(measurer.get_current_value_of_parameter("nominal"), ParameterValue(1000.0));
    EXPECT_FALSE(measurer.get_current_value_of_parameter("colour").has_value());
    EXPECT_THROW(measurer.set_value_to_parameter("model", 2.0), TypeError);
}

TEST_F(VirtualMeasurerTest, BadMeasurerThatNeverFailsBehavesLikeThePlainOne) {
    // The fourth argument is the failure chance; at 0 no call fails.
    IVMeasurerVirtualBad bad({}, {}, false, 0.0, clock);
    IVMeasurerVirtual plain({}, {}, false, clock);
    bad.set_noise_factor(0);
    plain.set_noise_factor(0);
    EXPECT_EQ(bad.get_identity_information(), plain.get_identity_information());
    EXPECT_EQ(bad.get_settings(), plain.get_settings());
    // The one difference from the plain measurer checked here: calibration gives no result code
    // instead of 0.
    EXPECT_FALSE(bad.calibrate().has_value());
    // Equal curves can be expected because both have their noise switched off.
    EXPECT_EQ(bad.measure_iv_curve(), plain.measure_iv_curve());
    EXPECT_TRUE(bad.reconnect());
    EXPECT_FALSE(bad.is_failed());
}

TEST_F(VirtualMeasurerTest, BadMeasurerFailsUntilReconnected) {
    // With a chance of 1 the opening inside the constructor fails, so no object comes into being.
    // The next measurer defers opening to get past this.
    EXPECT_THROW(IVMeasurerVirtualBad({}, {}, false, 1.0, clock), RuntimeError);

    IVMeasurerVirtualBad bad({}, {}, true, 1.0, clock);
    EXPECT_EQ(error_text<RuntimeError>([&] { bad.open_device(); }), "");
    // reconnect() reports a failed opening by returning false, where open_device() throws.
    EXPECT_FALSE(bad.reconnect());
    EXPECT_TRUE(bad.is_failed());

    // The failed state sticks even when failing has become impossible.
    bad.set_value_to_parameter("fail_chance", 0.0);
    // The chance can be changed while failed, as it is a parameter of the object and not a device
    // operation.
    EXPECT_EQ(bad.fail_chance(), 0.0);
    const std::vector<std::function<void()>> calls{
        [&] { bad.trigger_measurement(); },
        [&] { bad.measurement_is_ready(); },
        [&] { bad.get_last_iv_curve(); },
        [&] { bad.get_settings(); },
        [&] { bad.set_settings(IVMeasurerVirtual::default_settings()); },
        [&] { bad.calibrate(); },
        [&] { bad.get_identity_information(); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_THROW(calls[i](), RuntimeError) << i;
    }
    // The chance is now 0, so reopening succeeds and clears the failed state; the measurement
    // after it runs normally.
    EXPECT_TRUE(bad.reconnect());
    EXPECT_EQ(bad.measure_iv_curve().voltages.size(), 100u);
}

}  // namespace
}  // namespace tarvel::core
