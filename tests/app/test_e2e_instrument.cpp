// The built tarvel-k on the instrument's side: a start without channel paths answered on
// screen (Xvfb and xdotool) over pseudo-terminals, and GPIO value files that press the
// pedal and take screenshots.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "tests/app/pseudo_terminals.h"
#include "tests/support/device_table_file.h"
#include "tests/support/test_support.h"

namespace tarvel::test {
namespace {

// tarvel-k running in a directory of its own (its working directory, with "cur.ini").
class RunningProgram {
  public:
    RunningProgram(const QStringList& arguments, const QProcessEnvironment& environment,
                   const QString& work_dir) {
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(work_dir);
        process_.start(build_root() + "/tarvel-k", arguments);
    }
    ~RunningProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Waits until `text` has appeared on standard error (or standard output).
    bool wait_for(const QString& text, int timeout_ms = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (!err_.contains(text) && !out_.contains(text) && clock.elapsed() < timeout_ms &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(50);
            read();
        }
        read();
        return err_.contains(text) || out_.contains(text);
    }
    // Ends the program as a service manager would; its exit status.
    int terminate() {
        process_.terminate();
        if (!process_.waitForFinished(30000)) {
            return -1;
        }
        read();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    const QString& err() const { return err_; }
    const QString& out() const { return out_; }

  private:
    void read() {
        err_ += QString::fromLocal8Bit(process_.readAllStandardError());
        out_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
    }

    QProcess process_;
    QString err_;
    QString out_;
};

bool xdotool(const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.start("xdotool", arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        return false;
    }
    if (output != nullptr) {
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }
    return true;
}

class InstrumentRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(build_root() + "/cur.ini", work_.filePath("cur.ini")));
        environment_.remove("TARVEL_ERROR_WINDOW_AUTOCLOSE_MS");
        environment_.insert("TARVEL_RAVO10_DEVICES", table_.dir() + "/devices.json");
    }

    QTemporaryDir work_;
    DeviceTableFile table_{"TARVEL_RAVO10_DEVICES"};
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

// Two compatible measurers among other ports: the operator ticks both by keyboard on the
// real window, and the live loop runs on them.
TEST_F(InstrumentRun, AStartWithoutChannelsMeasuresTheChosenPorts) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") ||
        QStandardPaths::findExecutable("xdotool").isEmpty()) {
        GTEST_SKIP() << "needs an X display and xdotool";
    }
    PseudoTerminals ports({"ttyACM0", "ttyACM1", "ttyACM2", "ttyUSB0"});
    table_.set_devices({
        {ports.url("ttyACM0").toStdString(), table_device("RAVO10")},
        {ports.url("ttyACM1").toStdString(), table_device("ORLA5")},
        {ports.url("ttyACM2").toStdString(), table_device("RAVO10", {2, 0, 0})},
        {ports.url("ttyUSB0").toStdString(), table_device("RAVO10")},
    });
    environment_.insert("TARVEL_SERIAL_DEVICE_DIR", ports.dir());
    environment_.insert("QT_QPA_PLATFORM", "xcb");
    RunningProgram program({"--no-sound", "--en"}, environment_, work_.path());

    ASSERT_TRUE(program.wait_for(ports.url("ttyACM2") + " is not KELVO controller"))
        << program.err().toStdString();
    QString window;
    QElapsedTimer clock;
    clock.start();
    while (!xdotool({"search", "--onlyvisible", "--name", "^Select COM-ports$"}, &window) &&
           clock.elapsed() < 20000) {
        QThread::msleep(100);
    }
    ASSERT_FALSE(window.isEmpty()) << program.err().toStdString();
    window = window.split('\n').first();
    // Keys go to the focused window: on a loaded machine a window just found may not have
    // the focus yet, so wait until it has.
    QString focused;
    while ((!xdotool({"windowfocus", "--sync", window}) || !xdotool({"getwindowfocus"}, &focused) ||
            focused != window) &&
           clock.elapsed() < 40000) {
        QThread::msleep(50);
    }
    ASSERT_EQ(focused, window) << program.err().toStdString();
    // Entries: ttyACM0, ttyUSB0, Virtual, None, then OK.
    ASSERT_TRUE(xdotool({"key", "--window", window, "--delay", "80", "space", "Tab", "space", "Tab",
                         "Tab", "Tab", "space"}));

    EXPECT_TRUE(program.wait_for("First curve pair drawn")) << program.err().toStdString();
    EXPECT_EQ(program.terminate(), 0) << program.err().toStdString();
    EXPECT_EQ(program.out().count(" is not KELVO controller"), 2) << program.out().toStdString();
    EXPECT_FALSE(program.out().contains(ports.url("ttyACM0") + " is not"));
    EXPECT_FALSE(program.err().contains("did not end"));
}

// Value files under a temporary GPIO root: the screenshot pin going high takes a screenshot,
// the pedal's level reaches the window, and a pin that is not exported is reported once.
TEST_F(InstrumentRun, GpioFilesPressThePedalAndTakeScreenshots) {
    QTemporaryDir gpio;
    ASSERT_TRUE(gpio.isValid());
    const auto set_pin = [&](int pin, const char* value) {
        QDir().mkpath(gpio.filePath(QString("gpio%1").arg(pin)));
        QFile file(gpio.filePath(QString("gpio%1/value").arg(pin)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(value);
    };
    set_pin(5, "0\n");
    set_pin(6, "0\n");
    environment_.insert("TARVEL_GPIO_ROOT", gpio.path());
    environment_.insert("QT_QPA_PLATFORM", "offscreen");
    const QStringList arguments = {"-a",
                                   "virtual",
                                   "-b",
                                   "virtual",
                                   "--no-sound",
                                   "--window",
                                   "embedded",
                                   "--freeze-gpio",
                                   "5",
                                   "--freeze-gpio-inverted",
                                   "--screenshot-gpio",
                                   "6",
                                   "--screenshot-no-save-as-dialog"};
    {
        RunningProgram program(arguments, environment_, work_.path());
        ASSERT_TRUE(program.wait_for("First curve pair drawn")) << program.err().toStdString();
        // Inverted: the low level read first is a pressed pedal.
        EXPECT_TRUE(program.wait_for("Pedal GPIO state changed to LOW"));
        EXPECT_TRUE(program.wait_for(
            "Screenshot GPIO state changed to LOW => no  need to take a screenshot"));
        set_pin(6, "1\n");
        EXPECT_TRUE(
            program.wait_for("Screenshot GPIO state changed to HIGH => need to take a screenshot"));
        EXPECT_TRUE(program.wait_for("Screenshot saved to: ")) << program.err().toStdString();
        set_pin(5, "1\n");
        EXPECT_TRUE(program.wait_for("Pedal GPIO state changed to HIGH"));
        EXPECT_EQ(program.terminate(), 0) << program.err().toStdString();
    }
    EXPECT_FALSE(QDir(work_.path()).entryList({"*.png"}, QDir::Files, QDir::NoSort).isEmpty() &&
                 QDir(work_.filePath("Tarvel K")).entryList({"*.png"}).isEmpty())
        << "no screenshot written";

    // Pin 7 was never exported: one warning until it is (the reader's own test polls it for
    // longer), then its level.
    RunningProgram program({"-a", "virtual", "--no-sound", "--freeze-gpio", "7"}, environment_,
                           work_.path());
    ASSERT_TRUE(program.wait_for("Cannot read GPIO 7: ")) << program.err().toStdString();
    ASSERT_TRUE(program.wait_for("First curve pair drawn")) << program.err().toStdString();
    set_pin(7, "1\n");
    EXPECT_TRUE(program.wait_for("Pedal GPIO state changed to HIGH"));
    EXPECT_EQ(program.err().count("Cannot read GPIO 7: "), 1) << program.err().toStdString();
    EXPECT_EQ(program.terminate(), 0);
}

}  // namespace
}  // namespace tarvel::test
