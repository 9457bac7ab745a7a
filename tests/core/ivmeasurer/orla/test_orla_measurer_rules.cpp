// The Orla measurer's rules that need no device: addresses, the combination table, the device
// record in both directions, status codes, library files, and the simulated twin.

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/filemanager/json_file.h"
#include "core/ivmeasurer/orla/iv_measurer_orla.h"
#include "core/ivmeasurer/orla/iv_measurer_virtual_orla.h"
#include "core/ivmeasurer/orla/orla_combinations.h"
#include "core/ivmeasurer/orla/orla_library.h"
#include "core/ivmeasurer/orla/orla_status.h"
#include "core/product/tarvel_product.h"
#include "core/program_dir.h"

namespace tarvel::core {
namespace {

// The first number is the period, the second the points received. Each refusal breaks another
// limit: 1001 was received but is more than the 1000 accepted above, 1 is too short for a period,
// and 600 is more than the 512 received.
TEST(OrlaCurve, APeriodIsReadOnlyWithinTheReceivedPointsAndTheRecord) {
    EXPECT_EQ(IVMeasurerOrla::curve_point_count(122, 512), 122u);
    EXPECT_EQ(IVMeasurerOrla::curve_point_count(1000, 1000), 1000u);
    // A library that claims more points than its record holds would have them read beyond it.
    for (const auto& [period, received] :
         {std::pair<std::uint32_t, std::size_t>{1001, 4000}, {1, 512}, {600, 512}}) {
        EXPECT_THROW(IVMeasurerOrla::curve_point_count(period, received), RuntimeError)
            << period << " of " << received;
    }
}

// The protocol is matched in any letter case. A missing port stays nullopt, apart from any port
// value, and an empty host passes the parser, so it is left to fail on connecting.
TEST(OrlaAddress, ParsesHostAndPort) {
    struct Case {
        std::string url;
        OrlaAddress address;
    };
    const Case cases[] = {
        {"xmlrpc://192.168.1.20:8890", {"192.168.1.20", "8890"}},
        {"XMLRPC://192.168.1.20", {"192.168.1.20", std::nullopt}},
        {"XmlRpc://orla-1.lab", {"orla-1.lab", std::nullopt}},
        {"xmlrpc://", {"", std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IVMeasurerOrla::parse_url(c.url), c.address) << c.url;
    }
}

TEST(OrlaAddress, RefusesOtherProtocolsAndUnsafeAddresses) {
    for (const std::string url :
         {"http://192.168.1.20:8890", "com:///dev/ttyACM0", "xmlrpc:192.168.1.20", "virtual:"}) {
        try {
            IVMeasurerOrla::parse_url(url);
            ADD_FAILURE() << url;
        } catch (const ValueError& e) {
            EXPECT_STREQ(e.what(), "Wrong protocol for ORLA measurer") << url;
        }
    }
    // The host and port go into every request's URL: nothing may change its path or user.
    for (const std::string url :
         {"virtual", "xmlrpc://a:1:2", "xmlrpc://host/path:8888", "xmlrpc://user@host",
          "xmlrpc://host:88a", "xmlrpc://host:0", "xmlrpc://host:65536",
          "xmlrpc://host:", "xmlrpc://host?x=1", "xmlrpc://-host"}) {
        // Ports 0 and 65536 lie just outside 1 to 65535. A colon with nothing after it is refused,
        // although leaving out both colon and port is fine.
        EXPECT_THROW(IVMeasurerOrla::parse_url(url), ValueError) << url;
    }
}

TEST(OrlaCombinations, AllowsOnlyTheTable) {
    struct Case {
        // The order here is not that of MeasurementSettings, which takes sampling rate,
        // resistance, voltage and frequency.
        double frequency, voltage, resistance;
        bool allowed;
    };
    // A value is judged together with the others: 7.5 V passes at 100 Hz with 300 Ohm but not at 3
    // MHz with 100 Ohm, and 10 V takes 111 Ohm but not 112.
    const Case cases[] = {
        {100, 5, 1000, true},       {100, 5.0, 100, true},     {100, 7.5, 300, true},
        {3000000, 7.5, 100, false}, {3000000, 6.7, 670, true}, {6000000, 3, 300, true},
        {6000000, 4, 400, false},   {12000000, 2, 2000, true}, {12000000, 2.5, 100, false},
        {100, 10, 111, true},       {100, 10, 112, false},     {100, 12, 1000, false},
        {100, 2.5, 200, false},     {1000, 1, 2000, true},
    };
    for (const Case& c : cases) {
        // The sampling rate stays at 10000 even for a signal of 12 MHz, so the allowed rows also
        // show that the check does not weigh it against the frequency.
        const MeasurementSettings settings(10000, c.resistance, c.voltage, c.frequency);
        if (c.allowed) {
            EXPECT_NO_THROW(orla::check_combination(settings)) << c.voltage << " " << c.resistance;
        } else {
            EXPECT_THROW(orla::check_combination(settings), ValueError)
                << c.voltage << " " << c.resistance;
        }
    }
}

TEST(OrlaCombinations, ErrorsNameTheAllowedValues) {
    try {
        orla::check_combination(MeasurementSettings(10000, 100, 7.5, 3000000));
        FAIL();
    } catch (const ValueError& e) {
        // The whole text is compared, so the number format counts too: 3000000 is written without
        // an exponent and 5 without decimals.
        EXPECT_STREQ(e.what(),
                     "Invalid value of max voltage 7.5 V at the given value of probe signal "
                     "frequency 3000000 Hz.\nAllowable max voltage values: (1, 1.5, 2, 2.5, 3, "
                     "4, 4.5, 5, 6, 6.7) V.");
    }
    try {
        orla::check_combination(MeasurementSettings(10000, 200, 2.5, 100));
        FAIL();
    } catch (const ValueError& e) {
        // Here the voltage fits the frequency, so the error moves on to the resistance. A list of
        // one value keeps its trailing comma, as in (100,).
        EXPECT_STREQ(e.what(),
                     "Invalid value of internal resistance 200 Ohm at the given value of max "
                     "voltage 2.5 V.\nAllowable resistance values: (100,) Ohm.");
    }
}

// Tries each frequency with each voltage and each sensitivity, so a new option in the JSON file
// must fit the combination table with all the choices of the other two lists.
TEST(OrlaCombinations, EveryChoiceOfTheShippedOrlaOptionsIsAllowed) {
    const TarvelProduct product(read_json_file(
        runtime_path(QStringLiteral("core/product/orla_options.json")).toStdString()));
    const Parameters& options = product.parameters();
    // Without this bound an empty frequency list would pass, as the loops would check nothing.
    ASSERT_GE(options.frequency.size(), 5u);
    for (const auto& frequency : options.frequency) {
        for (const auto& voltage : options.voltage) {
            for (const auto& sensitive : options.sensitive) {
                // A frequency option holds the signal frequency first and the sampling rate
                // second, the reverse of their order in the constructor.
                EXPECT_NO_THROW(orla::check_combination(MeasurementSettings(
                    frequency.value[1], sensitive.value[0], voltage.value[0], frequency.value[0])))
                    << frequency.name << " " << voltage.name << " " << sensitive.name;
            }
        }
    }
}

TEST(OrlaDeviceRecord, ConvertsBothWays) {
    struct Case {
        double voltage, resistance, current_ma, read_back;
    };
    // The current is the voltage over the resistance in mA: 5 V over 1000 Ohm gives 5. For 10 V
    // over 111 Ohm the quotient is 90.09 but the record holds 90.
    const Case cases[] = {
        {5, 1000, 5, 1000},  {1, 2000, 0.5, 2000}, {10, 111, 90, 111},
        {6.7, 670, 10, 670}, {1, 100, 10, 100},    {10, 2000, 5, 2000},
    };
    for (const Case& c : cases) {
        const MeasurementSettings settings(12254, c.resistance, c.voltage, 100);
        const orla::OrlaSettings record = IVMeasurerOrla::device_record(settings, {});
        EXPECT_DOUBLE_EQ(record.max_current_m_a, c.current_ma) << c.voltage << " " << c.resistance;
        // Dividing back is not enough: 10 V over 90 mA is 111.11 Ohm, while exactly 111 is
        // expected.
        EXPECT_DOUBLE_EQ(IVMeasurerOrla::settings_of(record).internal_resistance, c.read_back);
    }
}

TEST(OrlaDeviceRecord, CarriesTheExtraValues) {
    OrlaExtraValues extra;
    // The capitals are deliberate input: names are matched in any case and read back in lower
    // case.
    extra.model_type = "Resistor";
    extra.mode = "AUTO";
    extra.model_nominal = 470;
    // Two seconds of precharge at 12254 Hz: 2 * 12254 = 24508.
    extra.n_charge_points = 24508;
    extra.n_points = 100;  // the device is always asked for N_POINTS
    const orla::OrlaSettings record =
        IVMeasurerOrla::device_record(MeasurementSettings(12254, 1000, 5, 100), extra);
    EXPECT_EQ(record.number_points, orla::N_POINTS);
    EXPECT_EQ(record.number_charge_points, 24508u);
    EXPECT_EQ(record.measure_flags, 1u);
    EXPECT_EQ(record.debug_model_type, orla::COMPONENT_MODEL_TYPE_RESISTOR);
    EXPECT_EQ(record.trigger_mode, orla::MODE_AUTO);
    EXPECT_EQ(record.debug_model_nominal, 470);

    const MeasurementSettings back = IVMeasurerOrla::settings_of(record);
    // The fifth value is the precharge delay, which the settings passed in did not have; it comes
    // from the charge points, 24508 / 12254 = 2.0.
    EXPECT_EQ(back, MeasurementSettings(12254, 1000, 5, 100, 2.0));
    const OrlaExtraValues read = IVMeasurerOrla::extra_values_of(record);
    EXPECT_EQ(read.model_type, "resistor");
    EXPECT_EQ(read.mode, "auto");
    EXPECT_EQ(read.n_points, 512);
    EXPECT_EQ(read.n_charge_points, 24508);

    // Less than a whole second of precharge reads back as none.
    extra.n_charge_points = 512;
    // 512 points at 12254 Hz last about 0.04 s, so the delay is empty rather than a fraction.
    EXPECT_FALSE(IVMeasurerOrla::settings_of(
                     IVMeasurerOrla::device_record(MeasurementSettings(12254, 1000, 5, 100), extra))
                     .precharge_delay);
    // An unknown model name does not throw but becomes the type NONE.
    extra.model_type = "diode";
    EXPECT_EQ(IVMeasurerOrla::device_record(MeasurementSettings(12254, 1000, 5, 100), extra)
                  .debug_model_type,
              orla::COMPONENT_MODEL_TYPE_NONE);
}

// A status has three outcomes: true for done, false for still running, and an exception for a
// failure. A failure returned as false would keep a caller polling until its timeout.
TEST(OrlaStatus, FailuresAreErrorsThatNeverFinish) {
    const std::string device = "xmlrpc://10.0.0.7:8888";
    EXPECT_TRUE(orla::operation_finished(orla::ORLA_OK, device));
    EXPECT_FALSE(orla::operation_finished(orla::ORLA_IN_PROGRESS, device));
    // The last entry is a bare number: a status outside the named ones must throw as well.
    for (const orla::OrlaStatus status :
         {orla::SERVER_RESPONSE_ERROR, orla::INTERNAL_SERVER_ERROR, orla::ORLA_VALUE_ERROR,
          orla::ORLA_TYPE_ERROR, orla::ORLA_FORMAT_ERROR, orla::ORLA_CONNECTION_ERROR,
          orla::OrlaStatus{7}}) {
        EXPECT_THROW(orla::operation_finished(status, device), RuntimeError) << int(status);
    }
    EXPECT_EQ(orla::status_text(orla::ORLA_CONNECTION_ERROR), "-6 (device not reachable)");
    try {
        // The loop above already requires this status to throw, so only the wording is checked
        // here.
        orla::operation_finished(orla::INTERNAL_SERVER_ERROR, device);
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.message(), "ORLA device " + device + " failed: -2 (error inside the device)");
    }
}

TEST(OrlaLibrary, FilesPerPlatform) {
    // The position in the list is part of the check: the XML-RPC utility library comes first and
    // the Orla library last.
    const auto linux_files = orla::library_files("linux", 64, "x86_64");
    ASSERT_EQ(linux_files.size(), 6u);
    EXPECT_EQ(linux_files.front(), "liborla-debian/libxmlrpc_util.so.4.51");
    EXPECT_EQ(linux_files.back(), "liborla-debian/liborla.so");
    // An unsupported machine on a known platform gives an empty list, while an unknown platform
    // throws, as darwin does below.
    EXPECT_TRUE(orla::library_files("linux", 64, "aarch64").empty());
    EXPECT_EQ(orla::library_files("windows", 32, "x86").back(), "liborla-win32/orla.dll");
    EXPECT_EQ(orla::library_files("windows", 64, "x86_64")[4],
              "liborla-win64/libxmlrpc_client.dll");
    try {
        orla::library_files("darwin", 64, "arm64");
        FAIL();
    } catch (const NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "Unsupported platform darwin");
    }
}

TEST(IVMeasurerVirtualOrla, EveryOpeningPutsTheOrlaDefaults) {
    IVMeasurerVirtualOrla measurer;
    EXPECT_EQ(measurer.get_settings(), MeasurementSettings(12254, 1000.0, 5.0, 100));
    // All four values differ from the defaults, so any one that survived the reopening would show
    // in the comparison after reconnect.
    measurer.set_settings(MeasurementSettings(10000, 4750, 12, 1000));
    measurer.close_device();
    // A closed device throws instead of returning the settings it had before.
    EXPECT_THROW(measurer.get_settings(), RuntimeError);
    EXPECT_TRUE(measurer.reconnect());
    EXPECT_EQ(measurer.get_settings(), MeasurementSettings(12254, 1000.0, 5.0, 100));
    // The simulated curve has 100 points, not the 122 whole samples that 12254 Hz gives in a
    // period of 100 Hz.
    EXPECT_EQ(measurer.measure_iv_curve().voltages.size(), 100u);

    // With true as the third argument the constructor leaves the device closed, and the defaults
    // arrive only with open_device.
    IVMeasurerVirtualOrla deferred("", "", true);
    EXPECT_THROW(deferred.get_settings(), RuntimeError);
    deferred.open_device();
    EXPECT_EQ(deferred.get_settings().sampling_rate, 12254);
}

}  // namespace
}  // namespace tarvel::core
