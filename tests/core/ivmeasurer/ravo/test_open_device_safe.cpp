// Safe opening of RAVO10 devices of the stand-in's device table against compatibility files.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <typeinfo>

#include "core/ivmeasurer/ini_file.h"
#include "core/ivmeasurer/open_device_safe.h"
#include "core/ivmeasurer/ravo10/ravo10_device_handle.h"
#include "core/xcall/xcall_errors.h"
#include "tests/support/device_table_file.h"

namespace tarvel::core {
namespace {

using ravo10::RavoDeviceHandle;
using Result = SafeOpenResult<RavoDeviceHandle>;

const std::string URI = "com:///dev/ttySAFE";
// The first entry is a single version and the second a range; both count as masks. The name is in
// lower case although the device reports RAVO10, so the tests using this file also rely on the
// comparison ignoring case.
const char* const GOOD_CONFIG =
    "[Global]\nName = ravo10\n\n[01.00.02]\nfirst = 1.0.0\nsecond = 2.0.0-2.1.0\n";
const char* const FORCED_LINE =
    "Error occurred, but device will be opened because force_open flag is set to True";

class SafeOpening : public ::testing::Test {
  protected:
    SafeOpening() { table.set_devices({{URI, test::table_device("RAVO10", {1, 0, 0})}}); }

    // A null text writes nothing but still returns the path, which is how a test asks for a
    // missing file. Otherwise the old content is replaced, and the QFile closes on return, so the
    // text is on disk before the caller opens it.
    std::string config(const char* text) {
        const QString path = dir.path() + "/cur.ini";
        QFile file(path);
        if (text != nullptr && file.open(QIODevice::WriteOnly)) {
            file.write(text);
        }
        return path.toStdString();
    }

    Result open(const char* config_text, bool force) {
        return open_device_safe<RavoDeviceHandle>(URI, config(config_text),
                                                  ravo10::logging_callback, force);
    }

    // No handle of the run is left holding the port.
    static bool port_free() {
        // The probe closes its port when it goes out of scope, so a successful check does not make
        // the port busy for the next opening.
        try {
            RavoDeviceHandle probe(URI);
            return true;
        } catch (const XcallDeviceUndefinedError&) {
            return false;
        }
    }

    QTemporaryDir dir;
    test::DeviceTableFile table{"TARVEL_RAVO10_DEVICES"};
};

TEST_F(SafeOpening, ReturnsTheOpenHandleWithWhatItFound) {
    Result result = open(GOOD_CONFIG, false);
    EXPECT_TRUE(result.status);
    EXPECT_TRUE(result.handle->is_open());
    EXPECT_EQ(result.controller_name, "RAVO10");
    EXPECT_EQ(result.library_version, "01.00.02");
    EXPECT_EQ(result.firmware_version, "1.0.0");
    EXPECT_EQ(result.firmware_masks, (std::vector<std::string>{"1.0.0", "2.0.0-2.1.0"}));
}

// Runs each fault twice, first refused and then forced. What the forced result keeps shows how far
// the check got: an unknown library version leaves no identity, a wrong or missing name leaves the
// identity but no masks, and unfit firmware leaves both.
TEST_F(SafeOpening, FailedChecksRaiseOrAreOnlyLoggedWhenForced) {
    struct Case {
        const char* what;
        const char* config;  // null: no file
        // Merged over the default device. A braced list of pairs that start with a string becomes
        // a JSON object; a case without changes needs an explicit empty object, because plain
        // braces would give null, which update refuses.
        nlohmann::json device;
        const char* library_version;  // null: the stand-in's own
        // Compared with the thrown object's dynamic type. Catching the base class alone would
        // accept a sibling error.
        const std::type_info& error;
        std::string description;
        // What a forced run keeps.
        bool forced_has_identity;
        std::size_t forced_masks;
    };
    const std::string path = (dir.path() + "/cur.ini").toStdString();
    const Case cases[] = {
        {"unfit firmware",
         GOOD_CONFIG,
         {{"firmware_version", {0, 9, 0}}},
         nullptr,
         typeid(BadFirmwareVersion),
         "BadFirmwareVersion('RAVO10', '01.00.02', '0.9.0', ['1.0.0', '2.0.0-2.1.0'])",
         true,
         2},
        {"other model",
         GOOD_CONFIG,
         {{"controller_name", "RAVO02"}},
         nullptr,
         typeid(BadControllerName),
         "BadControllerName('RAVO02', '01.00.02', '1.0.0', [])",
         true,
         0},
        {"unknown library version", GOOD_CONFIG, nlohmann::json::object(), "09.09.09",
         typeid(BadConfig), "BadConfig('Library version 09.09.09 not found in config')", false, 0},
        {"no Global Name", "[Global]\n[01.00.02]\nfirst = 1.0.0\n", nlohmann::json::object(),
         nullptr, typeid(BadConfig), "BadConfig('Section Global parameter Name not found')", true,
         0},
        {"no file", nullptr, nlohmann::json::object(), nullptr, typeid(ConfigNotFound),
         "ConfigNotFound('" + path + "')", false, 0},
        {"identity not readable",
         GOOD_CONFIG,
         {{"fail_from_call", 1}, {"fail_code", -2}},
         nullptr,
         typeid(GINFError),
         "GINFError('ravo_get_identity_information on " + URI +
             " returned -2 (not implemented); the library says: ravo_get_identity_information: "
             "call 1 on " +
             URI +
             " fails (simulated fault) occurred while reading identity information (GINF not "
             "implemented?)')",
         false,
         0},
    };
    const std::string warning = "Try to open device on port " + URI + ": ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto device = test::table_device("RAVO10", {1, 0, 0});
        device.update(c.device);
        nlohmann::json whole = {{"devices", {{URI, device}}}};
        if (c.library_version != nullptr) {
            whole["library_version"] = c.library_version;
        }
        table.write(whole);
        // Without this the case with no file would find the one written for the case before it.
        QFile::remove(dir.path() + "/cur.ini");
        {
            test::LogRecorder log("ravo10");
            try {
                open(c.config, false);
                ADD_FAILURE() << "no error";
            } catch (const SafeOpenError& e) {
                EXPECT_TRUE(typeid(e) == c.error) << e.type_name();
                EXPECT_EQ(e.description(), c.description);
            }
            // A refused opening logs its reason exactly once and never the line about forcing. The
            // recorder lives in this block, so the forced run below starts with an empty log.
            EXPECT_EQ(log.count(QString::fromStdString(warning + c.description)), 1);
            EXPECT_EQ(log.count(FORCED_LINE), 0);
            EXPECT_TRUE(port_free());
        }
        test::LogRecorder log("ravo10");
        // The same fault now returns an open handle, with status false as the only sign in the
        // result that a check failed.
        Result result = open(c.config, true);
        EXPECT_FALSE(result.status);
        EXPECT_TRUE(result.handle->is_open());
        EXPECT_EQ(result.controller_name.has_value(), c.forced_has_identity);
        EXPECT_EQ(result.firmware_version.has_value(), c.forced_has_identity);
        EXPECT_EQ(result.firmware_masks.size(), c.forced_masks);
        // The stand-in's own lines, then the two lines of the report.
        const auto& records = log.records();
        // Guards the index arithmetic below, which would wrap around with fewer than two records.
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[records.size() - 2].type, QtWarningMsg);
        EXPECT_EQ(records[records.size() - 2].message,
                  QString::fromStdString(warning + c.description));
        EXPECT_EQ(records.back().type, QtCriticalMsg);
        EXPECT_EQ(records.back().message, FORCED_LINE);
    }
}

// Forcing overrides failed checks, but here there is no open handle to return, so both runs throw.
TEST_F(SafeOpening, ADeviceThatCannotBeOpenedIsRefusedEvenWhenForced) {
    table.update_device(URI, {{"unplugged", true}});
    for (const bool force : {false, true}) {
        EXPECT_THROW(open(GOOD_CONFIG, force), OpenDeviceError) << force;
    }
}

TEST_F(SafeOpening, AMalformedFileIsTheReadersErrorWithTheHandleClosed) {
    // Name appears twice in one section, which the reader rejects. The port must be free
    // afterwards, even though this is not one of the check's own failures.
    EXPECT_THROW(open("[Global]\nName = ravo10\nName = ravo02\n", false), IniFormatError);
    EXPECT_TRUE(port_free());
}

}  // namespace
}  // namespace tarvel::core
