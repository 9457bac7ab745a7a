#include "appcore/report/learnt_spread.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tarvel::appcore::report {
namespace {

// The measure a reference's shape is learnt in. A curve that carries less than this share of
// the full scale on either axis is an open or a short, whose measures are noise.
constexpr double CONDUCTS_OF_SCALE = 0.02;
// A loop of this share of the full-scale box is a capacitance; else a curve this close to its
// fitted line is a resistance; else a junction, whose knee is taken on each branch carrying
// KNEE_BRANCH of the full-scale current, where the current reaches KNEE_LEVEL of its peak.
constexpr double LOOP_SHARE = 0.02;
constexpr double STRAIGHT_DEVIATION = 0.1;
constexpr double KNEE_BRANCH = 0.05;
constexpr double KNEE_LEVEL = 0.2;
// What a measure resolves beyond its learnt range, so that boards that agree to the last digit
// (a simulation without noise) do not fail on rounding: 1 % of a ratio, 10 mV of a knee.
const double RATIO_RESOLUTION = std::log(1.01);
constexpr double KNEE_RESOLUTION = 0.01;  // V

bool is_ratio(SpreadMeasure measure) {
    return measure == SpreadMeasure::RESISTANCE || measure == SpreadMeasure::CAPACITANCE;
}

const char* measure_name(SpreadMeasure measure) {
    switch (measure) {
        case SpreadMeasure::RESISTANCE:
            return "resistance";
        case SpreadMeasure::CAPACITANCE:
            return "capacitance";
        case SpreadMeasure::FORWARD_KNEE:
            return "knee";
        case SpreadMeasure::REVERSE_KNEE:
            break;
    }
    return "reverse knee";
}

// The measure of one curve in its own terms: the log of the resistance or of the susceptance
// of the curve's first harmonic (the capacitance times 2πf), or the knee in volts. Absent when
// the curve has none.
std::optional<double> raw_value(const MeasureBand& band, const CurvePoints& points,
                                const FullScale& scale) {
    switch (band.measure) {
        case SpreadMeasure::RESISTANCE: {
            const double conductance = curve_features(points).conductance;
            if (conductance > 0) {
                return -std::log(conductance);
            }
            return std::nullopt;
        }
        case SpreadMeasure::CAPACITANCE: {
            const std::optional<FirstHarmonic> harmonic =
                first_harmonic(points, scale.voltage, scale.current);
            if (harmonic && harmonic->admittance.imag() != 0) {
                return std::log(std::abs(harmonic->admittance.imag()));
            }
            return std::nullopt;
        }
        case SpreadMeasure::FORWARD_KNEE:
        case SpreadMeasure::REVERSE_KNEE:
            break;
    }
    return knee_voltage(points, band.level);
}

std::optional<double> relative_value(const MeasureBand& band, const CurvePoints& reference,
                                     const CurvePoints& curve, const FullScale& scale) {
    const std::optional<double> base = raw_value(band, reference, scale);
    const std::optional<double> value = raw_value(band, curve, scale);
    if (!base || !value || !std::isfinite(*value - *base)) {
        return std::nullopt;
    }
    return *value - *base;
}

// The measures the reference's shape is learnt in, their ranges not yet set.
std::vector<MeasureBand> measures_of_shape(const CurvePoints& reference, const FullScale& scale) {
    const CurveFeatures features = curve_features(reference);
    if (features.peak_current < CONDUCTS_OF_SCALE * scale.current ||
        features.peak_voltage < CONDUCTS_OF_SCALE * scale.voltage) {
        return {};
    }
    if (features.loop_area >= LOOP_SHARE * scale.voltage * scale.current) {
        return {{SpreadMeasure::CAPACITANCE, 0, 0, 0, 0, 0}};
    }
    if (features.line_deviation < STRAIGHT_DEVIATION) {
        return {{SpreadMeasure::RESISTANCE, 0, 0, 0, 0, 0}};
    }
    double forward = 0;
    double reverse = 0;
    for (const auto& point : reference) {
        forward = std::max(forward, point.second);
        reverse = std::min(reverse, point.second);
    }
    std::vector<MeasureBand> knees;
    if (forward >= KNEE_BRANCH * scale.current) {
        knees.push_back({SpreadMeasure::FORWARD_KNEE, KNEE_LEVEL * forward, 0, 0, 0, 0});
    }
    if (-reverse >= KNEE_BRANCH * scale.current) {
        knees.push_back({SpreadMeasure::REVERSE_KNEE, KNEE_LEVEL * reverse, 0, 0, 0, 0});
    }
    return knees;
}

// A relative value as the text shows it: a ratio with two decimals, a knee shift in
// millivolts' precision, as good junctions differ by a few hundredths of a volt.
QString shown(SpreadMeasure measure, double value) {
    if (is_ratio(measure)) {
        return QString::number(std::exp(value), 'f', 2);
    }
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', 3);
}

QString range_text(SpreadMeasure measure, double low, double high) {
    return shown(measure, low) + QStringLiteral("–") + shown(measure, high) +
           (is_ratio(measure) ? QStringLiteral(" ×") : QStringLiteral(" V"));
}

QString band_text(const MeasureBand& band, const std::optional<double>& value) {
    QString text = QLatin1String(measure_name(band.measure));
    if (!value) {
        text += QStringLiteral(" none on the test curve");
    } else if (is_ratio(band.measure)) {
        text += QStringLiteral(" %1 × reference").arg(shown(band.measure, *value));
    } else {
        text += QStringLiteral(" %1 V from reference").arg(shown(band.measure, *value));
    }
    return text + QStringLiteral(", good boards ") + range_text(band.measure, band.low, band.high) +
           QStringLiteral(", accepted ") +
           range_text(band.measure, band.accepted_low, band.accepted_high);
}

}  // namespace

std::optional<LearntSpread> learn_spread(const CurvePoints& reference,
                                         const std::vector<CurvePoints>& samples,
                                         const core::MeasurementSettings& settings,
                                         QString& why_not) {
    const FullScale scale{settings.max_voltage,
                          settings.max_voltage / settings.internal_resistance};
    if (!(std::isfinite(scale.voltage) && scale.voltage > 0 && std::isfinite(scale.current) &&
          scale.current > 0)) {
        why_not = QStringLiteral("the reference's settings give no full scale");
        return std::nullopt;
    }
    LearntSpread spread{measures_of_shape(reference, scale), samples.size(), scale};
    if (spread.bands.empty()) {
        why_not = QStringLiteral(
            "the reference curve is an open or a short, whose measures are "
            "noise");
        return std::nullopt;
    }
    for (MeasureBand& band : spread.bands) {
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const std::optional<double> value = relative_value(band, reference, samples[k], scale);
            if (!value) {
                why_not = QStringLiteral("learnt sample %1 has no %2")
                              .arg(k + 1)
                              .arg(QLatin1String(measure_name(band.measure)));
                return std::nullopt;
            }
            band.low = std::min(band.low, *value);
            band.high = std::max(band.high, *value);
        }
        // The reference is a good board too.
        const auto gaps = static_cast<double>(samples.size());
        const double widening = SPREAD_MARGIN_GAPS / gaps * (band.high - band.low) +
                                (is_ratio(band.measure) ? RATIO_RESOLUTION : KNEE_RESOLUTION);
        band.accepted_low = band.low - widening;
        band.accepted_high = band.high + widening;
    }
    return spread;
}

SpreadJudgement judge_by_spread(const LearntSpread& spread, const CurvePoints& reference,
                                const CurvePoints& test) {
    QStringList outside;
    QStringList inside;
    for (const MeasureBand& band : spread.bands) {
        const std::optional<double> value = relative_value(band, reference, test, spread.scale);
        const bool within = value && *value >= band.accepted_low && *value <= band.accepted_high;
        (within ? inside : outside) << band_text(band, value);
    }
    return outside.isEmpty() ? SpreadJudgement{true, inside.join(QStringLiteral("; "))}
                             : SpreadJudgement{false, outside.join(QStringLiteral("; "))};
}

}  // namespace tarvel::appcore::report
