// The tvmux stand-in library through its bindings: the device table's multiplexer fields and
// their faults, the line A that puts a channel's component under a measurer's probe, and the
// exported functions.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/analogmultiplexer/tvmux/tvmux_device_handle.h"
#include "core/ivmeasurer/ravo10/ravo10_device_handle.h"
#include "core/xcall/xcall_errors.h"
#include "tests/support/device_table_file.h"
#include "tests/support/test_support.h"

namespace tarvel::test {
namespace {

using core::XcallDeviceUndefinedError;
using core::XcallValueError;
using core::ravo10::RavoDeviceHandle;
using core::tvmux::TvmuxDeviceHandle;

const std::string MUX = "com:///dev/ttyMUX0";
// Each test wires a measurer of its own: the lines of a process outlive the devices.
const std::string METER = "com:///dev/ttyMETER0";
const std::string PROBED_METER = "com:///dev/ttyMETER1";

// A chain of three entries but only two modules: the entry 0 adds to the length and not to the
// modules, so channel keys may start with 1 or 2.
nlohmann::json mux_device(const nlohmann::json& fields = nlohmann::json::object()) {
    nlohmann::json device = {{"product_name", "tvmux"},
                             {"chain", {1, 0, 2}},
                             {"line_a", METER},
                             {"channels",
                              {{"1:1", {{"type", "resistor"}, {"value", 100.0}}},
                               {"1:2", {{"type", "short"}}},
                               {"2:64", {{"type", "resistor"}, {"value", 10000.0}}}}}};
    // Replaces whole top-level keys. A test that passes channels loses all three defaults instead
    // of adding to them.
    device.update(fields);
    return device;
}

TEST(TvmuxStandIn, RefusesATableWithAnImpossibleChainOrChannel) {
    struct Case {
        nlohmann::json fields;
        const char* reason;
    };
    // Each case breaks one rule and names the text that has to appear. The last ones would look
    // valid if they were merely converted: 1.5 would become 1, 2 to the power 40 cut to 32 bits
    // would be 0, -1 would wrap to 4294967295, and 256 in a byte would be 0.
    const Case cases[] = {
        {{{"chain", std::vector<int>(17, 1)}}, "chain of 17 modules is longer than 16"},
        {{{"chain", {1, 3}}}, "module type code 3 is none of"},
        {{{"chain", {1, -1}}}, "module type code -1 is none of"},
        {{{"channels", {{"1:0", {{"type", "short"}}}}}}, "channel 0 is outside 1 to 64"},
        {{{"channels", {{"1:65", {{"type", "short"}}}}}}, "channel 65 is outside 1 to 64"},
        {{{"channels", {{"3:1", {{"type", "short"}}}}}}, "module 3 is not in the chain of 2"},
        {{{"channels", {{"one", {{"type", "short"}}}}}}, "should be \"module:channel\""},
        // Numbers that would be cut or wrapped on the way into the device's records.
        {{{"chain", {1.5, 1}}}, "module type code should be an integer, not 1.5"},
        {{{"serial_number", std::uint64_t{1} << 40}},
         "serial_number 1099511627776 is outside 0 to 4294967295"},
        {{{"serial_number", -1}}, "serial_number -1 is outside 0 to 4294967295"},
        {{{"firmware_version", {1, 256, 0}}}, "firmware_version 256 is outside 0 to 255"},
    };
    DeviceTableFile table("TARVEL_TVMUX_DEVICES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A fresh recorder for each case, so the counts below cover this one opening and not the
        // cases before it.
        LogRecorder log("tvmux");
        table.set_devices({{MUX, mux_device(c.fields)}});
        try {
            TvmuxDeviceHandle handle(MUX);
            ADD_FAILURE() << "opened";
        } catch (const XcallDeviceUndefinedError& e) {
            // The reason has to reach the caller in the exception as well as the log, where it is
            // expected exactly once.
            EXPECT_NE(e.message().find(c.reason), std::string::npos) << e.message();
        }
        EXPECT_EQ(log.count(QString::fromStdString("device " + MUX + ": ")), 1);
        EXPECT_EQ(log.count(QString::fromUtf8(c.reason)), 1);
    }
    // The longest chain that is accepted, one module short of the refused 17. The default channels
    // stay in the table and fit, since modules 1 and 2 exist.
    table.set_devices({{MUX, mux_device({{"chain", std::vector<int>(16, 2)}})}});
    // The handle is a temporary that ends with this statement, which frees the port before the
    // malformed tables are tried.
    EXPECT_EQ(TvmuxDeviceHandle(MUX).get_chain_structure().chain_length, 16);

    // A table of the wrong shape says so, too.
    for (const nlohmann::json& shape :
         {nlohmann::json{1, 2, 3}, nlohmann::json{{"devices", {1, 2, 3}}},
          nlohmann::json{{"devices", {{MUX, 7}}}}}) {
        SCOPED_TRACE(shape.dump());
        LogRecorder log("tvmux");
        table.write(shape);
        // Three shapes fail alike: a list in place of the table, a list in place of the devices,
        // and a number in place of one device.
        EXPECT_THROW(TvmuxDeviceHandle handle(MUX), XcallDeviceUndefinedError);
        EXPECT_EQ(log.count(QStringLiteral("is malformed: ")), 1);
    }
}

TEST(TvmuxStandIn, SwitchesOnlyChannelsOfItsChain) {
    DeviceTableFile table("TARVEL_TVMUX_DEVICES");
    table.set_devices({{MUX, mux_device()}});
    TvmuxDeviceHandle handle(MUX);
    const auto chain = handle.get_chain_structure();
    EXPECT_EQ(chain.chain_length, 3);
    // Four entries are compared although the chain has three: the entry after the end must read 0.
    EXPECT_EQ(std::vector<int>(chain.chain_structure, chain.chain_structure + 4),
              (std::vector<int>{1, 0, 2, 0}));
    handle.set_channel_for_line_a(2, 64);
    // Channel 3 is not listed in the table and is still accepted. The chain and the range 1 to 64
    // decide what can be switched; the list only says which component is connected.
    handle.set_channel_for_line_b(1, 3);
    EXPECT_THROW(handle.set_channel_for_line_a(3, 1), XcallValueError) << "two modules only";
    EXPECT_THROW(handle.set_channel_for_line_a(1, 65), XcallValueError);
    // Still the channel set before the two refused calls, so a refusal does not disturb a
    // connection. The two lines are also kept apart: line B has its own channel.
    EXPECT_EQ(handle.get_channel_for_line_a().module_number, 2);
    EXPECT_EQ(handle.get_channel_for_line_a().channel_number, 64);
    EXPECT_EQ(handle.get_channel_for_line_b().channel_number, 3);
    handle.all_channels_off();
    // Module 0 and channel 0 stand for no connection; neither can be a real one, as both are
    // counted from 1.
    EXPECT_EQ(handle.get_channel_for_line_a().module_number, 0);
    EXPECT_EQ(handle.get_channel_for_line_b().channel_number, 0);
}

// The measurer on line A measures the component of the channel switched to.
TEST(TvmuxStandIn, PutsTheChannelsComponentUnderTheMeasurersProbe) {
    DeviceTableFile muxes("TARVEL_TVMUX_DEVICES");
    DeviceTableFile meters("TARVEL_RAVO10_DEVICES");
    // The multiplexer's line A must name the same port as the measurer in the other table, because
    // that address is what links the two devices.
    muxes.set_devices({{MUX, mux_device({{"line_a", PROBED_METER}})}});
    nlohmann::json meter = table_device("RAVO10");
    // Makes the measurement ready at the first status check, so the lambda below needs no waiting
    // loop.
    meter["instant"] = true;
    meters.set_devices({{PROBED_METER, meter}});
    TvmuxDeviceHandle mux(MUX);
    RavoDeviceHandle probe(PROBED_METER);

    // The largest voltage and current of one curve.
    const auto peaks = [&probe] {
        probe.start_measurement();
        EXPECT_EQ(probe.check_measurement_status().ready_status, 1) << "instant";
        double voltage = 0.0;
        double current = 0.0;
        // Four frames of 25 points cover the whole curve of 100 points, the number the device is
        // expected to hold here because the test does not change its settings.
        for (std::uint16_t frame = 0; frame < 4; ++frame) {
            const auto points = probe.get_measurement(frame);
            for (int i = 0; i < 25; ++i) {
                // Widening to double with braces gives std::max two arguments of the same type;
                // with a float it would not compile.
                voltage = std::max(voltage, std::abs(double{points.voltage[i]}));
                current = std::max(current, std::abs(double{points.current[i]}));
            }
        }
        return std::make_pair(voltage, current);
    };
    const auto own = peaks();
    // Volts divided by milliamperes give kiloohms. For a resistor both peaks fall on the same
    // point, so the ratio is its resistance whatever the source voltage. No channel is switched
    // yet, so the wiring alone does not replace the measurer's own component.
    EXPECT_NEAR(own.first / own.second, 1.0, 0.01) << "1 kOhm in kOhm: the table's own component";

    mux.set_channel_for_line_a(1, 1);
    const auto resistor = peaks();
    // The same ratio for channel 1:1 of the table: 100 ohms are 0.1 kOhm, with a tolerance of one
    // percent.
    EXPECT_NEAR(resistor.first / resistor.second, 0.1, 0.001) << "100 Ohm";
    mux.set_channel_for_line_a(2, 64);
    const auto large = peaks();
    EXPECT_NEAR(large.first / large.second, 10.0, 0.1) << "10 kOhm";
    mux.set_channel_for_line_a(1, 2);
    // Across a short the voltage vanishes while current flows, so here it is the voltage peak that
    // is checked.
    EXPECT_LT(peaks().first, 1e-6) << "a short";
    mux.set_channel_for_line_a(1, 5);
    EXPECT_LT(peaks().second, 1e-9) << "an unlisted channel is open";
    // Connects a resistor again first. After the open channel above, switching off would show no
    // current either way and would prove nothing.
    mux.set_channel_for_line_a(1, 1);
    mux.all_channels_off();
    // With all channels off the probe sees an open circuit. It does not go back to the 1 kOhm
    // component that it measured before the first switching.
    EXPECT_LT(peaks().second, 1e-9) << "no channel connected";
}

TEST(TvmuxStandIn, ExportsExactlyTheFunctionsOfItsLibrary) {
    const std::string file =
        build_root().toStdString() + "/core/analogmultiplexer/tvmux/tvmux-debian/libtvmux.so";
    // Loaded directly, without the bindings, so that the exported names themselves are tested.
    // RTLD_NOW reports an unresolved function already at this point.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"tvmux_set_logging_callback",
                             "tvmux_reset_locks",
                             "tvmux_fix_usbser_sys",
                             "tvmux_open_device",
                             "tvmux_close_device",
                             "tvmux_libversion",
                             "tvmux_get_profile",
                             "tvmux_set_profile",
                             "tvmux_get_identity_information",
                             "tvmux_get_chain_structure",
                             "tvmux_set_channel_for_line_a",
                             "tvmux_get_channel_for_line_a",
                             "tvmux_set_channel_for_line_b",
                             "tvmux_get_channel_for_line_b",
                             "tvmux_all_channels_off",
                             "tvmux_save_settings",
                             "tvmux_read_settings",
                             "tvmux_reset",
                             "tvmux_reboot_to_bootloader",
                             "tvmux_debug_read",
                             "tvmux_debug_write"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    // These names must not be found: a measuring function, one that belongs to the ravo libraries,
    // and a C++ function of the simulation. dlsym also looks through the libraries loaded as
    // dependencies, so none of those may offer them either.
    for (const char* name : {"tvmux_start_measurement", "ravo_open_device",
                             "_ZN6tarvel8platform9devicesim14common_devicesEv"}) {
        EXPECT_EQ(dlsym(library, name), nullptr) << name;
    }
    dlclose(library);
}

}  // namespace
}  // namespace tarvel::test
