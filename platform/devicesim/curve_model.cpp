/*
 * Computes the voltage and current samples of a component driven by a sine source through a series
 * resistance. measure_curve steps the phase from sample to sample, component_response solves the
 * circuit at each phase, passing parts with a parallel resistor to bridged_response, and noise is
 * added last. MeasurementRun ties this to a device: start fixes the settings, poll says when the
 * result counts as ready, and curve computes the points on first reading and keeps them until the
 * next start.
 */
#include "platform/devicesim/curve_model.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

namespace tarvel::platform::devicesim {
namespace {

constexpr double PI = 3.14159265358979323846;

// The part with a resistor across it, the probe's internal resistance in series.
void bridged_response(const Component& component, const Probe& probe, double phase, double& voltage,
                      double& current) {
    const double source = probe.max_voltage * std::sin(phase);
    const double r = probe.internal_resistance;
    const double across = component.parallel;
    if (component.kind == ComponentKind::DIODE) {
        // The resistor divides the source until the diode clamps it at its forward voltage.
        const double divided = source * across / (r + across);
        // With a 5 V source, 4750 ohms on both resistors and a 0.6 V diode, divided is 2.5 V, so
        // the voltage clamps at 0.6 V and the current is 4.4 / 4750, about 0.93 mA, shared by
        // diode and resistor.
        if (divided > component.value) {
            voltage = component.value;
            current = (source - voltage) / r;
        } else {
            voltage = divided;
            current = voltage / across;
        }
        return;
    }
    // The linear parts as impedances: an open line is the resistor alone, a short stays one.
    const double omega = 2.0 * PI * probe.probe_frequency;
    std::complex<double> part = across;
    if (component.kind == ComponentKind::SHORT) {
        part = 0.0;
    } else if (component.kind != ComponentKind::OPEN) {
        // Diodes have returned above, so whatever is not a resistor here is taken as a capacitor,
        // with impedance -j / (omega * C).
        const std::complex<double> own =
            component.kind == ComponentKind::RESISTOR
                ? std::complex<double>(component.value)
                : std::complex<double>(0.0, -1.0 / (omega * component.value));
        part = own * across / (own + across);
    }
    const std::complex<double> impedance = r + part;
    // A capacitive impedance has a negative argument, so subtracting it makes the current lead the
    // source.
    current = probe.max_voltage / std::abs(impedance) * std::sin(phase - std::arg(impedance));
    voltage = source - current * r;
}

// Voltage across the component and current through it for the source voltage at `phase`.
void component_response(const Component& component, const Probe& probe, double phase,
                        double& voltage, double& current) {
    const double source = probe.max_voltage * std::sin(phase);
    const double r = probe.internal_resistance;
    // Must come before the branches below, which divide by r.
    if (r <= 0.0) {  // isolated: nothing flows
        voltage = source;
        current = 0.0;
        return;
    }
    // Shifting the phase by PI negates the sine and also suits the capacitor, which works from the
    // phase. Clearing the flag stops the recursion after one level. For a reversed 0.6 V diode at
    // -5 V, the turned part sees +5 V and gives 0.6 V, returned as -0.6 V.
    if (component.reversed) {
        // Turned round, the part sees the source with the other sign.
        Component turned = component;
        turned.reversed = false;
        component_response(turned, probe, phase + PI, voltage, current);
        voltage = -voltage;
        current = -current;
        return;
    }
    if (component.parallel > 0.0) {
        bridged_response(component, probe, phase, voltage, current);
        return;
    }
    switch (component.kind) {
        case ComponentKind::OPEN:
            voltage = source;
            current = 0.0;
            return;
        case ComponentKind::SHORT:
            voltage = 0.0;
            current = source / r;
            return;
        case ComponentKind::RESISTOR:
            current = source / (r + component.value);
            voltage = current * component.value;
            return;
        case ComponentKind::DIODE:
            // Ideal diode with the table's forward voltage, in the forward direction only.
            if (source > component.value) {
                voltage = component.value;
                current = (source - component.value) / r;
            } else {
                voltage = source;
                current = 0.0;
            }
            return;
        case ComponentKind::CAPACITOR: {
            const double omega = 2.0 * PI * probe.probe_frequency;
            // For 1 uF at 100 Hz the reactance is about 1592 ohms; with r = 4750 the magnitude is
            // about 5009 ohms, so 5 V drives a peak of about 1 mA.
            const std::complex<double> impedance(r, -1.0 / (omega * component.value));
            const double amplitude = probe.max_voltage / std::abs(impedance);
            current = amplitude * std::sin(phase - std::arg(impedance));
            voltage = source - current * r;
            return;
        }
    }
}

}  // namespace

// Reports the first fault found, as a string literal the caller must not free. The negated
// conditions turn away NaN and infinity as well as zero and negative rates.
const char* probe_fault(const Probe& probe) {
    if (!(std::isfinite(probe.sampling_rate) && probe.sampling_rate > 0.0)) {
        return "sampling rate should be positive";
    }
    if (!(std::isfinite(probe.probe_frequency) && probe.probe_frequency > 0.0)) {
        return "probe signal frequency should be positive";
    }
    if (probe.number_points < 10 || probe.number_points > 1000) {
        return "number of points should be in [10, 1000]";
    }
    return nullptr;
}

// Zero gives 32767, since 32767.5 is truncated; -full_scale gives 0 and +full_scale 65535.
// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined. full_scale must not be zero.
std::uint16_t adc_code(double value, double full_scale) {
    const double scaled = (value / full_scale + 1.0) * 32767.5;
    return static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0));
}

std::vector<CurvePoint> measure_curve(const Component& component, const Probe& probe,
                                      std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    // Only scales the current noise; the fallback of 1 avoids dividing by zero in isolated mode.
    const double r = probe.internal_resistance > 0.0 ? probe.internal_resistance : 1.0;
    std::vector<CurvePoint> curve(probe.number_points);
    for (std::uint32_t k = 0; k < probe.number_points; ++k) {
        // At 10000 samples per second and 100 Hz a period takes 100 points, so k = 25 falls on the
        // positive peak.
        const double phase = 2.0 * PI * probe.probe_frequency * k / probe.sampling_rate;
        double voltage = 0.0;
        double current = 0.0;
        component_response(component, probe, phase, voltage, current);
        if (component.noise > 0.0) {
            voltage += component.noise * noise(random);
            current += component.noise / r * noise(random);
        }
        curve[k] = {static_cast<float>(voltage), static_cast<float>(current * 1000.0)};
    }
    return curve;
}

// Copies the settings, so changes made to the device afterwards don't alter this run. The raised
// count gives the run its own noise, and clearing measured_ makes the next curve call compute
// afresh.
void MeasurementRun::start(const Probe& probe, bool instant) {
    started_ = true;
    instant_ = instant;
    start_ = Clock::now();
    probe_ = probe;
    ++count_;
    polls_ = 0;
    measured_ = false;
}

bool MeasurementRun::poll(const Readiness& readiness) {
    // The order matters: a poll is counted only once a run has started and the device can become
    // ready. With after_polls = 3, the third poll is the first that can succeed.
    if (!started_ || readiness.never || ++polls_ < readiness.after_polls) {
        return false;
    }
    if (instant_) {
        return true;
    }
    // At 100 Hz with 500 charge points at 10000 per second, the wait is 0.02 + 0.05 = 0.07 s plus
    // the extra seconds.
    const double wait = 2.0 / probe_.probe_frequency +
                        probe_.number_charge_points / probe_.sampling_rate +
                        readiness.extra_seconds;
    return std::chrono::duration<double>(Clock::now() - start_).count() >= wait;
}

const std::vector<CurvePoint>& MeasurementRun::curve(const Component& component,
                                                     const Probe& current,
                                                     std::uint32_t serial_number) {
    // Before any run nothing is kept: each call recomputes from the current settings, and the
    // fixed seed repeats the same noise.
    if (!started_) {
        curve_ = measure_curve(component, current, serial_number);
    } else if (!measured_) {
        // Measuring once lets a curve read frame by frame over several calls stay consistent,
        // noise included. Serial number 2 on its third run gives seed 2000009.
        curve_ = measure_curve(component, probe_, serial_number * 1000003ULL + count_);
        measured_ = true;
    }
    return curve_;
}

}  // namespace tarvel::platform::devicesim
