#pragma once

// Tells the operator that the curves on the plot have gone old: when no pair has arrived for
// longer than the modes allow a pair to take (a silent, late or broken measurer), both curves
// are greyed and the plot says "Измеритель не отвечает"; the next pair makes them live again.
// Without it a silent measurer would leave the last good curves on screen, to judge a board by.

#include <QObject>
#include <QPen>
#include <QTimer>
#include <chrono>

#include "appcore/modes.h"

namespace tarvel::viewer {
class IvcViewer;
class PlotCurve;
}  // namespace tarvel::viewer

namespace tarvel::app {

class StaleCurves : public QObject {
    Q_OBJECT

  public:
    explicit StaleCurves(QObject* parent = nullptr);

    // How long a pair at this frequency may take before its curves count as old: both
    // channels' two probe periods and readiness poll, twice over, and half a second to spare.
    static std::chrono::milliseconds allowance(appcore::Frequency frequency);

    void attach(viewer::IvcViewer* plot, viewer::PlotCurve* reference, viewer::PlotCurve* test);
    // A pair arrived with the modes it was measured with.
    void pair_arrived(appcore::Frequency frequency);
    // The operator chose another frequency: its first pair may take as long as it needs.
    void set_frequency(appcore::Frequency frequency);
    bool stale() const { return stale_; }

  private:
    void restart();
    void set_stale(bool stale);

    QTimer timer_;
    appcore::Frequency pair_frequency_ = appcore::Frequency::FREQUENCY_100HZ;
    appcore::Frequency selected_frequency_ = appcore::Frequency::FREQUENCY_100HZ;
    bool stale_ = false;
    viewer::IvcViewer* plot_ = nullptr;
    viewer::PlotCurve* reference_ = nullptr;
    viewer::PlotCurve* test_ = nullptr;
    QPen reference_pen_;
    QPen test_pen_;
};

}  // namespace tarvel::app
