// The port selection at start: the rules of its result, the window under the operator's
// finger, and the whole scan on pseudo-terminals against the RAVO10 stand-in's device table.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

#include "app/list_ports.h"
#include "app/port_scan_progress_window.h"
#include "app/port_selection_window.h"
#include "tests/app/long_port_urls.h"
#include "tests/app/port_operator.h"
#include "tests/app/pseudo_terminals.h"
#include "tests/support/device_table_file.h"
#include "tests/support/test_support.h"
#include "tests/support/working_directory.h"

namespace tarvel::app {
namespace {

// Makes a list readable in a failure message.
std::string show(const QStringList& list) {
    return "[" + list.join(", ").toStdString() + "]";
}

const QString A = "com:///dev/ttyACM0";
const QString B = "com:///dev/ttyACM1";
const QString C = "com:///dev/ttyUSB0";

TEST(PortSelection, TickedEntriesGiveTwoChannelPaths) {
    struct Case {
        QStringList ticked;
        QStringList paths;
    };
    // The result has two paths in each case, and an empty string stands for a channel without a
    // port. Ports fill the places first, so with A, B and C ticked C is dropped. "Virtual" takes
    // the places left over: both when ticked alone, the second after A, none after A and B. "None"
    // adds nothing, and {A, "None"} gives the same as {A}.
    const std::vector<Case> cases = {
        {{}, {"", ""}},
        {{A}, {A, ""}},
        {{A, B}, {A, B}},
        {{A, B, C}, {A, B}},
        {{"Virtual"}, {"virtual", "virtual"}},
        {{A, "Virtual"}, {A, "virtual"}},
        {{"None"}, {"", ""}},
        {{"Virtual", "None"}, {"virtual", "virtual"}},
        {{A, "None"}, {A, ""}},
        {{A, B, "Virtual", "None"}, {A, B}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(channel_paths(c.ticked), c.paths) << c.ticked.join(',').toStdString();
    }
}

// Ticks `boxes` (indices into the entries) in the order given and presses OK.
std::optional<QStringList> confirm(PortSelectionWindow& window, const std::vector<int>& boxes) {
    for (int i : boxes) {
        // A click toggles the box, so an index given twice leaves it unticked: {1, 0, 1} ends with
        // just entry 0 ticked.
        QTest::mouseClick(window.entries().at(static_cast<size_t>(i)), Qt::LeftButton);
    }
    QTest::mouseClick(window.ok_button(), Qt::LeftButton);
    // The result can still be read after OK has closed the window, because the caller owns the
    // window object.
    return window.result();
}

TEST(PortSelection, TheWindowListsPortsThenVirtualAndNone) {
    PortSelectionWindow window({A, B, C});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Select COM-ports");
    EXPECT_EQ(window.width(), PortSelectionWindow::WIDTH);
    QStringList texts;
    for (const QCheckBox* box : window.entries()) {
        texts << box->text();
        EXPECT_FALSE(box->isChecked());
        EXPECT_GE(box->height(), 40) << "too small for a finger";
    }
    EXPECT_EQ(texts, QStringList({A, B, C, "Virtual", "None"}));
    EXPECT_GE(window.ok_button()->height(), 40);

    // Window order, not the order of ticking; OK closes the window.
    QSignalSpy closed(&window, &PortSelectionWindow::closed);
    // Entry 2 (C) is ticked before entry 0 (A), and the result is still A, C.
    EXPECT_EQ(confirm(window, {2, 0}), QStringList({A, C}));
    EXPECT_FALSE(window.isVisible());
    // OK both confirms and closes, but the signal must come once.
    EXPECT_EQ(closed.size(), 1);
}

TEST(PortSelection, ConfirmRulesOnTheWindow) {
    struct Case {
        std::vector<int> ticked;
        QStringList paths;
    };
    // Entries: A, B, Virtual, None.
    const std::vector<Case> cases = {
        {{0, 1}, {A, B}}, {{0, 3}, {A, ""}},    {{2}, {"virtual", "virtual"}},
        {{}, {"", ""}},   {{1, 0, 1}, {A, ""}},  // a box ticked and unticked again counts as
                                                 // unticked
    };
    for (const Case& c : cases) {
        // A new window for each case, so that ticks do not carry over.
        PortSelectionWindow window({A, B});
        window.show();
        // An empty optional would not equal a list, so the case with nothing ticked also shows
        // that OK alone gives a result, {"", ""}, unlike closing the window.
        EXPECT_EQ(confirm(window, c.ticked), c.paths) << c.paths.join(',').toStdString();
    }
}

TEST(PortSelection, ClosingWithoutOkGivesNoResult) {
    PortSelectionWindow window({A});
    window.show();
    // A box is ticked first to show that a tick without OK is not taken as a choice.
    QTest::mouseClick(window.entries().front(), Qt::LeftButton);
    QSignalSpy closed(&window, &PortSelectionWindow::closed);
    window.close();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(window.result());
}

// A widget's own position is relative to its parent, so it is mapped to global coordinates before
// the comparison. The whole rectangle must fit; a partly hidden widget fails.
bool inside(const QRect& area, const QWidget* widget) {
    return area.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

// Eight measurers on the instrument's 800x480 screen: the window stays on the screen with
// "Virtual", "None" and OK in sight, the ports scroll, and each shows the end of its path.
TEST(PortSelection, ManyLongPortsStayReachableOnTheInstrumentsScreen) {
    const QRect screen(0, 0, 800, 480);
    const QStringList urls = test::long_port_urls(8);
    PortSelectionWindow window(urls);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The area is passed in, so the check does not depend on the size of the screen the test runs
    // on.
    window.fit_into(screen);
    // Lets pending layout and resize events run before sizes and positions are read.
    QApplication::processEvents();

    EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.height();
    const auto& entries = window.entries();
    // The eight ports take entries 0 to 7, which puts "Virtual" at 8 and "None" at 9.
    const std::vector<const QWidget*> in_sight = {entries.at(8), entries.at(9), window.ok_button()};
    for (const QWidget* fixed : in_sight) {
        EXPECT_TRUE(inside(screen, fixed)) << fixed->y();
    }
    for (int i = 0; i < urls.size(); ++i) {
        const EntryCheckBox* box = entries.at(static_cast<size_t>(i));
        EXPECT_EQ(box->toolTip(), urls[i]);
        const QString shown = box->shown_text();
        // U+2026 is the ellipsis that marks a shortened path. The end must survive, since the
        // device name there tells the ports apart; the full path stays in the tooltip.
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QString("ttyACM%1").arg(i))) << shown.toStdString();
        EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), box->width());
    }

    // The finger drags the list to its end and ticks the last port.
    QScrollBar* bar = window.port_list()->verticalScrollBar();
    // A maximum above zero means that the list overflows; otherwise the scrolling below would
    // prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EntryCheckBox* last = entries.at(7);
    // Measured against the viewport, because a box scrolled out of the list could still have
    // coordinates that lie on the screen.
    const QRect in_view(last->mapTo(window.port_list()->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(window.port_list()->viewport()->rect().contains(in_view));
    EXPECT_TRUE(inside(screen, last));
    QTest::mouseClick(last, Qt::LeftButton);
    QTest::mouseClick(window.ok_button(), Qt::LeftButton);
    // The result carries the full path, not the shortened text shown on the box.
    EXPECT_EQ(window.result(), QStringList({urls[7], ""}));
}

// A few ports are shown whole, however long their paths: no scrolling, and no gap below them.
TEST(PortSelection, AFewPortsAreShownWhole) {
    for (int count : {1, 3}) {
        PortSelectionWindow window(test::long_port_urls(count));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.fit_into(QRect(0, 0, 800, 480));
        QApplication::processEvents();
        const QScrollArea* list = window.port_list();
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << count;
        // A maximum of 0 rules out scrolling, and a height equal to the content's size hint rules
        // out empty space below the last port.
        EXPECT_EQ(list->height(), list->widget()->sizeHint().height()) << count;
        EXPECT_EQ(window.width(), PortSelectionWindow::WIDTH);
    }
}

// Runs the scan inside the test process: pseudo-terminals act as the serial ports, the device
// table says what answers on each, and `operator_` answers the window. Google Test builds a new
// fixture for each test, so `lines_` starts empty.
class ListPorts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(work_.filePath("cur.ini")));
        qputenv("TARVEL_SERIAL_DEVICE_DIR", ports_.dir().toLocal8Bit());
        // ttyS7 gets no entry and so plays a port with no device behind it.
        table_.set_devices({
            {ports_.url("ttyACM0").toStdString(), test::table_device("RAVO10")},
            {ports_.url("ttyACM1").toStdString(), test::table_device("ORLA5")},
            {ports_.url("ttyACM2").toStdString(), test::table_device("RAVO10", {2, 0, 0})},
            {ports_.url("ttyUSB0").toStdString(), test::table_device("RAVO10")},
        });
        // A port that cannot be opened: dropped without a line.
        QFile::link(ports_.dir() + "/nowhere", ports_.dir() + "/ttyUSB9");
        // Not a candidate name.
        QFile::link(ports_.dir() + "/ttyACM0", ports_.dir() + "/serial0");
    }
    // The variable belongs to the test process, so left set it would send later scans to a
    // directory that goes away with the fixture.
    void TearDown() override { qunsetenv("TARVEL_SERIAL_DEVICE_DIR"); }

    QStringList run(const QStringList& tick, bool close = false) {
        appcore::PortScanEnvironment environment;
        environment.print_line = [this](const QString& line) { lines_ << line; };
        // Slow enough for the progress window to be seen between two probes.
        environment.progress = [](int, int, const QString&) { QThread::msleep(30); };
        // The answer has to be arranged before the call, since `list_ports` returns only after the
        // window has been dealt with.
        operator_.answer(tick, close);
        return list_ports(environment);
    }

    test::WorkingDirectory work_;
    test::PseudoTerminals ports_{{"ttyACM0", "ttyACM1", "ttyACM2", "ttyS7", "ttyUSB0"}};
    test::DeviceTableFile table_{"TARVEL_RAVO10_DEVICES"};
    QStringList lines_;
    test::PortOperator operator_;
};

TEST_F(ListPorts, OffersTheCompatibleMeasurersOnPseudoTerminals) {
    const QString acm0 = ports_.url("ttyACM0");
    const QString usb0 = ports_.url("ttyUSB0");
    // Of the three RAVO10 entries, ttyACM2 is left out because its table entry has version {2, 0,
    // 0}.
    EXPECT_EQ(run({acm0, usb0}), QStringList({acm0, usb0}));
    EXPECT_EQ(operator_.listed, QStringList({acm0, usb0, "Virtual", "None"}))
        << show(operator_.listed);
    // Another model, unfit firmware and no device at all are named on the console.
    EXPECT_EQ(lines_, QStringList({ports_.url("ttyACM1") + " is not KELVO controller",
                                   ports_.url("ttyACM2") + " is not KELVO controller",
                                   ports_.url("ttyS7") + " is not KELVO controller"}))
        << show(lines_);
    ASSERT_FALSE(operator_.progress_seen.isEmpty());
    // Six candidates are counted: the five pseudo-terminals and the dangling link ttyUSB9, which
    // is tried although it gets no console line. The link serial0 is not counted.
    EXPECT_TRUE(operator_.progress_seen.last().contains(" из 6"))
        << operator_.progress_seen.last().toStdString();
}

TEST_F(ListPorts, ClosingTheWindowCancels) {
    // Cancelling gives an empty list, which differs from the two empty paths that OK gives with
    // nothing ticked. The ticked "Virtual" is discarded.
    EXPECT_TRUE(run({"Virtual"}, true).isEmpty());
    // Shows that the window did appear, so the empty list does not come from a scan that ended
    // earlier.
    EXPECT_TRUE(operator_.answered);
}

TEST_F(ListPorts, WithoutSerialPortsOnlyVirtualAndNoneAreOffered) {
    // Replaces the directory set in `SetUp` with the working directory, which has no serial port
    // names in it.
    qputenv("TARVEL_SERIAL_DEVICE_DIR", work_.path().toLocal8Bit());
    EXPECT_EQ(run({"Virtual"}), QStringList({"virtual", "virtual"}));
    EXPECT_EQ(operator_.listed, QStringList({"Virtual", "None"}));
    // With no candidates nothing is probed, so nothing is reported on the console.
    EXPECT_TRUE(lines_.isEmpty());
}

}  // namespace
}  // namespace tarvel::app
