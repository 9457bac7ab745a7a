// The serial-port scan against the RAVO10 stand-in's device table.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "appcore/port_scan.h"
#include "core/errors.h"
#include "tests/support/device_table_file.h"
#include "tests/support/test_support.h"
#include "tests/support/working_directory.h"

namespace {

using tarvel::appcore::PortOpening;
using tarvel::appcore::PortPlatform;
using tarvel::appcore::PortScanEnvironment;

TEST(PortScan, DeviceUrlsByPlatform) {
    EXPECT_EQ(tarvel::appcore::port_url("COM3", PortPlatform::WINDOWS), QString("com:\\\\.\\COM3"));
    EXPECT_EQ(tarvel::appcore::port_url("/dev/ttyACM0", PortPlatform::LINUX),
              QString("com:///dev/ttyACM0"));
    // The result is tested for presence: these platforms yield no URL even for a plausible device
    // name, so a caller must check before using it.
    EXPECT_FALSE(tarvel::appcore::port_url("/dev/tty.usbmodem1", PortPlatform::MACOS));
    EXPECT_FALSE(tarvel::appcore::port_url("x", PortPlatform::OTHER));
}

TEST(PortScan, CandidatePortsByPlatform) {
    const QStringList windows = tarvel::appcore::candidate_ports(PortPlatform::WINDOWS);
    ASSERT_EQ(windows.size(), 256);
    EXPECT_EQ(windows.front(), "COM1");
    EXPECT_EQ(windows.back(), "COM256");
    // No count is asserted for Linux, so an empty list passes. Index 8 is the character just after
    // "/dev/tty": ttyACM0 has a letter there, tty0 a digit. The size check comes first to keep the
    // index in range.
    for (const QString& port : tarvel::appcore::candidate_ports(PortPlatform::LINUX)) {
        EXPECT_TRUE(port.startsWith("/dev/tty") && port.size() > 8 && port[8].isLetter())
            << port.toStdString();
    }
    try {
        tarvel::appcore::candidate_ports(PortPlatform::OTHER);
        ADD_FAILURE() << "no error";
    } catch (const tarvel::OSError& error) {
        EXPECT_EQ(error.message(), "Unsupported platform");
    }
}

// Runs find_ravo_ports with every contact to the machine replaced: the candidates and opening
// results are fixed here, and the callbacks collect into lines_ and denied_ what a user would be
// told.
class FindRavoPorts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(work_.filePath("cur.ini")));
        // ttyFAKE0 is left out, so no device answers there. ttyBUSY and ttyFAKE3 are listed as fit
        // devices, so only their opening result can keep them out of the scan's answer.
        table_.set_devices({
            {"com:///dev/ttyFAKE1", tarvel::test::table_device("RAVO10")},
            {"com:///dev/ttyFAKE2", tarvel::test::table_device("RAVO10", {2, 0, 0})},
            {"com:///dev/ttyFAKE3", tarvel::test::table_device("RAVO10")},
            {"com:///dev/ttyBUSY", tarvel::test::table_device("RAVO10")},
        });
    }

    QStringList scan(PortPlatform platform = PortPlatform::LINUX) {
        PortScanEnvironment environment;
        environment.platform = platform;
        environment.candidates = [] {
            return QStringList{"/dev/ttyFAKE0", "/dev/ttyFAKE1", "/dev/ttyBUSY", "/dev/ttyFAKE2",
                               "/dev/ttyFAKE3"};
        };
        environment.open = [](const QString& port) {
            return port == "/dev/ttyBUSY"    ? PortOpening::FAILED
                   : port == "/dev/ttyFAKE3" ? PortOpening::PERMISSION_DENIED
                                             : PortOpening::OPENED;
        };
        environment.print_line = [this](const QString& line) { lines_ << line; };
        environment.permission_denied = [this](const QString& port) { denied_ << port; };
        return tarvel::appcore::find_ravo_ports(environment);
    }

    tarvel::test::WorkingDirectory work_;
    tarvel::test::DeviceTableFile table_{"TARVEL_RAVO10_DEVICES"};
    QStringList lines_;
    QStringList denied_;
};

TEST_F(FindRavoPorts, KeepsCompatibleMeasurersInCandidateOrder) {
    EXPECT_EQ(scan(), QStringList({"com:///dev/ttyFAKE1"}));
    // A port that does not open is dropped silently; absent and unfit devices are named, and
    // a port the user may not open is told apart.
    EXPECT_EQ(lines_, QStringList({"com:///dev/ttyFAKE0 is not KELVO controller",
                                   "com:///dev/ttyFAKE2 is not KELVO controller"}));
    EXPECT_EQ(denied_, QStringList({"/dev/ttyFAKE3"}));
}

TEST_F(FindRavoPorts, RefusesEveryPortWithoutCompatibilityFile) {
    ASSERT_TRUE(QFile::remove(work_.filePath("cur.ini")));
    EXPECT_TRUE(scan().isEmpty());
    // One line each for ttyFAKE0, ttyFAKE1 and ttyFAKE2. The busy and the denied port stop at
    // opening and print nothing here.
    EXPECT_EQ(lines_.size(), 3);
}

TEST_F(FindRavoPorts, ProbesNoPortWhereThePlatformHasNoUrlForm) {
    // The same candidates are offered, but without a URL none is probed, so not even a refusal is
    // printed.
    EXPECT_TRUE(scan(PortPlatform::MACOS).isEmpty());
    EXPECT_TRUE(lines_.isEmpty());
}

}  // namespace
