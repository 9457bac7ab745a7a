/*
 * Restarts a single-shot timer with each arriving pair. When it runs out, set_stale saves both
 * curves' pens, greys the curves and writes the message; the next pair puts the saved pens back.
 * attach must have supplied the plot and both curves before a timeout can show.
 */
#include "app/gui/stale_curves.h"

#include <QCoreApplication>
#include <QFont>
#include <algorithm>

#include "core/ivmeasurer/measurer_clock.h"
#include "viewer/ivc_viewer.h"
#include "viewer/plot_curve.h"

namespace tarvel::app {

namespace {

const QColor OLD_CURVE_COLOR(150, 150, 150, 200);

}  // namespace

StaleCurves::StaleCurves(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { set_stale(true); });
}

std::chrono::milliseconds StaleCurves::allowance(appcore::Frequency frequency) {
    const double period =
        1.0 / appcore::FREQUENCY_TO_MEASURER_SETTINGS.at(frequency).probe_signal_frequency;
    // Example: at 100 Hz the period is 0.01 s, so a pair takes 0.04 s plus two polls and the
    // allowance is 580 ms plus four polls.
    const double pair = 2 * (2 * period + core::READINESS_POLL_SECONDS);
    return std::chrono::milliseconds(static_cast<int>(1000.0 * (2 * pair + 0.5)));
}

void StaleCurves::attach(viewer::IvcViewer* plot, viewer::PlotCurve* reference,
                         viewer::PlotCurve* test) {
    plot_ = plot;
    reference_ = reference;
    test_ = test;
}

void StaleCurves::pair_arrived(appcore::Frequency frequency) {
    pair_frequency_ = frequency;
    set_stale(false);
    restart();
}

void StaleCurves::set_frequency(appcore::Frequency frequency) {
    selected_frequency_ = frequency;
    // An idle timer stays idle: before the first pair, or once stale, only a pair starts it.
    if (timer_.isActive()) {
        restart();
    }
}

void StaleCurves::restart() {
    // The next pair may still come at the old frequency, so the slower one decides.
    timer_.start(std::max(allowance(pair_frequency_), allowance(selected_frequency_)));
}

void StaleCurves::set_stale(bool stale) {
    // A repeated call must not get past here: it would save the grey pens as the live ones.
    if (stale == stale_ || plot_ == nullptr) {
        return;
    }
    stale_ = stale;
    if (stale) {
        reference_pen_ = reference_->pen();
        test_pen_ = test_->pen();
        reference_->set_curve_params(OLD_CURVE_COLOR);
        test_->set_curve_params(OLD_CURVE_COLOR);
        QFont font;
        font.setPointSize(16);
        font.setBold(true);
        plot_->set_lower_text(QCoreApplication::translate("t", "Измеритель не отвечает"), font,
                              QColor(204, 0, 0));
    } else {
        reference_->set_curve_params(reference_pen_);
        test_->set_curve_params(test_pen_);
        plot_->clear_lower_text();
    }
}

}  // namespace tarvel::app
