#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "core/ivmeasurer/curve_processing.h"
#include "core/ivmeasurer/iv_measurer_ravo10.h"
#include "core/xcall/xcall_errors.h"
#include "tests/support/device_table_file.h"
#include "tests/support/test_support.h"

namespace tarvel::core {
namespace {

using ravo10::MeasurementSettingsRequest;
using ravo10::MeasurementSettingsResponse;

const std::string URI = "com:///dev/ttyRAVO10";
// The default settings as the device gives them back: no precharge delay.
const MeasurementSettings DEFAULTS_READ_BACK(10000, 4750, 5, 100);

TEST(Ravo10Settings, BecomeTheDeviceRecord) {
    struct Case {
        MeasurementSettings settings;
        std::uint32_t number_points;
        std::uint32_t charge_points;
        std::uint32_t mode;
    };
    // Points are whole samples per period, rounded down: 1000 / 3 gives 333. Charge points are the
    // delay times the sampling rate: 0.25 * 10000 = 2500 and 2.0 * 1000 = 2000. The 475.9 Ohm row
    // shows that a resistance need not be exact to be accepted. The last row is on the edge of the
    // allowed frequencies, 10000 / 2000 = 5 points.
    const Case cases[] = {
        {{10000, 4750, 5, 100}, 100, 0, MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_MID},
        {{2000000, 475, 5, 100000}, 20, 0, MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_HIGH},
        {{1000, 47500, 5, 3}, 333, 0, MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_LOW},
        {{10000, 4750, 5, 100, 0.25}, 100, 2500, 2},
        {{1000, 475.9, 5, 100, 2.0}, 10, 2000, 3},
        {{10000, 4750, 5, 2000}, 5, 0, 2},
    };
    // Marks the reserved words and sets a different output mode, so the loop can tell what is
    // carried over from the current record and what is overwritten.
    MeasurementSettingsResponse current{};
    current.reserved0[1] = 9;
    current.reserved1[18] = 4;
    current.output_mode = MeasurementSettingsRequest::OUT_MODE_GROUNDED_CONTINUOUS;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number_points);
        const auto record = IVMeasurerRAVO10::device_record(c.settings, current);
        EXPECT_EQ(record.sampling_rate, static_cast<float>(c.settings.sampling_rate));
        EXPECT_EQ(record.probe_signal_frequency,
                  static_cast<float>(c.settings.probe_signal_frequency));
        EXPECT_EQ(record.max_voltage, 5.0f);
        EXPECT_EQ(record.number_points, c.number_points);
        EXPECT_EQ(record.number_charge_points, c.charge_points);
        EXPECT_EQ(record.current_sensor_mode, c.mode);
        // The current record says grounded, so this holds only if the conversion forces the output
        // mode whatever the device had before.
        EXPECT_EQ(record.output_mode, MeasurementSettingsRequest::OUT_MODE_PROBE_SIGNAL_CONTINUOUS);
        EXPECT_EQ(record.reserved0[1], 9);
        EXPECT_EQ(record.reserved1[18], 4);
    }
}

TEST(Ravo10Settings, OutOfRangeSettingsAreRefusedWithTheirTexts) {
    const std::string frequency_text =
        ". Should be in [1, 100000] and also should be much less than sampling rate.";
    // The frequency has two limits. 2001 Hz is within [1, 100000] but leaves under five samples of
    // a 10000 Hz rate, while 200000 Hz leaves ten samples of a 2000000 Hz rate but exceeds the
    // range. The texts print the sampling rate as a whole number and the other values with a
    // decimal, and they are compared in full, so a change of formatting fails here too.
    const std::pair<MeasurementSettings, std::string> cases[] = {
        {{99, 4750, 5, 10}, "Invalid value for sampling rate: 99. Should be in [100, 2000000]."},
        {{2000001, 4750, 5, 100},
         "Invalid value for sampling rate: 2000001. Should be in [100, 2000000]."},
        {{10000, 4750, 5, 2001},
         "Invalid value for probe signal frequency: 2001.0" + frequency_text},
        {{2000000, 4750, 5, 200000},
         "Invalid value for probe signal frequency: 200000.0" + frequency_text},
        {{10000, 4750, 5, 0}, "Invalid value for probe signal frequency: 0.0" + frequency_text},
        {{10000, 1000, 5, 100},
         "Tarvel RAVO measurer has only three internal resistances: 475 Ohm, 4750 Ohm and 47500 "
         "Ohm. Got internal resistance 1000.0 Ohm."},
        {{10000, 4750, 5, 100, 400000.0},
         "Invalid value for precharge delay: 400000.0. Should be in [0, 60] seconds."},
    };
    for (const auto& [settings, message] : cases) {
        try {
            IVMeasurerRAVO10::device_record(settings, {});
            ADD_FAILURE() << message;
        } catch (const ValueError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    // A negative delay would wrap around the device's counter of charge points; one of days
    // would keep a measurement waiting for days.
    for (const double delay : {-0.5, 60.001, 400000.0}) {
        // 400000 s at 10000 Hz is 4000000000 charge points, which still fits in 32 bits, so a
        // check for overflow alone would let it through; the limit of 60 seconds is what refuses
        // it.
        SCOPED_TRACE(delay);
        EXPECT_THROW(IVMeasurerRAVO10::device_record({10000, 4750, 5, 100, delay}, {}), ValueError);
    }
    // The upper limit is inclusive: 60 s * 10000 Hz = 600000 charge points.
    EXPECT_EQ(IVMeasurerRAVO10::device_record({10000, 4750, 5, 100, 60.0}, {}).number_charge_points,
              600000u);
}

// Reading back is not the exact inverse of device_record. The probe frequency 20.5 comes back as
// 20, the voltage is the 32-bit value widened to double, so 3.3 becomes 3.299999952316284, and the
// delay is charge points over sampling rate, 2000 / 1000 = 2.0 s.
TEST(Ravo10Settings, DeviceRecordReadsBackAsTheDeviceHoldsIt) {
    MeasurementSettingsResponse record{};
    record.sampling_rate = 1000.0f;
    record.probe_signal_frequency = 20.5f;
    record.max_voltage = 3.3f;
    record.number_charge_points = 2000;
    record.current_sensor_mode = MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_LOW;
    MeasurementSettings settings = IVMeasurerRAVO10::settings_of(record);
    EXPECT_EQ(settings, MeasurementSettings(1000, 47500.0, 3.299999952316284, 20, 2.0));

    record.sampling_rate = 10000.0f;
    // 2500 / 10000 is 0.25 s, and a delay under one second is reported as no delay at all.
    // Settings written with such a delay therefore do not compare equal to those read back.
    record.number_charge_points = 2500;
    record.max_voltage = 1.2f;
    record.current_sensor_mode = MeasurementSettingsRequest::CURRENT_SENSE_MODE_I_HIGH;
    settings = IVMeasurerRAVO10::settings_of(record);
    EXPECT_EQ(settings.precharge_delay, std::nullopt) << "under one second";
    EXPECT_EQ(settings.max_voltage, 1.2000000476837158);
    EXPECT_EQ(settings.internal_resistance, 475.0);

    // Mode 0 has no matching internal resistance, so the conversion throws instead of choosing
    // one.
    record.current_sensor_mode = MeasurementSettingsRequest::CURRENT_SENSE_MODE_ISOLATED;
    try {
        IVMeasurerRAVO10::settings_of(record);
        ADD_FAILURE();
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), "Got unexpected current_sensor_mode from RAVO device: 0.");
    }
}

TEST(RavoCurve, IsReadFrameByFrameInAmperesAndPostProcessed) {
    int frames_read = 0;
    // Stands in for the device: each call appends one frame of 25 points, and the current equals
    // the point's index in mA. Any point can then be traced to its frame, since point 25 is the
    // first of frame 1.
    const ravo::FrameReader reader = [&](std::uint16_t frame, std::vector<double>& voltages,
                                         std::vector<double>& currents) {
        ++frames_read;
        for (int i = 0; i < 25; ++i) {
            const double k = frame * 25 + i;
            voltages.push_back(std::sin(k / 26.0 * 6.283185307179586));
            currents.push_back(k);  // mA
        }
    };
    const IVCurve raw = ravo::read_curve(26, 100, true, reader);
    // 26 points do not fit in one frame of 25, so a second is read and its last 24 points are
    // dropped. Point 25 is 25 mA, hence 0.025 A.
    EXPECT_EQ(frames_read, 2);
    ASSERT_EQ(raw.currents.size(), 26u);
    EXPECT_EQ(raw.currents[25], 0.025);
    EXPECT_EQ(raw.voltages.size(), 26u);

    // smooth_curve works in place, so it gets a copy and raw stays usable for the interpolated
    // case below.
    IVCurve smoothed = raw;
    smooth_curve(smoothed, 5);
    EXPECT_EQ(ravo::read_curve(26, 100, false, reader), smoothed);
    EXPECT_EQ(ravo::read_curve(26, 20000, false, reader), smoothed) << "not interpolated";
    // Interpolation starts only above 20000 Hz, as the calls with 20000 and 20000.5 show. It has
    // to come before smoothing; the other order would give a different curve.
    IVCurve interpolated = interpolate_curve(raw, 100);
    smooth_curve(interpolated, 5);
    EXPECT_EQ(ravo::read_curve(26, 20000.5, false, reader), interpolated);
}

class Ravo10Measurer : public ::testing::Test {
  protected:
    Ravo10Measurer() { table.set_devices({{URI, test::table_device("RAVO10")}}); }

    // The compatibility file installed with the program, which lists the stand-in.
    static std::string cur_ini() { return (test::build_root() + "/cur.ini").toStdString(); }

    // Tries to open a second handle on the same port. A port still held makes the constructor
    // throw; otherwise the probe is destroyed on return, which closes the port again, so the check
    // leaves nothing behind.
    static bool port_free() {
        try {
            ravo10::RavoDeviceHandle probe(URI);
            return true;
        } catch (const XcallDeviceUndefinedError&) {
            return false;
        }
    }

    test::DeviceTableFile table{"TARVEL_RAVO10_DEVICES"};
};

TEST_F(Ravo10Measurer, OpensWithTheDefaultSettingsAndMeasures) {
    IVMeasurerRAVO10 measurer(URI, "ref", cur_ini());
    EXPECT_EQ(measurer.name(), "ref");
    EXPECT_EQ(measurer.get_settings(), DEFAULTS_READ_BACK);
    const IVCurve curve = measurer.measure_iv_curve();
    ASSERT_EQ(curve.voltages.size(), 100u);
    // A 1 kOhm resistor under the probe, currents in amperes.
    for (std::size_t i = 0; i < curve.voltages.size(); ++i) {
        EXPECT_NEAR(curve.currents[i], curve.voltages[i] / 1000.0, 1e-6);
    }
    EXPECT_EQ(measurer.get_last_cached_iv_curve(), measurer.get_last_iv_curve());
    EXPECT_EQ(measurer.calibrate(), 0);

    IVMeasurerIdentityInformation identity;
    identity.manufacturer = "Tarvel";
    identity.device_class = "RAVO10 meter";
    identity.device_name = "RAVO10";
    identity.hardware_version = {1, 2, 3};
    identity.firmware_version = {1, 0, 12};
    identity.name = "RAVO10";
    identity.rank = 1;
    EXPECT_EQ(measurer.get_identity_information(), identity);
}

// The time is the precharge plus two probe periods: 2 / 1000 = 0.002 s, 0.25 + 2 / 100 = 0.27 s
// and 2 + 2 / 1 = 4 s. The second case could not come from get_settings, which drops delays under
// one second.
TEST_F(Ravo10Measurer, ExpectsTheDeviceReadyAfterTwoPeriodsAndThePrecharge) {
    IVMeasurerRAVO10 measurer(URI, "", cur_ini());
    struct Case {
        MeasurementSettings settings;
        double seconds;
    };
    const std::vector<Case> cases = {
        {MeasurementSettings(100000, 4750, 5, 1000), 0.002},
        {MeasurementSettings(10000, 4750, 5, 100, 0.25), 0.27},
        // 1 Hz sampled at 100 Hz: the 32-bit record holds the frequencies exactly.
        {MeasurementSettings(100, 47500, 12, 1, 2.0), 4.0},
    };
    for (const Case& c : cases) {
        measurer.set_settings(c.settings);
        ASSERT_TRUE(measurer.expected_ready_seconds());
        EXPECT_DOUBLE_EQ(*measurer.expected_ready_seconds(), c.seconds);
        // With a pace of 2 ms the first poll waits for the device's own time, and later polls
        // follow every 0.002 s.
        const PollSchedule paced =
            measurer.poll_schedule(ReadinessPace(std::chrono::milliseconds(2)));
        EXPECT_DOUBLE_EQ(paced.first_poll_delay, c.seconds);
        EXPECT_DOUBLE_EQ(paced.poll_interval, 0.002);
    }
    // A refused record was never written: the device keeps, and the measurer expects, the last.
    EXPECT_THROW(measurer.set_settings(MeasurementSettings(10000, 1000, 5, 100)), ValueError);
    EXPECT_DOUBLE_EQ(*measurer.expected_ready_seconds(), 4.0);
    // Reopening writes the defaults.
    EXPECT_TRUE(measurer.reconnect());
    EXPECT_DOUBLE_EQ(*measurer.expected_ready_seconds(), 0.02);
    measurer.set_readiness_pace(ReadinessPace(std::chrono::milliseconds(2)));
    EXPECT_EQ(measurer.measure_iv_curve().voltages.size(), 100u);
}

TEST_F(Ravo10Measurer, ReadsTheCurveTheDeviceHolds) {
    IVMeasurerRAVO10 measurer(URI, "", cur_ini());
    // 2600 / 100 gives 26 points, one more than a frame holds, so reading the curve takes two
    // frames.
    measurer.set_settings(MeasurementSettings(2600, 4750, 5, 100));
    measurer.trigger_measurement();
    while (!measurer.measurement_is_ready()) {
    }
    // Passing true asks for the curve without post-processing. No measurement is triggered between
    // the two reads, so both see the same curve and differ only by the smoothing.
    const IVCurve raw = measurer.get_last_iv_curve(true);
    ASSERT_EQ(raw.voltages.size(), 26u);
    IVCurve smoothed = raw;
    EXPECT_EQ(measurer.get_last_iv_curve(), smooth_curve(smoothed, 5));
}

TEST_F(Ravo10Measurer, SettingsErrorsLeaveTheDeviceOpenAndUnchanged) {
    IVMeasurerRAVO10 measurer(URI, "", cur_ini());
    // This resistance is refused while the record is being built, so nothing reaches the device
    // and its settings stay as they were.
    EXPECT_THROW(measurer.set_settings(MeasurementSettings(10000, 1000, 5, 100)), ValueError);
    EXPECT_EQ(measurer.get_settings(), DEFAULTS_READ_BACK);
    // The device refuses 5 points per curve with its value code: not a lost device.
    EXPECT_THROW(measurer.set_settings(MeasurementSettings(100, 4750, 5, 20)), XcallValueError);
    EXPECT_NO_THROW(measurer.get_settings());
}

// Unplugging makes a call to the device fail, so the silent trigger shows that a frozen measurer
// skips it. A frozen measurer also reports not ready. After unfreeze the same trigger reaches the
// missing device and throws.
TEST_F(Ravo10Measurer, FrozenMeasurerDoesNotCallTheDevice) {
    IVMeasurerRAVO10 measurer(URI, "", cur_ini());
    measurer.freeze();
    table.update_device(URI, {{"unplugged", true}});
    EXPECT_NO_THROW(measurer.trigger_measurement());
    EXPECT_FALSE(measurer.measurement_is_ready());
    measurer.unfreeze();
    EXPECT_THROW(measurer.trigger_measurement(), XcallDeviceUndefinedError);
}

TEST_F(Ravo10Measurer, RuntimeErrorClosesAndReconnectRestoresTheDefaults) {
    IVMeasurerRAVO10 measurer(URI, "", cur_ini());
    // These settings differ from the defaults in each value but the voltage, so the last check can
    // tell a restored device from one that kept them.
    measurer.set_settings(MeasurementSettings(2000000, 475, 5, 100000));
    table.update_device(URI, {{"unplugged", true}});
    EXPECT_THROW(measurer.get_last_iv_curve(), RuntimeError);
    EXPECT_FALSE(measurer.reconnect()) << "still unplugged";

    table.update_device(URI, {{"unplugged", false}});
    // Plugging the device back in is not enough: the failed read closed the handle, and commands
    // fail until reconnect opens it again.
    EXPECT_THROW(measurer.get_settings(), XcallDeviceUndefinedError) << "closed by the error";
    // Has to run before reconnect, after which the measurer itself holds the port.
    EXPECT_TRUE(port_free());
    EXPECT_TRUE(measurer.reconnect());
    EXPECT_EQ(measurer.get_settings(), DEFAULTS_READ_BACK);
}

TEST_F(Ravo10Measurer, ConstructionRunsTheCompatibilityCheck) {
    // 0.9.0 is below both mask ranges, so the check refuses the device and must release the port
    // it had opened.
    table.update_device(URI, {{"firmware_version", {0, 9, 0}}});
    try {
        IVMeasurerRAVO10 measurer(URI, "", cur_ini());
        ADD_FAILURE() << "constructed";
    } catch (const BadFirmwareVersion& e) {
        EXPECT_EQ(e.controller_name(), "RAVO10");
        EXPECT_EQ(e.library_version(), "01.00.02");
        EXPECT_EQ(e.firmware_version(), "0.9.0");
        EXPECT_EQ(e.firmware_masks(), (std::vector<std::string>{"1.0.0-1.0.99", "1.1.0-1.1.99"}));
    }
    EXPECT_TRUE(port_free());
    {
        // The fifth argument forces the opening despite the unfit firmware. The block ends this
        // measurer's life, so its port is free for the ones below.
        IVMeasurerRAVO10 forced(URI, "", cur_ini(), false, true);
        EXPECT_NO_THROW(forced.get_settings());
    }
    // 1.1.0 lies in the second mask range. The firmware now passes, so the next failure can come
    // only from the missing file in the empty directory.
    table.update_device(URI, {{"firmware_version", {1, 1, 0}}});
    QTemporaryDir dir;
    EXPECT_THROW(IVMeasurerRAVO10(URI, "", (dir.path() + "/cur.ini").toStdString()),
                 ConfigNotFound);
    // The fourth argument defers opening: the constructor leaves the port alone, and commands fail
    // until open_device is called.
    IVMeasurerRAVO10 deferred(URI, "", cur_ini(), true);
    EXPECT_TRUE(port_free());
    EXPECT_THROW(deferred.get_settings(), XcallDeviceUndefinedError);
    deferred.open_device();
    EXPECT_EQ(deferred.get_settings(), DEFAULTS_READ_BACK);
}

}  // namespace
}  // namespace tarvel::core
