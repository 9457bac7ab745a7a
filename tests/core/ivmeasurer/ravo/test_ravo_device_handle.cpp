// RavoDeviceHandle of both libraries against the stand-ins, loaded through dlopen.

#include <gtest/gtest.h>

#include "core/ivmeasurer/ravo02/ravo02_device_handle.h"
#include "core/ivmeasurer/ravo10/ravo10_device_handle.h"
#include "core/xcall/xcall_errors.h"
#include "tests/support/device_table_file.h"

namespace tarvel::core {
namespace {

using ravo10::RavoDeviceHandle;
using test::DeviceTableFile;
using test::LogRecorder;

const std::string URI = "com:///dev/ttyHANDLE";

class Ravo10Handle : public ::testing::Test {
  protected:
    Ravo10Handle() { table.set_devices({{URI, test::table_device("RAVO10")}}); }
    DeviceTableFile table{"TARVEL_RAVO10_DEVICES"};
};

// The second constructor argument defers opening. open_device and close_device return whether they
// changed anything, so a repeated call gives false instead of an error, and the single log line
// shows that the second open never reached the library.
TEST_F(Ravo10Handle, OpensAndClosesOnlyWhenNeeded) {
    LogRecorder log("ravo10");
    RavoDeviceHandle handle(URI, true);
    EXPECT_FALSE(handle.is_open());
    EXPECT_EQ(handle.uri(), URI);
    EXPECT_FALSE(handle.close_device());
    EXPECT_TRUE(handle.open_device());
    EXPECT_FALSE(handle.open_device());
    EXPECT_EQ(log.count(QStringLiteral("Device opened on")), 1) << "the library was called again";
    EXPECT_TRUE(handle.close_device());
    EXPECT_FALSE(handle.close_device());
}

// A failed close must still mark the handle closed. If it stayed open, the next open_device would
// return false without calling the library, and a device plugged in again could not be reached.
TEST_F(Ravo10Handle, AFailedCloseStillClosesAndTheNextOpenOpensAfresh) {
    RavoDeviceHandle handle(URI);
    table.update_device(URI, {{"unplugged", true}});
    EXPECT_THROW(handle.close_device(), XcallDeviceUndefinedError);
    EXPECT_FALSE(handle.is_open());
    EXPECT_THROW(handle.open_device(), XcallDeviceUndefinedError);
    EXPECT_FALSE(handle.is_open());
    table.update_device(URI, {{"unplugged", false}});
    EXPECT_TRUE(handle.open_device());
}

TEST_F(Ravo10Handle, DestroyingAnOpenHandleClosesItsDevice) {
    { RavoDeviceHandle handle(URI); }
    // Created after the first handle is gone, so it records only the second opening.
    LogRecorder log("ravo10");
    RavoDeviceHandle again(URI);  // the port would be busy otherwise
    EXPECT_EQ(log.count(QStringLiteral("is busy")), 0);
}

// The handle does not open itself for a command: the call goes to the library, which reports an
// undefined device. Asking for the library version works without a device.
TEST_F(Ravo10Handle, CommandsOnAClosedHandleFailInTheLibrary) {
    RavoDeviceHandle handle(URI, true);
    EXPECT_THROW(handle.get_status(), XcallDeviceUndefinedError);
    EXPECT_THROW(handle.start_measurement(), XcallDeviceUndefinedError);
    EXPECT_THROW(handle.get_measurement(0), XcallDeviceUndefinedError);
    EXPECT_NO_THROW(handle.lib_version()) << "needs no device";
}

TEST_F(Ravo10Handle, ReadsFramesOfTheLastCurve) {
    RavoDeviceHandle handle(URI);
    handle.start_measurement();
    // Frames belong to a finished curve, so reading waits for a nonzero ready status.
    while (handle.check_measurement_status().ready_status == 0) {
    }
    std::vector<float> voltages;
    // Four frames of 25 points make up the curve of 100, so frame 3 starts at index 75.
    for (std::uint16_t frame = 0; frame < 4; ++frame) {
        const auto response = handle.get_measurement(ravo10::GetMeasurementRequest{frame});
        voltages.insert(voltages.end(), std::begin(response.voltage), std::end(response.voltage));
    }
    ravo10::GetMeasurementResponse destination{};
    const auto& third = handle.get_measurement(ravo10::GetMeasurementRequest{3}, destination);
    // This overload fills the caller's structure and returns a reference to it, not to a copy.
    EXPECT_EQ(&third, &destination);
    EXPECT_EQ(std::vector<float>(std::begin(third.voltage), std::end(third.voltage)),
              std::vector<float>(voltages.begin() + 75, voltages.end()));
    // Points from frames 1 and 3 must differ; if the frame number were ignored, the comparison
    // above would pass with identical frames.
    EXPECT_NE(voltages[25], voltages[75]);
    EXPECT_THROW(handle.get_measurement(4), XcallValueError);
    EXPECT_TRUE(handle.is_open()) << "a value error leaves the device open";
}

TEST_F(Ravo10Handle, KeepsSettingsIdentityAndProfile) {
    RavoDeviceHandle handle(URI);
    // Changes a record just read instead of building a new one, so the fields left alone keep the
    // device's values. The reserved word must survive the round trip as well.
    auto settings = handle.get_measurement_settings();
    settings.reserved1[0] = 7;
    settings.max_voltage = 3.3f;
    handle.set_measurement_settings(settings);
    const auto back = handle.get_measurement_settings();
    EXPECT_EQ(back.reserved1[0], 7);
    EXPECT_EQ(back.max_voltage, 3.3f);

    const auto identity = handle.get_identity_information();
    // The name is a byte array read here as a C string, so it has to end with a zero byte.
    EXPECT_STREQ(reinterpret_cast<const char*>(identity.controller_name), "RAVO10");
    EXPECT_EQ(identity.firmware_bugfix, 12);
    EXPECT_EQ(identity.hardware_bugfix, 3);
    EXPECT_EQ(identity.serial_number, 4242u);
    EXPECT_EQ(handle.get_device_rank().rank, ravo10::GetDeviceRankResponse::RANK_PRIMARY);
    EXPECT_EQ(handle.start_autocalibration(), ravo10::StartAutocalibrationResponse::CALIBRATION_OK);

    // Letters outside ASCII take more than one byte in UTF-8, so a length counted in characters
    // would cut the text short.
    const std::string profile = "{\"name\": \"стенд 1\"}";
    handle.set_profile(profile);
    EXPECT_EQ(handle.get_profile(), profile);
    // An empty profile has to replace the stored one, not leave it in place.
    handle.set_profile("");
    EXPECT_EQ(handle.get_profile(), "");
}

// Both libraries are loaded in one process and share function names, so each handle must reach its
// own. The RAVO10 handle is deferred because this test lists no RAVO10 device and the version
// needs none.
TEST(Ravo02Handle, IsKeptApartFromTheRavo10One) {
    DeviceTableFile table("TARVEL_RAVO02_DEVICES");
    table.set_devices({{URI, test::table_device("RAVO02")}});
    ravo02::RavoDeviceHandle handle(URI);
    EXPECT_EQ(handle.lib_version(), "00.02.02");
    EXPECT_EQ(ravo10::RavoDeviceHandle(URI, true).lib_version(), "01.00.02");
    auto settings = handle.get_measure_settings();
    settings.measure_flags = ravo02::MeasureSettingsRequest::CURRENT_SENSE_MODE_25MA;
    handle.set_measure_settings(settings);
    EXPECT_EQ(handle.get_measure_settings().measure_flags, 3u);
    EXPECT_EQ(handle.calibrate(), 0);
    EXPECT_EQ(handle.analog_data(0).voltage_code[0], 32767) << "0 V at the start of the period";
}

// These commands concern the library as a whole, so they run with no handle and no device table.
TEST(RavoLibraries, LibraryWideCommandsSucceedOnEachFamily) {
    EXPECT_NO_THROW(ravo10::library().xcall.reset_locks());
    EXPECT_NO_THROW(ravo10::library().xcall.fix_usbser_sys());
    EXPECT_NO_THROW(ravo02::library().xcall.reset_locks());
    EXPECT_NO_THROW(ravo02::library().xcall.fix_usbser_sys());
}

}  // namespace
}  // namespace tarvel::core
