#pragma once

// One curve of the plot: a closed loop through the points of its record, currents shown in
// milliamperes. Emits curve_changed whenever its record is replaced.

#include <qwt_plot_curve.h>

#include <QObject>
#include <QVariant>
#include <optional>

#include "viewer/curve.h"

class QwtPlot;

namespace tarvel::viewer {

class IvcViewer;

class PlotCurve : public QObject, public QwtPlotCurve {
    Q_OBJECT

  public:
    static constexpr int DEFAULT_WIDTH = 4;

    PlotCurve(IvcViewer* owner, const QString& title);

    // Stores the record (absent empties the curve), redraws it and re-applies the plot's scale.
    void set_curve(std::optional<Curve> curve);
    void clear_curve() { set_curve(std::nullopt); }
    const std::optional<Curve>& get_curve() const { return curve_; }
    const std::optional<Curve>& curve() const { return curve_; }
    bool is_empty() const { return !curve_.has_value(); }
    // Points of the record; a record with arrays of different lengths has as many points as
    // the shorter array.
    int length() const;
    QString curve_title() const { return title().text(); }
    // A QColor or QBrush gives a solid pen of DEFAULT_WIDTH, a QPen is used as it is; no
    // argument is black at alpha 200. Anything else is a TypeError.
    void set_curve_params(const QVariant& param = {});

  Q_SIGNALS:
    void curve_changed();

  private:
    IvcViewer* owner_;
    std::optional<Curve> curve_;
};

}  // namespace tarvel::viewer
