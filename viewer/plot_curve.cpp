/*
 * Keeps a measured record beside the samples drawn from it. A new record is stored as given,
 * converted into a closed loop for Qwt, and then the owner rescales before listeners are told, so
 * curve_changed handlers see the updated plot.
 */
#include "viewer/plot_curve.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "viewer/ivc_viewer.h"
#include "viewer/pen_param.h"

namespace tarvel::viewer {

namespace {

constexpr double MILLIAMPERES_PER_AMPERE = 1000.0;

// Bounds the index for both arrays: 5 voltages with 3 currents give 3 points.
int point_count(const Curve& curve) {
    return static_cast<int>(std::min(curve.voltages.size(), curve.currents.size()));
}

// The record's points followed by its first point again. Points that are not finite are left
// out, so a broken measurement still shows what it holds.
QPolygonF closed_loop(const Curve& curve) {
    QPolygonF points;
    const int n = point_count(curve);
    points.reserve(n + 1);
    for (int i = 0; i < n; ++i) {
        const double x = curve.voltages[static_cast<std::size_t>(i)];
        const double y = curve.currents[static_cast<std::size_t>(i)] * MILLIAMPERES_PER_AMPERE;
        if (std::isfinite(x) && std::isfinite(y)) {
            points.append(QPointF(x, y));
        }
    }
    // The loop closes on the first finite point: (0 V, 0 A), (1 V, 0.002 A), (NaN, 0 A) become (0,
    // 0), (1, 2), (0, 0).
    if (!points.isEmpty()) {
        points.append(points.first());
    }
    return points;
}

}  // namespace

PlotCurve::PlotCurve(IvcViewer* owner, const QString& title) : QwtPlotCurve(title), owner_(owner) {
    setRenderHint(QwtPlotItem::RenderAntialiased, true);
    setStyle(QwtPlotCurve::Lines);
}

void PlotCurve::set_curve(std::optional<Curve> curve) {
    curve_ = std::move(curve);
    setSamples(curve_ ? closed_loop(*curve_) : QPolygonF());
    owner_->apply_scale();
    Q_EMIT curve_changed();
}

int PlotCurve::length() const {
    return curve_ ? point_count(*curve_) : 0;
}

void PlotCurve::set_curve_params(const QVariant& param) {
    const QVariant given = param.isValid() ? param : QVariant(QColor(0, 0, 0, 200));
    setPen(pen_from_param(given, DEFAULT_WIDTH, Qt::SolidLine));
    owner_->replot();
}

}  // namespace tarvel::viewer
