// The RAVO10 and RAVO02 stand-in libraries, driven through their bindings (dlopen, the C
// functions, the records): devices of the table, faults, timing of readiness, the curves.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "core/ivmeasurer/ravo02/ravo02_device_handle.h"
#include "core/ivmeasurer/ravo10/ravo10_device_handle.h"
#include "core/xcall/xcall_errors.h"
#include "tests/support/device_table_file.h"
#include "tests/support/test_support.h"

namespace tarvel::test {
namespace {

using core::XcallDeviceUndefinedError;
using core::ravo10::MeasurementSettingsRequest;
using core::ravo10::RavoDeviceHandle;

const std::string URI = "com:///dev/ttyTEST0";

class Ravo10StandIn : public ::testing::Test {
  protected:
    Ravo10StandIn() { table.set_devices({{URI, table_device("RAVO10")}}); }

    // A full curve of the device's current settings, in frame order.
    static std::vector<std::pair<float, float>> read_curve(RavoDeviceHandle& handle) {
        // The number of points decides when to stop reading, so the settings have to stay
        // unchanged until the last frame is read.
        const auto settings = handle.get_measurement_settings();
        std::vector<std::pair<float, float>> points;
        for (std::uint16_t frame = 0; points.size() < settings.number_points; ++frame) {
            const auto response = handle.get_measurement(frame);
            // A frame holds 25 points and the last one may be partly used: 100 points take frames
            // 0 to 3, while 20 points take frame 0 and leave its last 5 entries out.
            for (int i = 0; i < 25 && points.size() < settings.number_points; ++i) {
                points.emplace_back(response.voltage[i], response.current[i]);
            }
        }
        return points;
    }

    static void set_probe(
        RavoDeviceHandle& handle, float sampling_rate, float frequency,
        std::uint32_t mode = MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_MID) {
        // Starting from the device's present settings keeps the fields that are not changed here
        // at values the device already holds.
        auto settings = handle.get_measurement_settings();
        settings.sampling_rate = sampling_rate;
        settings.probe_signal_frequency = frequency;
        // One period of the probe signal makes one curve: 10000 samples a second at 200 Hz give 50
        // points. The cast drops a fraction, so rates that divide evenly are needed for a curve
        // that closes exactly.
        settings.number_points = static_cast<std::uint32_t>(sampling_rate / frequency);
        settings.current_sensor_mode = mode;
        handle.set_measurement_settings(settings);
    }

    DeviceTableFile table{"TARVEL_RAVO10_DEVICES"};
};

TEST_F(Ravo10StandIn, AnswersOnlyForListedPluggedFreePorts) {
    EXPECT_THROW(RavoDeviceHandle("com:///dev/ttyNONE"), XcallDeviceUndefinedError);
    {
        // The inner block bounds the life of the first handle. While it lives the port is taken,
        // and a second handle on the same port fails in its constructor.
        RavoDeviceHandle first(URI);
        EXPECT_THROW(RavoDeviceHandle second(URI), XcallDeviceUndefinedError) << "port is held";
    }
    RavoDeviceHandle again(URI);  // released by the first handle's destruction
    EXPECT_TRUE(again.is_open());
    // Closed first, so that the failure expected below comes from the unplugged device and not
    // from a port that is still held.
    again.close_device();
    table.update_device(URI, {{"unplugged", true}});
    // With true as the second argument the constructor does not open the device, so the error
    // appears only at open_device.
    RavoDeviceHandle deferred(URI, true);
    EXPECT_THROW(deferred.open_device(), XcallDeviceUndefinedError);
}

TEST_F(Ravo10StandIn, UnpluggedDeviceFailsEveryCallUntilReplugged) {
    RavoDeviceHandle handle(URI);
    // The table is changed under an open handle, and the next call already sees it; no reopening
    // is needed for a fault to take effect.
    table.update_device(URI, {{"unplugged", true}});
    EXPECT_THROW(handle.get_status(), XcallDeviceUndefinedError);
    EXPECT_THROW(handle.start_measurement(), XcallDeviceUndefinedError);
    // Closing reports the lost device by throwing, yet the handle counts as closed afterwards.
    // That is what allows open_device below to succeed on the same handle once the device is back.
    EXPECT_THROW(handle.close_device(), XcallDeviceUndefinedError);
    EXPECT_FALSE(handle.is_open());
    table.update_device(URI, {{"unplugged", false}});
    EXPECT_TRUE(handle.open_device());
    EXPECT_NO_THROW(handle.get_status());
}

TEST_F(Ravo10StandIn, FailsFromTheNthCallOfAnOpening) {
    // Opening is not counted: with 3 here, the two status calls below pass, the third fails, and
    // so does the one after it. Code -4 arrives as XcallNoDeviceError.
    table.update_device(URI, {{"fail_from_call", 3}, {"fail_code", -4}});
    RavoDeviceHandle handle(URI);
    handle.get_status();
    handle.get_status();
    EXPECT_THROW(handle.get_status(), core::XcallNoDeviceError);
    EXPECT_THROW(handle.get_status(), core::XcallNoDeviceError);
    handle.close_device();
    // A new opening starts the count again, so the first status call passes although the table
    // still holds the fault.
    handle.open_device();
    EXPECT_NO_THROW(handle.get_status());
}

TEST_F(Ravo10StandIn, MeasurementIsReadyAfterTwoPeriodsAndThePrecharge) {
    using core::ravo10::CheckMeasurementStatusResponse;
    RavoDeviceHandle handle(URI);
    EXPECT_EQ(handle.check_measurement_status().ready_status, 0) << "nothing started";

    // 100 samples a second at 1 Hz, so the check right after the start comes long before the two
    // periods are over.
    set_probe(handle, 100, 1);  // two seconds of probe signal
    handle.start_measurement();
    EXPECT_EQ(handle.check_measurement_status().ready_status,
              CheckMeasurementStatusResponse::MEASUREMENT_NOT_COMPLETE);

    // Two periods at 100 kHz last 20 microseconds, so the wait below is short apart from the
    // precharge.
    set_probe(handle, 2000000, 100000);
    handle.start_measurement();
    // Polls without a pause until the status is no longer 0, the same value that was read before
    // anything was started.
    while (handle.check_measurement_status().ready_status == 0) {
    }
    // 2000000 / 100000 gives 20 points, fewer than one frame holds, so this also covers a curve
    // that ends inside its first frame.
    EXPECT_EQ(read_curve(handle).size(), 20u);
}

TEST_F(Ravo10StandIn, CurveFollowsTheComponentAndTheSettings) {
    struct Case {
        const char* type;
        double value;
        // Checks one point (volts, milliamperes) at a source voltage of 5 sin(phase).
        std::function<void(double source, float v, float i_ma)> check;
        nlohmann::json extra = nlohmann::json::object();  // more keys of the component
    };
    // The source drives the component through this resistance in series. With volts and ohms the
    // factor 1000 in the checks turns amperes into milliamperes: at 5 V across 1000 ohms the
    // current is 1000 * 5 / 5750 = 0.87 mA and the voltage is 0.87 V.
    const double r_int = 4750.0;
    const std::vector<Case> cases = {
        {"resistor", 1000.0,
         [&](double s, float v, float i) {
             EXPECT_NEAR(i, 1000.0 * s / (r_int + 1000.0), 1e-4);
             EXPECT_NEAR(v, s * 1000.0 / (r_int + 1000.0), 1e-4);
         }},
        {"open", 0.0,
         [](double s, float v, float i) {
             EXPECT_NEAR(v, s, 1e-5);
             EXPECT_EQ(i, 0.0f);
         }},
        {"short", 0.0,
         [&](double s, float v, float i) {
             EXPECT_EQ(v, 0.0f);
             EXPECT_NEAR(i, 1000.0 * s / r_int, 1e-4);
         }},
        {"diode", 0.7,
         [](double s, float v, float i) {
             // Only an upper bound is checked for the voltage, because the diode conducts in one
             // direction. Above 0.7 V the rest of the source voltage falls across the internal
             // resistance: at 5 V, 4.3 V / 4750 ohms = 0.905 mA.
             EXPECT_LE(v, 0.7f + 1e-6f);
             EXPECT_NEAR(i, s > 0.7 ? 1000.0 * (s - 0.7) / 4750.0 : 0.0, 1e-4);
         }},
        {"diode",
         0.7,
         [](double s, float v, float i) {
             // The reversed diode is the mirror image: it conducts below -0.7 V, and the current
             // is negative there.
             EXPECT_GE(v, -0.7f - 1e-6f);
             EXPECT_NEAR(i, s < -0.7 ? 1000.0 * (s + 0.7) / 4750.0 : 0.0, 1e-4);
         },
         {{"reversed", true}}},
        {"resistor",
         1000.0,
         [&](double s, float v, float i) {  // 1 kΩ across 1 kΩ: 500 Ω
             EXPECT_NEAR(i, 1000.0 * s / (r_int + 500.0), 1e-4);
             EXPECT_NEAR(v, s * 500.0 / (r_int + 500.0), 1e-4);
         },
         {{"parallel", 1000.0}}},
        {"diode",
         0.7,
         [&](double s, float v, float i) {  // 10 kΩ divides the source until the diode clamps
             // This is the voltage the resistor alone would leave. It reaches 0.7 V at a source of
             // about 1.03 V; from there the diode holds 0.7 V and the current is set by the
             // internal resistance. At -5 V the diode blocks, which leaves -3.39 V and -0.339 mA
             // through the 10 kOhm.
             const double divided = s * 10e3 / (r_int + 10e3);
             EXPECT_NEAR(v, std::min(divided, 0.7), 1e-4);
             EXPECT_NEAR(i, divided > 0.7 ? 1000.0 * (s - 0.7) / r_int : 1000.0 * divided / 10e3,
                         1e-4);
         },
         {{"parallel", 10e3}}},
    };
    const double pi = std::acos(-1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.extra.dump());
        auto device = table_device("RAVO10");
        device["component"] = {{"type", c.type}, {"value", c.value}, {"noise", 0.0}};
        // Merges the extra keys into the component; for a case without any, the empty object
        // changes nothing.
        device["component"].update(c.extra);
        table.set_devices({{URI, device}});
        // Made anew in each round, after the table is written, and destroyed at the end of it, so
        // that the port is free for the next case.
        RavoDeviceHandle handle(URI);
        // 10000 / 200 gives exactly 50 points for one period, so point k lies at phase 2 pi k /
        // 50, as the check below assumes.
        set_probe(handle, 10000, 200);
        const auto curve = read_curve(handle);
        ASSERT_EQ(curve.size(), 50u);
        for (std::size_t k = 0; k < curve.size(); ++k) {
            c.check(5.0 * std::sin(2.0 * pi * static_cast<double>(k) / 50.0), curve[k].first,
                    curve[k].second);
        }
    }
}

TEST_F(Ravo10StandIn, CapacitorGivesALoopAndNoiseVariesTheCurve) {
    auto device = table_device("RAVO10");
    device["component"] = {{"type", "capacitor"}, {"value", 1e-6}, {"noise", 0.0}};
    table.set_devices({{URI, device}});
    RavoDeviceHandle handle(URI);
    const auto curve = read_curve(handle);
    // Current and voltage out of phase: the curve encloses an area (twice it, in V mA).
    double area = 0.0;
    for (std::size_t k = 0; k < curve.size(); ++k) {
        const auto& [v, i] = curve[k];
        // The modulo joins the last point to the first and so closes the polygon. Without it the
        // sum would miss one edge.
        const auto& [v_next, i_next] = curve[(k + 1) % curve.size()];
        // The sign depends on the direction in which the loop runs, hence the absolute value
        // below. Points on a straight line through the origin, as a resistor gives, would add up
        // to zero.
        area += v * i_next - v_next * i;
    }
    EXPECT_GT(std::abs(area), 5.0);

    device["component"]["noise"] = 0.05;
    table.set_devices({{URI, device}});
    // The open handle takes the changed noise from the table, and a measurement is started before
    // each reading so that two separate curves are compared.
    handle.start_measurement();
    const auto first = read_curve(handle);
    handle.start_measurement();
    EXPECT_NE(first, read_curve(handle));
}

TEST_F(Ravo10StandIn, RefusesSettingsOutsideTheDeviceLimitsAsValueErrors) {
    RavoDeviceHandle handle(URI);
    auto settings = handle.get_measurement_settings();
    settings.number_points = 5;
    EXPECT_THROW(handle.set_measurement_settings(settings), core::XcallValueError);
    // 100 points fill frames 0 to 3, so 4 is the first frame number beyond the curve.
    EXPECT_THROW(handle.get_measurement(4), core::XcallValueError) << "past a 100-point curve";
    // A refused request leaves the device's settings as they were, not partly applied.
    EXPECT_EQ(handle.get_measurement_settings().number_points, 100u);
}

TEST_F(Ravo10StandIn, LogsOpeningClosingAndFaultsThroughTheCallback) {
    // Created before the handle so that the opening is recorded too. The handle lives in an inner
    // block, so its closing has happened before the lines are counted.
    LogRecorder log("ravo10");
    {
        RavoDeviceHandle handle(URI);
        table.update_device(URI, {{"unplugged", true}});
        EXPECT_THROW(handle.get_status(), XcallDeviceUndefinedError);
        table.update_device(URI, {{"unplugged", false}});
    }
    EXPECT_EQ(log.count(QStringLiteral("Device opened on com:///dev/ttyTEST0")), 1);
    EXPECT_EQ(log.count(QStringLiteral("device on com:///dev/ttyTEST0 is lost")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Device closed on com:///dev/ttyTEST0")), 1);
}

TEST_F(Ravo10StandIn, TableMayOverrideTheLibraryVersion) {
    // The handle stays unopened: the library tells its version without a device. The second table
    // lists no devices at all, and the new version is still reported through the same handle.
    RavoDeviceHandle handle(URI, true);
    EXPECT_EQ(handle.lib_version(), "01.00.02");
    table.write({{"library_version", "09.09.09"}, {"devices", nlohmann::json::object()}});
    EXPECT_EQ(handle.lib_version(), "09.09.09");
}

TEST(RavoStandIns, EachExportsExactlyTheFunctionsOfItsLibrary) {
    const std::set<std::string> common = {
        "ravo_set_logging_callback", "ravo_reset_locks",
        "ravo_fix_usbser_sys",       "ravo_open_device",
        "ravo_close_device",         "ravo_libversion",
        "ravo_get_profile",          "ravo_set_profile",
        "ravo_start_measurement",    "ravo_get_identity_information",
        "ravo_get_status",           "ravo_get_measurement",
    };
    const std::set<std::string> ravo10_only = {
        "ravo_get_device_rank",          "ravo_start_autocalibration",
        "ravo_get_measurement_settings", "ravo_set_measurement_settings",
        "ravo_check_measurement_status", "ravo_get_measurement_raw",
        "ravo_get_calibration_settings", "ravo_set_calibration_settings",
    };
    const std::set<std::string> ravo02_only = {
        "ravo_calibrate",
        "ravo_measurement_ready",
        "ravo_save_robust_settings",
        "ravo_read_robust_settings",
        "ravo_analog_data",
        "ravo_main_light",
        "ravo_head_light",
        "ravo_get_measure_settings",
        "ravo_set_measure_settings",
    };
    struct Case {
        const char* directory;
        // Refers to one of the two sets above rather than copying it, because the loop below
        // recognises the set by its address.
        const std::set<std::string>& own;
    };
    for (const Case& c : {Case{"ravo10", ravo10_only}, Case{"ravo02", ravo02_only}}) {
        SCOPED_TRACE(c.directory);
        const std::string file = build_root().toStdString() + "/core/ivmeasurer/" + c.directory +
                                 "/ravo-debian/libravo.so";
        // RTLD_NOW makes a library with an unresolved function fail here and not at a later call.
        // RTLD_LOCAL keeps its names out of the global scope, which matters as both libraries
        // export functions of the same names.
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        for (const auto* names : {&common, &ravo10_only, &ravo02_only}) {
            for (const std::string& name : *names) {
                // Compares addresses, not contents. For ravo10 the common names and its own must
                // be found, while the names belonging to ravo02 alone must be absent, and the
                // other way round.
                const bool expected = names == &common || names == &c.own;
                EXPECT_EQ(dlsym(library, name.c_str()) != nullptr, expected) << name;
            }
        }
        // The stand-in's own C++ code stays inside it.
        EXPECT_EQ(dlsym(library, "_ZN6tarvel8platform9devicesim14common_devicesEv"), nullptr);
        dlclose(library);
    }
}

TEST(Ravo02StandIn, LampsShowInTheStatusAndTheLog) {
    DeviceTableFile table("TARVEL_RAVO02_DEVICES");
    table.set_devices({{URI, table_device("RAVO02")}});
    // Set up before the handle, so that it is listening when the lamps are switched.
    LogRecorder log("ravo02");
    core::ravo02::RavoDeviceHandle handle(URI);
    handle.main_light(1);
    // The status is a sum of lamps: 1 for the main light and 2 for the head light. The main light
    // is switched off before the second check, so each lamp is seen alone.
    EXPECT_EQ(handle.get_status().status, 1u);
    handle.head_light(core::ravo02::HeadLightRequest{1});
    handle.main_light(0);
    EXPECT_EQ(handle.get_status().status, 2u);
    EXPECT_EQ(log.count(QStringLiteral("Main light on")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Head light on")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Main light off")), 1);
}

}  // namespace
}  // namespace tarvel::test
