// The Orla measurer over a real XML-RPC connection on 127.0.0.1: the stand-in library talks to
// the device simulator program, or to a server that answers garbage or nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/errors.h"
#include "core/ivmeasurer/orla/iv_measurer_orla.h"
#include "core/ivmeasurer/orla/orla_library.h"
#include "tests/platform/orla/orla_test_servers.h"
#include "tests/support/manual_clock.h"

namespace tarvel::core {
namespace {

using test::BadTcpServer;
using test::OrlaSimulator;

// A request of the stand-in without an answer gives up after 3 s; a failing step ends then.
constexpr double FAULT_BOUND_SECONDS = 5.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Twice the loop area over the rectangle: 0 for a line, about 0.8 for a wide ellipse.
double fill_ratio(const IVCurve& curve) {
    double area = 0;
    const std::size_t n = curve.voltages.size();
    for (std::size_t i = 0; i < n; ++i) {
        area += (curve.voltages[(i + 1) % n] - curve.voltages[i]) * curve.currents[i];
    }
    const auto [vmin, vmax] = std::minmax_element(curve.voltages.begin(), curve.voltages.end());
    const auto [imin, imax] = std::minmax_element(curve.currents.begin(), curve.currents.end());
    return std::fabs(area) / ((*vmax - *vmin) * (*imax - *imin));
}

TEST(IVMeasurerOrlaNetwork, MeasuresTheSimulatedComponent) {
    OrlaSimulator simulator;
    IVMeasurerOrla measurer(simulator.url(), "ref");
    EXPECT_EQ(measurer.host(), "127.0.0.1");
    EXPECT_EQ(measurer.get_settings(), IVMeasurerOrla::default_settings());
    // Two periods at 100 Hz after 512 precharge points at 12254 Hz; polled as often as the
    // device makers poll it, also in a device-paced loop.
    const PollSchedule paced = measurer.poll_schedule(ReadinessPace(std::chrono::milliseconds(2)));
    EXPECT_DOUBLE_EQ(paced.first_poll_delay, 0.02 + 512.0 / 12254.0);
    EXPECT_DOUBLE_EQ(paced.poll_interval, 0.05);

    // The default debug model is a capacitor of 0.1 uF: an open loop.
    const IVCurve capacitor = measurer.measure_iv_curve();
    EXPECT_EQ(capacitor.voltages.size(), 122u);  // one period of 12254 Hz at 100 Hz
    EXPECT_GT(fill_ratio(capacitor), 0.3);

    measurer.set_model_type("resistor");
    measurer.set_model_nominal(1000);
    measurer.set_settings(MeasurementSettings(10000, 1000, 5, 100));
    EXPECT_EQ(measurer.get_settings(), MeasurementSettings(10000, 1000, 5, 100));
    EXPECT_EQ(measurer.extra_values().model_type, "resistor");
    const IVCurve resistor = measurer.measure_iv_curve();
    ASSERT_EQ(resistor.voltages.size(), 100u);
    EXPECT_LT(fill_ratio(resistor), 0.05);
    // 1 kOhm under 1 kOhm: half the amplitude, 2.5 mA at the peak.
    EXPECT_NEAR(*std::max_element(resistor.voltages.begin(), resistor.voltages.end()), 2.5, 0.1);
    EXPECT_NEAR(*std::max_element(resistor.currents.begin(), resistor.currents.end()), 0.0025,
                0.0001);
    EXPECT_EQ(measurer.get_last_cached_iv_curve(), resistor);
}

TEST(IVMeasurerOrlaNetwork, InterpolatesOnlyAboveTwentyKilohertz) {
    OrlaSimulator simulator;
    IVMeasurerOrla measurer(simulator.url());
    // 20 points in a period of 3 MHz: interpolated to 100.
    measurer.set_settings(MeasurementSettings(60000000, 1000, 5, 3000000));
    measurer.trigger_measurement();
    while (!measurer.measurement_is_ready()) {
    }
    EXPECT_EQ(measurer.get_last_iv_curve(true).voltages.size(), 20u);
    EXPECT_EQ(measurer.get_last_iv_curve().voltages.size(), 100u);
    // 50 points at 100 Hz stay 50, smoothed.
    measurer.set_settings(MeasurementSettings(5000, 1000, 5, 100));
    const IVCurve curve = measurer.measure_iv_curve();
    EXPECT_EQ(curve.voltages.size(), 50u);
    EXPECT_NE(curve, measurer.get_last_iv_curve(true));
    // 4 points in a period are a curve too: smoothed at 1 kHz; too few to interpolate at 3 MHz,
    // which is an error of the interpolation, not a silent fall-back to the last curve.
    measurer.set_settings(MeasurementSettings(4000, 1000, 5, 1000));
    EXPECT_EQ(measurer.measure_iv_curve().voltages.size(), 4u);
    measurer.set_settings(MeasurementSettings(12000000, 100, 1, 3000000));
    EXPECT_THROW(measurer.measure_iv_curve(), ValueError);
}

TEST(IVMeasurerOrlaNetwork, RefusesCombinationsBeforeSending) {
    OrlaSimulator simulator;
    IVMeasurerOrla measurer(simulator.url());
    EXPECT_THROW(measurer.set_settings(MeasurementSettings(10000, 4750, 5, 100)), ValueError);
    EXPECT_EQ(measurer.get_settings(), IVMeasurerOrla::default_settings());
    // Two periods at 100 Hz after 512 precharge points at 12254 Hz; polled as often as the
    // device makers poll it, also in a device-paced loop.
    const PollSchedule paced = measurer.poll_schedule(ReadinessPace(std::chrono::milliseconds(2)));
    EXPECT_DOUBLE_EQ(paced.first_poll_delay, 0.02 + 512.0 / 12254.0);
    EXPECT_DOUBLE_EQ(paced.poll_interval, 0.05);
}

TEST(IVMeasurerOrlaNetwork, ConstructionFailsOnUnreachableAndBadDevices) {
    BadTcpServer garbage(BadTcpServer::Answer::GARBAGE);
    BadTcpServer silent(BadTcpServer::Answer::NONE);
    OrlaSimulator slow(0, {QStringLiteral("--answer-delay-ms"), QStringLiteral("4000")});
    for (const std::string& url : {test::unused_port_url(), garbage.url(), silent.url(), slow.url(),
                                   std::string("xmlrpc://")}) {
        const auto start = std::chrono::steady_clock::now();
        try {
            IVMeasurerOrla measurer(url);
            ADD_FAILURE() << url;
        } catch (const RuntimeError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("SetSettings failed on ORLA device " + url + ": -", 0), 0u)
                << message;
        }
        EXPECT_LT(seconds_since(start), FAULT_BOUND_SECONDS) << url;
    }
}

TEST(IVMeasurerOrlaNetwork, AnOperationThatNeverFinishesIsAnErrorAfterTheTimeout) {
    OrlaSimulator stuck(0, {QStringLiteral("--never-finish")});
    // The measurer's clock: the 10 s of waiting pass at once, the requests are real.
    const auto clock = std::make_shared<test::ManualClock>();
    try {
        IVMeasurerOrla measurer(stuck.url(), "", false, clock);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.message(),
                  "ORLA device " + stuck.url() + " did not finish the operation in 10 s");
    }
    EXPECT_NEAR(clock->time - 1000.0, IVMeasurerOrla::COMPLETION_TIMEOUT, 0.25);
}

TEST(IVMeasurerOrlaNetwork, DeviceLostMidMeasurementIsAnErrorAndReconnectWorksAfterItReturns) {
    auto simulator = std::make_unique<OrlaSimulator>();
    const int port = simulator->port();
    const std::string url = simulator->url();
    IVMeasurerOrla measurer(url);
    const IVCurve first = measurer.measure_iv_curve();
    // 1 Hz: the measurement takes two seconds, long enough to lose the device meanwhile.
    measurer.set_settings(MeasurementSettings(1000, 1000, 5, 1));
    measurer.trigger_measurement();
    EXPECT_FALSE(measurer.measurement_is_ready());
    simulator->kill();

    const auto start = std::chrono::steady_clock::now();
    try {
        measurer.measure_iv_curve();
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.message(), "ORLA device " + url + " failed: -6 (device not reachable)");
    }
    EXPECT_LT(seconds_since(start), FAULT_BOUND_SECONDS);
    // A failed curve transfer falls back to the last curve.
    EXPECT_EQ(measurer.get_last_iv_curve(), first);
    EXPECT_FALSE(measurer.reconnect());

    simulator = std::make_unique<OrlaSimulator>(port);
    ASSERT_EQ(simulator->port(), port);
    EXPECT_TRUE(measurer.reconnect());
    EXPECT_EQ(measurer.get_settings(), MeasurementSettings(1000, 1000, 5, 1));
    measurer.set_settings(IVMeasurerOrla::default_settings());
    EXPECT_EQ(measurer.measure_iv_curve().voltages.size(), 122u);
}

TEST(IVMeasurerOrlaNetwork, CalibrationAndIdentity) {
    OrlaSimulator simulator;
    IVMeasurerOrla measurer(simulator.url(), "", true);
    EXPECT_NO_THROW(measurer.calibrate_fast_and_open());
    EXPECT_NO_THROW(measurer.calibrate_full_and_closed());
    EXPECT_THROW(measurer.calibrate(), TypeError);
    const IVMeasurerIdentityInformation identity = measurer.get_identity_information();
    EXPECT_EQ(identity.device_class, "ORLA device");
    EXPECT_EQ(identity.firmware_version, (std::array<int, 3>{1, 0, 1}));
    EXPECT_EQ(identity.rank, 1);
    // The public properties are the named ones, and they reach the device record.
    measurer.set_value_to_parameter("model_type", std::string("resistor"));
    measurer.set_value_to_parameter("n_charge_points", 24508);
    EXPECT_EQ(measurer.model_type(), "resistor");
    measurer.open_device();
    EXPECT_EQ(measurer.get_settings().precharge_delay, 2.0);
    EXPECT_EQ(std::get<std::string>(*measurer.get_current_value_of_parameter("mode")), "manual");
    EXPECT_EQ(std::get<int>(*measurer.get_current_value_of_parameter("n_points")), 512);
    const orla::Version version = orla::library().get_library_version();
    EXPECT_EQ(version.major, 1);
}

}  // namespace
}  // namespace tarvel::core
