/*
 * Checks the layer between the program and the device libraries: result codes turned into
 * exceptions, the choice of library file, the handling of logged messages, loading failures and
 * the filling of record fields. The log tests call `write_library_log` themselves, so they need no
 * real library. `run_library_call` marks the span of one call, `library_messages_of_last_call`
 * gives what was logged in it, and `check_result` puts that text into its error. The loading tests
 * share a fixture that points the program directory at an empty temporary tree and sets it to the
 * build root afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <typeinfo>

#include "core/ivmeasurer/ravo10/ravo10_records.h"
#include "core/program_dir.h"
#include "core/xcall/library_messages.h"
#include "core/xcall/xcall_errors.h"
#include "core/xcall/xcall_library.h"
#include "core/xcall/xcall_records.h"
#include "tests/support/test_support.h"

namespace tarvel::core {
namespace {

Q_LOGGING_CATEGORY(sample_device_log, "sample-device")

TEST(XcallResultCodes, BecomeTheirErrorClasses) {
    struct Case {
        int code;
        const std::type_info* type;  // null for no error
        bool runtime;
        const char* meaning;
    };
    // The last two rows lie on either side of the named codes 0 to -4: a positive code and one
    // just below the range both have to give the unknown error rather than pass as success.
    const Case cases[] = {
        {0, nullptr, false, ""},
        {-1, &typeid(XcallDeviceUndefinedError), true, "device undefined"},
        {-2, &typeid(XcallNotImplementedError), true, "not implemented"},
        {-3, &typeid(XcallValueError), false, "invalid value"},
        {-4, &typeid(XcallNoDeviceError), true, "no device"},
        {1, &typeid(XcallUnknownError), true, "unknown code"},
        {-5, &typeid(XcallUnknownError), true, "unknown code"},
    };
    const std::string call = "ravo_get_status on com:///dev/ttyACM0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.type == nullptr) {
            EXPECT_NO_THROW(check_result(c.code, call));
            continue;
        }
        try {
            check_result(c.code, call);
            ADD_FAILURE() << "no error";
        } catch (const XcallError& e) {
            // The catch takes the base class, and `typeid` of the reference gives the type of the
            // object really thrown. A parent or a subclass of the expected class therefore fails
            // here, which a catch of that class alone would not show.
            EXPECT_TRUE(typeid(e) == *c.type) << e.type_name();
            // These casts pin the other base classes that callers may catch. Code -3 has to be a
            // ValueError and no RuntimeError, while -2 has to be a RuntimeError and a
            // NotImplementedError at once.
            EXPECT_EQ(dynamic_cast<const RuntimeError*>(&e) != nullptr, c.runtime);
            EXPECT_EQ(dynamic_cast<const ValueError*>(&e) != nullptr, c.code == -3);
            EXPECT_EQ(dynamic_cast<const NotImplementedError*>(&e) != nullptr, c.code == -2);
            EXPECT_EQ(e.message(),
                      call + " returned " + std::to_string(c.code) + " (" + c.meaning + ")");
        }
    }
}

TEST(XcallPlatform, ChoosesTheLibraryFileBySystemAndMachine) {
    struct Case {
        const char* system;
        int bits;
        const char* machine;
        const char* path;
    };
    // On Windows the pointer width decides, so the same AMD64 machine gets win32 for 32 bits and
    // win64 for 64. Elsewhere aarch64 has its own directory, and the other rows, even 32-bit
    // armv7l and FreeBSD, fall to the debian one.
    const Case cases[] = {
        {"windows", 32, "AMD64", "ravo-win32/ravo.dll"},
        {"windows", 64, "AMD64", "ravo-win64/ravo.dll"},
        {"linux", 64, "aarch64", "ravo-arm64/libravo.so"},
        {"linux", 64, "x86_64", "ravo-debian/libravo.so"},
        {"freebsd", 64, "amd64", "ravo-debian/libravo.so"},
        {"gnu/linux", 32, "armv7l", "ravo-debian/libravo.so"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform_library_path("ravo", c.system, c.bits, c.machine), c.path) << c.system;
    }
    EXPECT_EQ(platform_library_path("tvmux", "linux", 64, "x86_64"), "tvmux-debian/libtvmux.so");
    EXPECT_EQ(platform_library_path("rodez", "windows", 64, "AMD64"), "rodez-win64/rodez.dll");
    try {
        // An unsupported system has to throw instead of falling back to the debian directory as
        // freebsd does.
        platform_library_path("ravo", "darwin", 64, "arm64");
        ADD_FAILURE() << "no error";
    } catch (const NotImplementedError& e) {
        EXPECT_EQ(e.message(), "Unsupported platform darwin");
    }
}

TEST(XcallLog, WarningsAndErrorsReachStandardErrorAsBareText) {
    for (int level = 0; level <= 5; ++level) {
        // The text holds a Cyrillic letter, so the check also covers the conversion from wide
        // characters to the encoded output.
        const QString printed = test::capture_stderr(
            [&] { write_library_log(sample_device_log(), level, L"Device on COM3 \u0444 lost"); });
        // Only levels 1 and 2 may print. The expected text has no category or level in front, just
        // the message and a line end; levels 0 and 3 to 5 have to leave standard error empty.
        if (level == 1 || level == 2) {
            EXPECT_EQ(printed, QStringLiteral("Device on COM3 \u0444 lost\n")) << level;
        } else {
            EXPECT_EQ(printed, QString()) << level;
        }
    }
}

TEST(XcallLog, AFailedCallSaysWhatTheLibraryLoggedDuringIt) {
    // Levels 1 and 2 also print, so the output is captured and dropped to keep it out of the
    // test's own.
    const auto log = [](int level, const wchar_t* text) {
        test::capture_stderr([&] { write_library_log(sample_device_log(), level, text); });
    };
    // Logged outside a call, so it must not turn up in the messages of the call that follows.
    log(1, L"before any call");
    // Of the three messages logged inside, level 3 is left out and the other two are joined with
    // "; " in the order they came, not by level. The lambda's result is handed back as the code.
    const int code = run_library_call([&] {
        log(2, L"port busy");
        log(3, L"info is not kept");
        log(1, L"gave up \u0444");
        return XCALL_ERROR;
    });
    // Collecting has to end with the call: this warning comes before the messages are read, yet
    // must not be among them.
    log(1, L"after the call");
    const std::string said = library_messages_of_last_call();
    EXPECT_EQ(said, "port busy; gave up \u0444");
    try {
        check_result(code, "sample_open on com:///dev/ttyACM0", said);
        ADD_FAILURE() << "no error";
    } catch (const XcallDeviceUndefinedError& e) {
        EXPECT_EQ(e.message(),
                  "sample_open on com:///dev/ttyACM0 returned -1 (device undefined); the "
                  "library says: port busy; gave up \u0444");
    }
    // A successful call that logs nothing has to clear the earlier messages, or a later failure
    // would be blamed on them.
    run_library_call([] { return XCALL_OK; });
    EXPECT_EQ(library_messages_of_last_call(), "") << "each call starts afresh";
}

class XcallLoading : public ::testing::Test {
  protected:
    // `dir` is constructed before this body runs, although it is declared further down, so its
    // path is ready here. In the destructor the program directory is changed first and the
    // temporary tree is removed after it, as members are destroyed after the body.
    XcallLoading() { set_program_dir(dir.path()); }
    ~XcallLoading() override { set_program_dir(test::build_root()); }

    // Expects an OSError of the given kind whose message names the library file.
    template <typename Kind>
    void expect_load_error() {
        // Worked out for the machine the test runs on, with 8 bytes per pointer giving 64 bits, so
        // the expected name suits the current platform.
        const std::string file = platform_library_path("sample", current_system_name(),
                                                       sizeof(void*) * 8, current_machine());
        try {
            XcallLibrary library(QStringLiteral("devices"), "sample", "sample_", nullptr);
            // Reached only if the constructor did not throw. The catch also accepts classes
            // derived from `Kind`; an exception of another type leaves the function and fails the
            // test.
            ADD_FAILURE() << "loaded";
        } catch (const Kind& e) {
            EXPECT_NE(e.message().find(dir.path().toStdString() + "/devices/" + file),
                      std::string::npos)
                << e.message();
        }
    }

    QTemporaryDir dir;
};

TEST_F(XcallLoading, MissingLibraryIsAFileNotFoundErrorNamingTheFile) {
    expect_load_error<FileNotFoundError>();
}

TEST_F(XcallLoading, FileThatIsNoLibraryIsAnOSErrorNamingTheFile) {
    const std::string file = platform_library_path("sample", current_system_name(),
                                                   sizeof(void*) * 8, current_machine());
    const QString path = dir.path() + "/devices/" + QString::fromStdString(file);
    // The library path has a directory of its own below devices, and QFile does not create missing
    // directories.
    QDir().mkpath(QFileInfo(path).path());
    QFile library(path);
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.write("not a shared library");
    // Closing flushes the text to disk, so the loader finds a file that exists but has the wrong
    // content.
    library.close();
    expect_load_error<OSError>();
}

TEST(XcallRecords, ArrayFieldsTakeShorterSequencesAndRefuseLongerOnes) {
    ravo10::MeasurementSettingsRequest record{};
    // Filled with a non-zero pattern first, so that elements which `assign_array` leaves alone
    // would show up in the loop below.
    std::fill(std::begin(record.reserved1), std::end(record.reserved1), 0xAA);
    // Three values go into 19 elements: indices 0 to 2 take them and 3 to 18 have to become 0. The
    // 20 values further down are one too many.
    assign_array(record.reserved1, {1, 2, 3});
    EXPECT_EQ(record.reserved1[2], 3);
    for (int i = 3; i < 19; ++i) {
        EXPECT_EQ(record.reserved1[i], 0) << i;
    }
    EXPECT_THROW(assign_array(record.reserved1, std::vector<int>(20, 1)), ValueError);
    EXPECT_EQ(record.reserved1[0], 1) << "a refused sequence changes nothing";

    ravo10::GetIdentityInformationResponse identity{};
    assign_bytes(identity.controller_name, "RAVO10");
    EXPECT_EQ(identity.controller_name[5], '0');
    EXPECT_EQ(identity.controller_name[6], 0);
    EXPECT_THROW(assign_bytes(identity.controller_name, std::string(17, 'x')), ValueError);
}

TEST(XcallRecords, ConstantTestsAreTheBitwiseAnd) {
    using Status = ravo10::CheckMeasurementStatusResponse;
    EXPECT_TRUE(flag_set(std::uint8_t{1}, Status::MEASUREMENT_COMPLETE));
    EXPECT_TRUE(flag_set(std::uint8_t{3}, Status::MEASUREMENT_COMPLETE));
    EXPECT_FALSE(flag_set(std::uint8_t{2}, Status::MEASUREMENT_COMPLETE));
    // This constant is 0, and any value ANDed with 0 gives 0, so `flag_set` is false for it even
    // when the status is exactly 0. Code that needs the incomplete state has to test that
    // MEASUREMENT_COMPLETE is not set.
    EXPECT_FALSE(flag_set(std::uint8_t{0}, Status::MEASUREMENT_NOT_COMPLETE));
    EXPECT_FALSE(flag_set(std::uint8_t{1}, Status::MEASUREMENT_NOT_COMPLETE)) << "constant 0";
}

}  // namespace
}  // namespace tarvel::core
