// The tvmux driver against the stand-in library: the chain, switching line A, the error
// mapping and the close-on-error rule.

#include <gtest/gtest.h>

#include "core/analogmultiplexer/analog_multiplexer.h"
#include "core/xcall/xcall_errors.h"
#include "tests/support/device_table_file.h"

namespace tarvel::core {
namespace {

using test::DeviceTableFile;
using test::LogRecorder;
using tvmux::GetChainStructureResponse;

const std::string URI = "com:///dev/ttyMUX";

// Builds one device record for the table. The default chain codes 1, 0, 2 give two modules, as
// code 0 stands for no module in the chain. The 300 in the hardware version does not fit in one
// byte, so a reader that kept eight bits per number would fail the identity test.
nlohmann::json mux_device(std::vector<int> chain = {1, 0, 2}) {
    return {{"product_name", "tvmux"},
            {"controller_name", "tvmux-ctl"},
            {"hardware_version", {2, 1, 300}},
            {"firmware_version", {1, 4, 7}},
            {"serial_number", 77},
            {"chain", chain}};
}

// Fills the table in the constructor, before a test body opens its first multiplexer. GoogleTest
// builds a new fixture for each test, so a record changed by one test is set back to the default
// for the next.
class TvmuxMultiplexer : public ::testing::Test {
  protected:
    TvmuxMultiplexer() { table.set_devices({{URI, mux_device()}}); }
    DeviceTableFile table{"TARVEL_TVMUX_DEVICES"};
};

TEST(ChainOf, KeepsLineAAndABModulesAndSkipsEveryOtherCode) {
    struct Case {
        std::vector<std::uint8_t> codes;
        std::vector<ModuleTypes> chain;
    };
    using M = ModuleTypes;
    // In {3, 1, 255} just the middle code is a known module, so the result has one entry and not
    // three. The last case fills 16 codes, and the empty one must give an empty chain.
    const Case cases[] = {
        {{1, 0, 2}, {M::MODULE_TYPE_A, M::MODULE_TYPE_AB}},
        {{3, 1, 255}, {M::MODULE_TYPE_A}},
        {{}, {}},
        {std::vector<std::uint8_t>(16, 2), std::vector<M>(16, M::MODULE_TYPE_AB)},
    };
    for (const Case& c : cases) {
        // The braces zero the codes that a case does not set. Code 0 is skipped, so a case of
        // three codes does not pick up modules from the rest of the array.
        GetChainStructureResponse record{};
        record.chain_length = 0;  // not consulted
        std::copy(c.codes.begin(), c.codes.end(), record.chain_structure);
        EXPECT_EQ(chain_of(record), c.chain) << c.codes.size() << " codes";
    }
}

TEST_F(TvmuxMultiplexer, ReadsItsChainAtOpeningAndNumbersOnlyPresentModules) {
    // With the flag set nothing is opened, so the chain is still empty and even channel 1 of
    // module 1 is out of range.
    AnalogMultiplexer deferred(URI, true);
    EXPECT_TRUE(deferred.get_chain_info().empty());
    EXPECT_FALSE(deferred.is_correct_output(MultiplexerOutput(1, 1))) << "nothing valid unopened";

    AnalogMultiplexer multiplexer(URI);
    EXPECT_EQ(multiplexer.get_chain_info(),
              (std::vector<ModuleTypes>{ModuleTypes::MODULE_TYPE_A, ModuleTypes::MODULE_TYPE_AB}));
    // The arguments are channel, then module. The AB module has the third code of the chain but is
    // module 2, because the 0 before it takes no number; module 3 therefore does not exist.
    EXPECT_TRUE(multiplexer.is_correct_output(MultiplexerOutput(64, 2)));
    EXPECT_FALSE(multiplexer.is_correct_output(MultiplexerOutput(1, 3)));
}

TEST_F(TvmuxMultiplexer, SwitchesLineAAndReadsItBack) {
    AnalogMultiplexer multiplexer(URI);
    EXPECT_FALSE(multiplexer.get_connected_channel());
    multiplexer.connect_channel(MultiplexerOutput(10, 2));
    EXPECT_EQ(multiplexer.get_connected_channel(), MultiplexerOutput(10, 2));
    multiplexer.disconnect_all_channels();
    EXPECT_FALSE(multiplexer.get_connected_channel());
}

TEST_F(TvmuxMultiplexer, RejectsAnOutputBeyondTheChainWithoutCallingTheLibrary) {
    AnalogMultiplexer multiplexer(URI);
    multiplexer.connect_channel(MultiplexerOutput(3, 1));
    // Recording starts after the valid connection, so a record found below can come from the
    // rejected outputs alone.
    LogRecorder log("tvmux");
    // Each output breaks one limit: module 3 of a chain of two, channel 0 below the range and
    // channel 65 above it.
    for (const MultiplexerOutput& output :
         {MultiplexerOutput(1, 3), MultiplexerOutput(0, 1), MultiplexerOutput(65, 1)}) {
        EXPECT_THROW(multiplexer.connect_channel(output), BadMultiplexerOutputError);
    }
    EXPECT_TRUE(log.records().empty()) << "the library was called";
    // Asking for the channel goes to the library itself, so this has to follow the check that the
    // log is empty.
    EXPECT_EQ(multiplexer.get_connected_channel(), MultiplexerOutput(3, 1)) << "closed or changed";
}

TEST_F(TvmuxMultiplexer, GivesItsIdentityDecoded) {
    const MultiplexerIdentityInformation identity =
        AnalogMultiplexer(URI).get_identity_information();
    EXPECT_EQ(identity.manufacturer, "Tarvel");
    EXPECT_EQ(identity.product_name, "tvmux");
    EXPECT_EQ(identity.controller_name, "tvmux-ctl");
    EXPECT_EQ(identity.hardware_version, (std::array<int, 3>{2, 1, 300}));
    EXPECT_EQ(identity.firmware_version, (std::array<int, 3>{1, 4, 7}));
    EXPECT_EQ(identity.reserved, "");
    EXPECT_EQ(identity.serial_number, 77);
}

// Every device command closes the device on a runtime error and passes a value error with the
// device left open; each error is of the kind its result code names.
TEST_F(TvmuxMultiplexer, MapsResultCodesAndClosesOnRuntimeErrors) {
    struct Case {
        int code;
        bool closes;
        // A plain function pointer, so the functions in the table can capture nothing and get the
        // multiplexer as their argument.
        void (*expect)(AnalogMultiplexer&);
    };
    const auto raises = [](auto error) {
        return [](AnalogMultiplexer& multiplexer) {
            EXPECT_THROW(multiplexer.connect_channel(MultiplexerOutput(1, 1)), decltype(error));
        };
    };
    (void)raises;
    const Case cases[] = {
        {-1, true,
         [](AnalogMultiplexer& m) {
             EXPECT_THROW(m.connect_channel(MultiplexerOutput(1, 1)), XcallDeviceUndefinedError);
         }},
        {-2, true,
         [](AnalogMultiplexer& m) {
             EXPECT_THROW(m.disconnect_all_channels(), XcallNotImplementedError);
         }},
        {-3, false,
         [](AnalogMultiplexer& m) { EXPECT_THROW(m.get_connected_channel(), XcallValueError); }},
        {-4, true,
         [](AnalogMultiplexer& m) {
             EXPECT_THROW(m.get_identity_information(), XcallNoDeviceError);
         }},
        {-7, true,
         [](AnalogMultiplexer& m) {
             EXPECT_THROW(m.connect_channel(MultiplexerOutput(1, 1)), XcallUnknownError);
         }},
    };
    for (const Case& c : cases) {
        // Puts back a healthy record, since the previous case has changed the one in the table.
        table.set_devices({{URI, mux_device()}});
        AnalogMultiplexer multiplexer(URI);
        // The fault is set after construction, so opening the device and reading its chain succeed
        // and the error comes from the command under test.
        table.update_device(URI, {{"fail_from_call", 2}, {"fail_code", c.code}});
        c.expect(multiplexer);
        // With the fault switched off, the outcome of the next call depends on whether the device
        // was left open, not on the error code of the case.
        table.update_device(URI, {{"fail_from_call", 0}});
        LogRecorder log("tvmux");
        // A closed device fails in the library; an open one answers.
        if (c.closes) {
            EXPECT_THROW(multiplexer.get_connected_channel(), XcallDeviceUndefinedError)
                << "code " << c.code << " left the device open";
        } else {
            EXPECT_NO_THROW(multiplexer.get_connected_channel()) << "code " << c.code;
        }
    }
}

TEST_F(TvmuxMultiplexer, ReconnectsWhenTheDeviceIsBackAndReportsFailureOtherwise) {
    AnalogMultiplexer multiplexer(URI);
    table.update_device(URI, {{"unplugged", true}});
    EXPECT_THROW(multiplexer.connect_channel(MultiplexerOutput(1, 1)), XcallDeviceUndefinedError);
    EXPECT_NO_THROW(multiplexer.close_device()) << "closing swallows device errors";
    EXPECT_FALSE(multiplexer.reconnect());
    // The device comes back with three modules instead of two, which shows whether reconnecting
    // reads the chain or keeps the old one.
    table.update_device(URI, {{"unplugged", false}, {"chain", {2, 2, 2}}});
    EXPECT_TRUE(multiplexer.reconnect());
    EXPECT_EQ(multiplexer.get_chain_info().size(), 3u) << "the chain is read again";
    // Module 3 would be refused if outputs were still checked against the chain read at first
    // opening.
    multiplexer.connect_channel(MultiplexerOutput(64, 3));
}

TEST_F(TvmuxMultiplexer, FailsToConstructWhenNoDeviceAnswers) {
    EXPECT_THROW(AnalogMultiplexer("com:///dev/ttyNONE"), XcallDeviceUndefinedError);
    // Deferred opening lets the object exist without a device; reconnecting then reports the
    // failure as false instead of throwing.
    AnalogMultiplexer deferred("com:///dev/ttyNONE", true);
    EXPECT_FALSE(deferred.reconnect());
}

}  // namespace
}  // namespace tarvel::core
