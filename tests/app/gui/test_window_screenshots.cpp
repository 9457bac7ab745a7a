// Photographs the desktop window in each of its states: every tab with live curves, a score
// in green and in red, a frozen curve, a plan of three pins, the not-found and device-status
// areas, and the window at the smallest and the largest screen. With TARVEL_SCREENSHOT_DIR
// set the images are kept there (scripts/screenshot uses this for the README); otherwise
// they go to a temporary directory and are only checked.

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "tests/app/gui/plan_work.h"
#include "tests/app/gui/window_fixture.h"

namespace tarvel::app::test {
namespace {

// A diode in series with a resistor, a little noisy: what a pin of a real board looks like.
core::IVCurve pin_curve(double knee, double slope_ohms, double noise, int seed) {
    std::vector<double> currents, voltages;
    const int points = 100;
    for (int k = 0; k < points; ++k) {
        const double v = 4.8 * std::sin(2.0 * M_PI * k / (points - 1));
        double i = v / 20000.0;
        if (v > knee) {
            i += (v - knee) / slope_ohms;
        }
        if (v < -2.0 * knee) {
            i += (v + 2.0 * knee) / (3.0 * slope_ohms);
        }
        i += noise * std::sin(17.0 * k + seed) * 1e-3;
        voltages.push_back(v);
        currents.push_back(i);
    }
    return core::IVCurve(std::move(currents), std::move(voltages));
}

class Screenshots : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        const QString kept = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
        out_dir = kept.isEmpty() ? dir.path() : kept;
        ASSERT_TRUE(QDir().mkpath(out_dir));
    }

    void shoot(const QString& name) {
        QTest::qWait(50);
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), window->size());
        ASSERT_TRUE(image.save(QDir(out_dir).filePath(name + ".png")));
    }

    QString out_dir;
    const core::IVCurve good = pin_curve(0.6, 900.0, 0.01, 1);
    const core::IVCurve near_good = pin_curve(0.62, 950.0, 0.012, 2);
    const core::IVCurve bad = pin_curve(1.6, 2500.0, 0.01, 3);
};

TEST_F(Screenshots, EveryTabAndState) {
    deliver_drawn(good, near_good);
    shoot("compare-green");
    widget<QCheckBox>("check_box_freeze_curve_b")->click();
    deliver_drawn(bad, good);
    shoot("compare-frozen");
    widget<QCheckBox>("check_box_freeze_curve_b")->click();
    deliver(good, bad);
    shoot("compare-red");

    for (const QSize size : {QSize(1024, 600), QSize(1920, 1080), QSize(700, 400)}) {
        window->resize(size);
        deliver_drawn(good, near_good);
        shoot(QStringLiteral("compare-%1x%2").arg(size.width()).arg(size.height()));
    }
    window->resize(1024, 768);

    files->set_last_reference_path(path("board.uzf"));
    deliver(good, std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    for (const core::IVCurve& curve : {good, bad, near_good}) {
        deliver_drawn(curve, std::nullopt);
        window->save_test_plan_to_file();
        wait_for_plan_work(*window);
        QTest::mouseClick(widget<QPushButton>("push_button_new_point_write_plan"), Qt::LeftButton);
        wait_for_plan_work(*window);
    }
    window->refresh_test_plan_pin(-10);
    wait_for_plan_work(*window);
    window->refresh_test_plan_pin(1);
    wait_for_plan_work(*window);
    deliver_drawn(bad, std::nullopt);
    shoot("write-plan");

    window->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    wait_for_plan_work(*window);
    deliver_drawn(near_good, std::nullopt);
    shoot("test-plan-red");
    window->refresh_test_plan_pin(-1);
    wait_for_plan_work(*window);
    deliver_drawn(near_good, std::nullopt);
    shoot("test-plan-green");

    window->tab_widget->setCurrentIndex(index_of_tab(TabName::SETTING_TAB));
    wait_for_plan_work(*window);
    deliver_drawn(good, near_good);
    shoot("settings");

    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    window->on_flash_disconnect();
    wait_for_plan_work(*window);
    shoot("file-not-found");

    window->tab_widget->setCurrentIndex(index_of_tab(TabName::COMPARE_TAB));
    wait_for_plan_work(*window);
    window->set_devices_ready(false);
    shoot("device-status");
    window->set_devices_correct(true, "RAVO10", "2.3.1", "1.0.4", {"2.0.0", "2.1.0"});
    shoot("version-error");
}

TEST_F(Screenshots, NothingIsClippedDownToTheSmallestWindow) {
    auto* side = window->findChild<QScrollArea*>(QStringLiteral("side_scroll_area"));
    ASSERT_NE(side, nullptr);
    for (const QSize size : {QSize(PcMainWindow::MIN_WIDTH, PcMainWindow::MIN_HEIGHT),
                             QSize(800, 480), QSize(1024, 600), QSize(1280, 800)}) {
        window->resize(size);
        deliver_drawn(good, near_good);
        for (int tab = 0; tab < window->tab_widget->count(); ++tab) {
            window->tab_widget->setCurrentIndex(tab);
            wait_for_plan_work(*window);
            QTest::qWait(20);
            const std::string at = std::to_string(size.width()) + "x" +
                                   std::to_string(size.height()) + ", tab " + std::to_string(tab);
            EXPECT_EQ(window->size(), size) << at;
            // The side panel scrolls down when the window is low, never sideways.
            EXPECT_LE(side->geometry().right(), window->centralWidget()->width()) << at;
            EXPECT_LE(side->widget()->minimumSizeHint().width(), side->viewport()->width()) << at;
            // From a laptop's screen up, the curves have the larger share of the width.
            if (size.width() >= 1024) {
                EXPECT_GE(window->ivc_viewer()->width(), side->width()) << at;
            }
        }
    }
}

}  // namespace
}  // namespace tarvel::app::test
