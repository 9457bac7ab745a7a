#pragma once

// A plot on screen (offscreen platform) with its layout done, so that scale maps and widget
// positions are those an operator would see.

#include <gtest/gtest.h>
#include <qwt_scale_map.h>

#include <QTest>
#include <QWidget>
#include <memory>

#include "viewer/ivc_viewer.h"

namespace tarvel::viewer::test {

class PlotFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        plot = std::make_unique<IvcViewer>(&owner);
        plot->resize(800, 600);
        plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
        plot->replot();
    }

    // The axis position whose cursor lies exactly on plot-widget pixel `px`.
    Point at_px(const QPoint& px) const {
        const QPoint offset = plot->canvas()->pos();
        const double x = plot->canvasMap(QwtPlot::xBottom).invTransform(px.x() - offset.x() + 0.5);
        const double y = plot->canvasMap(QwtPlot::yLeft).invTransform(px.y() - offset.y() + 0.5);
        return {x, y};
    }

    QPoint canvas_centre() const { return plot->canvas()->geometry().center(); }

    QWidget owner;
    std::unique_ptr<IvcViewer> plot;
};

}  // namespace tarvel::viewer::test
