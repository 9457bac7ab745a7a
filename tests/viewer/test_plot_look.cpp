// Renders a typical display into the build tree (tests/viewer/plot_look.png) so that its look
// can be checked by eye, and checks the few pixels that must be right.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cmath>
#include <vector>

#include "tests/support/test_support.h"
#include "viewer/viewer.h"

namespace tarvel::viewer::test {
namespace {

constexpr double PI = 3.14159265358979323846;

// A sine probe of `amplitude` volts through a resistor, and through a capacitor whose current
// leads by a quarter period.
Curve probe(double amplitude, double peak_current, double phase, int points = 100) {
    Curve curve;
    for (int i = 0; i < points; ++i) {
        const double t = 2.0 * PI * i / points;
        curve.voltages.push_back(amplitude * std::sin(t));
        curve.currents.push_back(peak_current * std::sin(t + phase));
    }
    return curve;
}

TEST(PlotLook, RendersAnInstrumentDisplay) {
    Viewer viewer;
    viewer.resize(800, 600);
    IvcViewer* plot = viewer.plot();
    plot->set_x_axis_title("Напряжение (В)");
    plot->set_y_axis_title("Ток (мА)");
    PlotCurve* reference = plot->add_curve();
    PlotCurve* test = plot->add_curve();
    test->set_curve_params(QColor(0, 0, 255, 200));
    plot->set_min_borders(5.0, 5.0);
    plot->set_scale(5.0, 5.0);
    reference->set_curve(probe(5.0, 0.005, 0.0));   // 1 kOhm
    test->set_curve(probe(5.0, 0.0035, PI / 2.0));  // a capacitor
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    plot->cursors().add_cursor({2.5, 2.5});
    plot->cursors().add_cursor({-3.54, 2.47});
    // At the right and top edges the labels turn inwards.
    plot->cursors().add_cursor({4.9, -1.0});
    plot->cursors().add_cursor({-1.5, 4.95});
    plot->set_lower_text("Pin 12: 100 Hz, 5 V, 5 mA");

    const QImage image = viewer.grab().toImage();
    const QString path = tarvel::test::build_root() + "/tests/viewer/plot_look.png";
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    EXPECT_EQ(image.size(), QSize(800, 600));
    const QRect canvas = plot->canvas()->geometry();
    EXPECT_GT(canvas.width(), 500);
    EXPECT_GT(canvas.height(), 350);
    // A spot of the canvas between grid lines shows the background.
    const QPoint spot = canvas.topLeft() + QPoint(canvas.width() / 20, canvas.height() / 25);
    EXPECT_EQ(image.pixelColor(spot).rgb(), QColor(225, 237, 235).rgb());
    // The resistor line passes through (3.3, 3.3), away from grid lines.
    const QPoint on_line(
        canvas.left() + static_cast<int>(plot->canvasMap(QwtPlot::xBottom).transform(3.3)),
        canvas.top() + static_cast<int>(plot->canvasMap(QwtPlot::yLeft).transform(3.3)));
    const QColor line = image.pixelColor(on_line);
    EXPECT_GT(line.red(), 200);
    EXPECT_LT(line.green(), 120);
}

}  // namespace
}  // namespace tarvel::viewer::test
