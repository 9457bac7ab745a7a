// Photographs the instrument's touch window at the two screen sizes of the instrument, in
// each tab, and the port selection window with none, one, three and eight measurers found
// (the eight behind long device paths, on the 800x480 screen); checks what a finger needs:
// every visible button at least 40 pixels each way, and a window whose layout fits the
// screen, so that nothing is clipped. With TARVEL_SCREENSHOT_DIR set the images are kept
// there; otherwise they go to a temporary directory.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "app/filemanager/file_manager.h"
#include "app/gui/embedded/embedded_main_window.h"
#include "app/oscilloscope/measuring_metatypes.h"
#include "app/port_scan_progress_window.h"
#include "app/port_selection_window.h"
#include "tests/app/gui/plan_work.h"
#include "tests/app/long_port_urls.h"

namespace tarvel::app {
namespace {

// Puts real windows on screen, measures their geometry as Qt laid it out and saves a picture of
// each state. The fixture chooses the output directory in SetUp, shoot lets pending events run and
// writes a PNG, and expect_touch_targets walks the buttons of a widget. Sizes mean something only
// after the window has been shown and given its screen size, so each test does that first and
// measures afterwards. Tabs and scroll bar parts are no buttons, so they are measured through the
// style that draws them, against the same limit.
constexpr int FINGER = 40;

// Makes tab_widget public, so that the test can switch tabs directly, and drops each sound. The
// settings below switch sound on so that its controls are laid out as in use, while the run needs
// no audio player.
class SilentWindow : public EmbeddedMainWindow {
  public:
    using EmbeddedMainWindow::EmbeddedMainWindow;
    using MainWindow::tab_widget;

  protected:
    void play_sound(const QString&) override {}
};

core::IVCurve diode_curve(double knee, double ohms) {
    std::vector<double> currents, voltages;
    for (int k = 0; k < 100; ++k) {
        // Dividing by 99 brings the last point (k = 99) back to the start of the sine, so the
        // curve closes. The product is a double before the division, so nothing is truncated.
        const double v = 4.8 * std::sin(2.0 * M_PI * k / 99);
        voltages.push_back(v);
        currents.push_back(v / 20000.0 + (v > knee ? (v - knee) / ohms : 0.0));
    }
    // Currents go first, voltages second; both vectors have the same type, so the compiler would
    // not notice a swap.
    return core::IVCurve(std::move(currents), std::move(voltages));
}

// How tall the style draws the face of `tab` where a finger sees it: the tab's rectangle
// counts rows that the style leaves empty (the lowered top of a tab not selected) and rows
// that lie over the pane below the bar.
int drawn_tab_height(const QTabWidget* tabs, int tab) {
    const QTabBar* bar = tabs->tabBar();
    QStyleOptionTab option;
    // initFrom sets the rectangle to that of the whole bar, so the tab's own rectangle has to be
    // assigned after it.
    option.initFrom(bar);
    option.shape = bar->shape();
    option.rect = bar->tabRect(tab);
    option.text = bar->tabText(tab);
    option.icon = bar->tabIcon(tab);
    option.iconSize = bar->iconSize();
    // The style may shape the outer tabs differently. With four tabs, 0 is Beginning, 1 and 2 are
    // Middle and 3 is End.
    option.position = tab == 0                  ? QStyleOptionTab::Beginning
                      : tab == bar->count() - 1 ? QStyleOptionTab::End
                                                : QStyleOptionTab::Middle;
    // Without this flag the current tab would be drawn, and measured, as one that is not selected.
    if (tab == bar->currentIndex()) {
        option.state |= QStyle::State_Selected;
    }
    // The image covers the whole bar, so tabRect coordinates serve as pixel coordinates without a
    // shift. It starts transparent, so a pixel with any alpha was painted by the style.
    QImage face(bar->size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    bar->style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, bar);
    painter.end();
    // The lowest rows of the bar overlap the pane and are left out. A bar 46 high with an overlap
    // of 2 is counted over rows 0 to 43.
    const int pane_top =
        bar->height() - tabs->style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, tabs);
    // Only the middle column is sampled, so rounded or slanted corners do not lower the count.
    const int x = option.rect.center().x();
    int rows = 0;
    for (int y = 0; y < pane_top; ++y) {
        rows += qAlpha(face.pixel(x, y)) > 0 ? 1 : 0;
    }
    return rows;
}

// googletest makes a new fixture for each test, so each has its own temporary directory, removed
// with the fixture at the end.
class TouchScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        register_measuring_metatypes();
        // A fatal failure in SetUp keeps the test body from running, so no test starts without a
        // place for its images.
        ASSERT_TRUE(work_.isValid());
        const QString kept = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
        // An unset variable and one set to nothing both read as empty and choose the temporary
        // directory, whose images vanish after the test.
        out_dir_ = kept.isEmpty() ? work_.path() : kept;
        // mkpath creates missing parents too and succeeds if the directory already exists.
        ASSERT_TRUE(QDir().mkpath(out_dir_));
    }

    // The ASSERTs leave only this helper: the test is marked as failed, but the caller goes on to
    // its next picture. An image of the same name is overwritten, so callers build names that
    // differ by screen, tab or panel.
    void shoot(QWidget* widget, const QString& name) {
        // Runs the event loop for a moment, so that pending layout and repaint events are handled
        // before the grab.
        QTest::qWait(50);
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(QDir(out_dir_).filePath(name + ".png")));
    }

    // Every visible button of `widget` big enough for a finger.
    static void expect_touch_targets(QWidget* widget, const QString& where) {
        for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
            // isVisibleTo asks whether the button would show if `widget` did. Buttons hidden
            // themselves, or inside a hidden parent, may have no useful size and are skipped.
            if (!button->isVisibleTo(widget)) {
                continue;
            }
            EXPECT_GE(button->height(), FINGER)
                << where.toStdString() << ": " << button->objectName().toStdString();
            EXPECT_GE(button->width(), FINGER)
                << where.toStdString() << ": " << button->objectName().toStdString();
            // Being wide enough for a finger is not enough for the text: a 60 pixel button whose
            // label needs 80 passes the check above and fails here.
            EXPECT_GE(button->width(), button->minimumSizeHint().width())
                << where.toStdString() << ": text of " << button->objectName().toStdString()
                << " clipped";
        }
    }

    QTemporaryDir work_;
    QString out_dir_;
};

TEST_F(TouchScreens, TheInstrumentWindowInEachTab) {
    // The order has to follow the page indexes of the tab widget, since the same number selects
    // the page and names its picture.
    const QStringList tabs = {"compare", "write-plan", "test-plan", "settings"};
    for (const QSize& screen : {QSize(800, 480), QSize(1024, 600)}) {
        // Each screen size gets an empty plan directory, so that pins made in the first round do
        // not show up in the second. Declared before the file manager and the window, it outlives
        // both.
        QTemporaryDir plans;
        FileManager files("Reference", "Tarvel K", std::nullopt, plans.path(), false);
        MainWindowSettings s;
        s.enable_sound_support = true;
        s.enable_sound = true;
        s.score_threshold = 0.15;
        s.screenshots_show_save_as_dialog = false;
        s.current = appcore::Current::CURRENT_2_5MA;
        s.voltage = appcore::Voltage::VOLTAGE_5V;
        SilentWindow window(&files, nullptr, s);
        // Asked before the resize: a layout that needs more than the screen can only be clipped or
        // push the window beyond it.
        const QSize minimum = window.minimumSizeHint();
        EXPECT_LE(minimum.width(), screen.width()) << "clipped at " << screen.width();
        EXPECT_LE(minimum.height(), screen.height()) << "clipped at " << screen.height();
        window.resize(screen);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Up to two pairs may be skipped after a mode change (see
        // AModeChangeSkipsTheNextTwoPairs), so the third is one that gets drawn.
        for (int i = 0; i < 3; ++i) {
            window.set_curves(diode_curve(0.6, 900.0), diode_curve(0.65, 1000.0),
                              window.frequency(), window.voltage(), window.current());
        }
        for (int tab = 0; tab < tabs.size(); ++tab) {
            window.tab_widget->setCurrentIndex(tab);
            // Work on the plan may go on after the switch; the page is filled and measured only
            // once it is done.
            app::test::wait_for_plan_work(window);
            // Page 1 is the plan writing tab. Pins can be added only when the session has a board,
            // and each addition is waited for before the next one starts.
            if (tab == 1 && window.plan_session().board()) {
                for (int pin = 0; pin < 11; ++pin) {
                    window.create_pin_on_plan(false);
                    app::test::wait_for_plan_work(window);
                }
            }
            // These two diodes differ clearly, unlike the nearly equal pair above: near 4.8 V the
            // added currents are 4.2 / 900 = 4.67 mA and 3.4 / 2500 = 1.36 mA.
            for (int i = 0; i < 3; ++i) {
                window.set_curves(diode_curve(0.6, 900.0), diode_curve(1.4, 2500.0),
                                  window.frequency(), window.voltage(), window.current());
            }
            const QString name = QString("embedded-%1x%2-%3")
                                     .arg(screen.width())
                                     .arg(screen.height())
                                     .arg(tabs[tab]);
            // Qt enlarges a top-level window whose layout comes to need more room, so an unchanged
            // size shows that the page's content still fits.
            EXPECT_EQ(window.size(), screen) << name.toStdString();
            expect_touch_targets(window.tab_widget->currentWidget(), name);
            shoot(&window, name);
        }
        // Every panel of the main area fits as well: the firmware panel with its long text,
        // the device status, and the plot once more after a forced start.
        window.tab_widget->setCurrentIndex(0);
        const QStringList compatible = {"1.0.0-1.0.99", "1.1.0-1.1.99"};
        const struct {
            const char* name;
            bool not_correct;
            bool ready;
        } panels[] = {{"version-error", true, false},
                      {"device-status", false, false},
                      {"compare-after-forced-start", false, true}};
        // The version error wins over the readiness, so the first row shows the firmware panel
        // although the device is not ready either. The second row clears the error and leaves the
        // status, the third brings back the plot.
        for (const auto& panel : panels) {
            window.set_devices_correct(panel.not_correct, "RAVO10", "01.00.02", "0.9.0",
                                       compatible);
            window.set_devices_ready(panel.ready);
            const QString name = QString("embedded-%1x%2-%3")
                                     .arg(screen.width())
                                     .arg(screen.height())
                                     .arg(panel.name);
            shoot(&window, name);
            // Read after shoot, whose wait lets the layout take in the newly shown panel.
            EXPECT_LE(window.minimumSizeHint().height(), screen.height()) << name.toStdString();
            EXPECT_EQ(window.size(), screen) << name.toStdString();
        }
        // Every tab in full, each a finger high.
        const QTabBar* bar = window.tab_widget->tabBar();
        // If the tabs together need more width than the widget has, the bar has to shorten or
        // scroll them.
        EXPECT_LE(bar->sizeHint().width(), window.tab_widget->width()) << "tabs clipped";
        for (int tab = 0; tab < bar->count(); ++tab) {
            EXPECT_GE(drawn_tab_height(window.tab_widget, tab), FINGER)
                << "tab " << tab << " at " << screen.width();
        }
        // The modes, always in sight.
        expect_touch_targets(window.findChild<QWidget*>("frequency_buttons"), "frequency");
        expect_touch_targets(window.findChild<QWidget*>("voltage_buttons"), "voltage");
        expect_touch_targets(window.findChild<QWidget*>("current_buttons"), "current");
    }
}

TEST_F(TouchScreens, ThePortSelectionWindow) {
    const std::vector<QStringList> found = {
        {},
        {"com:///dev/ttyACM0"},
        {"com:///dev/ttyACM0", "com:///dev/ttyACM1", "com:///dev/ttyUSB0"},
        tarvel::test::long_port_urls(8),
    };
    for (const QStringList& ports : found) {
        PortSelectionWindow window(ports);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The instrument's screen.
        window.fit_into(QRect(0, 0, 800, 480));
        // With a single port the first entry is clicked, so this picture shows the window after a
        // choice.
        if (ports.size() == 1) {
            QTest::mouseClick(window.entries().front(), Qt::LeftButton);
        }
        const QString name = QString("port-selection-%1").arg(ports.size());
        EXPECT_GE(window.height(), window.minimumSizeHint().height());
        expect_touch_targets(&window, name);
        // Nothing found is said, above "Virtual".
        QLabel* none_found = window.none_found_label();
        // The label exists only when the list of ports is empty; otherwise the pointer is null and
        // its text and place are not checked.
        EXPECT_EQ(none_found != nullptr, ports.isEmpty()) << name.toStdString();
        if (none_found != nullptr) {
            EXPECT_TRUE(none_found->isVisible());
            EXPECT_EQ(none_found->text(), "Измерители не найдены");
            EXPECT_LT(none_found->geometry().bottom(), window.entries().front()->geometry().top());
        }
        // A scroll bar a finger can use: a wide, tall handle and no tiny arrow buttons.
        QScrollBar* bar = window.port_list()->verticalScrollBar();
        // A list that fits needs no scroll bar, and then there is nothing to measure.
        if (bar->isVisible()) {
            // The scroll bar's own initStyleOption is protected, so the option is filled by hand.
            // The style derives the handle from range and page step: in Qt's common style, a range
            // of 300 with a page step of 100 gives a handle of a quarter of the groove.
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = Qt::Vertical;
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.pageStep = bar->pageStep();
            option.sliderPosition = bar->sliderPosition();
            option.subControls = QStyle::SC_All;
            const auto part = [&](QStyle::SubControl control) {
                return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
            };
            EXPECT_GE(bar->width(), FINGER);
            EXPECT_GE(part(QStyle::SC_ScrollBarSlider).height(), FINGER - 6);
            for (const auto arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
                const QRect rect = part(arrow);
                // An empty rectangle means that the style has no such arrow, which is fine. An
                // arrow of 16x16 fails, one of 40x40 passes.
                EXPECT_TRUE(rect.isEmpty() || (rect.height() >= FINGER && rect.width() >= FINGER))
                    << name.toStdString() << ": arrow " << rect.width() << "x" << rect.height();
            }
        }
        shoot(&window, name);
    }
    // While the scan runs.
    PortScanProgressWindow progress;
    // The first argument counts from zero: 2 of 6 is shown as port 3 of 6.
    progress.set_progress(2, 6, "/dev/ttyACM2");
    progress.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    EXPECT_EQ(progress.text(), "Проверка порта 3 из 6");
    shoot(&progress, "port-scan-progress");
}

}  // namespace
}  // namespace tarvel::app
