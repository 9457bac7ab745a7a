#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/ivmeasurer/iv_measurer_ravo02.h"
#include "tests/support/device_table_file.h"

namespace tarvel::core {
namespace {

using ravo02::MeasureSettingsRequest;

const std::string URI = "com:///dev/ttyRAVO02";

TEST(Ravo02Settings, ReplaceTheWholeFlagsWordAndKeepTheRest) {
    MeasureSettingsRequest current{};
    // 0xF1 has high bits that the expected mode lacks, so merging the mode into the old word
    // instead of replacing it would fail here.
    current.measure_flags = 0xF1;
    current.max_current = 12.5f;
    current.reserved[19] = 8;
    const auto record =
        IVMeasurerRAVO02::device_record(MeasurementSettings(10000, 475, 5, 100, 0.25), current);
    EXPECT_EQ(record.desc_frequency, 10000.0f);
    EXPECT_EQ(record.number_points, 100u);
    // 0.25 s of precharge at 10000 samples per second gives 2500 charge points.
    EXPECT_EQ(record.number_charge_points, 2500u);
    EXPECT_EQ(record.measure_flags, MeasureSettingsRequest::CURRENT_SENSE_MODE_25MA);
    EXPECT_EQ(record.max_current, 12.5f);
    EXPECT_EQ(record.reserved[19], 8);
    // 10000 / 2001 leaves about 4.998 samples per period, and the conversion refuses that instead
    // of returning a record.
    EXPECT_THROW(IVMeasurerRAVO02::device_record(MeasurementSettings(10000, 475, 5, 2001), current),
                 ValueError);
}

TEST(Ravo02Settings, FlagsReadBackAsAWholeWord) {
    MeasureSettingsRequest record{};
    record.desc_frequency = 10000.0f;
    record.probe_signal_frequency = 100.0f;
    record.max_voltage = 5.0f;
    record.measure_flags = 2;
    EXPECT_EQ(IVMeasurerRAVO02::settings_of(record).internal_resistance, 4750.0);
    record.measure_flags = 7;
    try {
        IVMeasurerRAVO02::settings_of(record);
        ADD_FAILURE();
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), "Got unexpected measure_flags from RAVO device: 7.");
    }
}

class Ravo02Measurer : public ::testing::Test {
  protected:
    // dir and table are members, so both exist before this body uses them. The section name is the
    // library's version and its mask takes in firmware 0.2.5, so the compatibility check passes.
    Ravo02Measurer() {
        table.set_devices({{URI, test::table_device("RAVO02", {0, 2, 5})}});
        QFile file(QString::fromStdString(config()));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("[Global]\nName = RAVO02\n[00.02.02]\nall = 0.2.0-0.2.99\n");
        }
    }
    std::string config() const { return (dir.path() + "/ravo02.ini").toStdString(); }

    QTemporaryDir dir;
    test::DeviceTableFile table{"TARVEL_RAVO02_DEVICES"};
};

TEST_F(Ravo02Measurer, MeasuresThroughTheHighestCurrentRangeByDefault) {
    IVMeasurerRAVO02 measurer(URI, "", config());
    EXPECT_EQ(measurer.get_settings(), MeasurementSettings(10000, 475, 5, 100));
    // Its settings record has the sampling rate under another name.
    EXPECT_DOUBLE_EQ(*measurer.expected_ready_seconds(), 0.02);
    EXPECT_EQ(measurer.measure_iv_curve().voltages.size(), 100u);
    EXPECT_EQ(measurer.get_identity_information().rank, 0);
    EXPECT_EQ(measurer.get_identity_information().firmware_version, (std::array<int, 3>{0, 2, 5}));
    EXPECT_EQ(measurer.calibrate(), 0);
}

TEST_F(Ravo02Measurer, SwitchesTheLamps) {
    IVMeasurerRAVO02 measurer(URI, "", config());
    test::LogRecorder log("ravo02");
    measurer.control_main_light(true);
    measurer.control_main_light(false);
    measurer.control_head_light(true);
    ASSERT_EQ(log.records().size(), 3u);
    EXPECT_EQ(log.records()[0].message, "Main light on");
    EXPECT_EQ(log.records()[1].message, "Main light off");
    EXPECT_EQ(log.records()[2].message, "Head light on");
}

TEST_F(Ravo02Measurer, LostDeviceClosesAndReconnects) {
    IVMeasurerRAVO02 measurer(URI, "", config());
    table.update_device(URI, {{"unplugged", true}});
    EXPECT_THROW(measurer.control_head_light(true), RuntimeError);
    // The failed lamp command has closed the device. reconnect reports a device that is still
    // missing by returning false, not by throwing.
    EXPECT_FALSE(measurer.reconnect());
    table.update_device(URI, {{"unplugged", false}});
    EXPECT_TRUE(measurer.reconnect());
    EXPECT_EQ(measurer.get_settings(), MeasurementSettings(10000, 475, 5, 100));
}

}  // namespace
}  // namespace tarvel::core
