/*
 * Builds plots as SVG text in two parts. plot_axes_svg writes a group with an id, and
 * curve_plot_svg writes a picture that draws this group through `use` and lays the curves over it.
 * Both convert volts and milliamperes to drawing units through Axes, so the two calls must receive
 * the same scale or the curves will not match the grid. Coordinates inside the plot area start at
 * its top left corner, and the margins are added by a translation or a nested svg. Colours and
 * line widths are left to the class names.
 */
#include "appcore/report/curve_plot_svg.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvel::appcore::report {
namespace {

constexpr int WIDTH = 400;
constexpr int HEIGHT = 320;
constexpr int LEFT = 58;
constexpr int TOP = 10;
constexpr int RIGHT = 12;
constexpr int BOTTOM = 44;
// What the margins leave: 400 - 58 - 12 = 330 wide and, below, 320 - 10 - 44 = 266 high.
constexpr int AREA_WIDTH = WIDTH - LEFT - RIGHT;
constexpr int AREA_HEIGHT = HEIGHT - TOP - BOTTOM;
// The plot shows at most this many major steps per axis.
constexpr int MAJOR_STEPS = 5;
// Every fifth minor line falls on a major one and is drawn over by it.
constexpr int MINOR_PER_MAJOR = 5;

// The smallest step of 1, 2 or 5 times a power of ten that splits the range into at most
// MAJOR_STEPS parts.
double major_step(double range) {
    // The range must be positive for the logarithm. A range of 24 gives a rough step of 4.8 and a
    // power of 1, so 1 and 2 are too small and 5 is returned.
    const double rough = range / MAJOR_STEPS;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        // The tiny allowance keeps a step that equals the rough one from being refused over a
        // rounding error.
        if (factor * power >= rough * (1 - 1e-9)) {
            return factor * power;
        }
    }
    return 10 * power;
}

// Multiples of the step counted outwards from zero, so zero is included and both sides match: half
// 12 and step 5 give -10, -5, 0, 5, 10. The 1e-9 keeps the outermost tick when the division lands
// just under a whole number.
std::vector<double> ticks(double half, double step) {
    std::vector<double> values;
    const int n = static_cast<int>(std::floor(half / step + 1e-9));
    for (int k = -n; k <= n; ++k) {
        values.push_back(k * step);
    }
    return values;
}

// One decimal keeps the markup short, and the 'f' format never switches to an exponent.
QString number(double value) {
    return QString::number(value, 'f', 1);
}

// A value under a thousandth of a step is printed as 0, so a rounding remnant cannot appear as a
// long exponent label.
QString tick_label(double value, double step) {
    return QString::number(std::abs(value) < step / 1000 ? 0.0 : value, 'g', 4);
}

struct Axes {
    double half_x;  // V
    double half_y;  // mA
    // With half_x = 12, 6 V lies at 18 / 24 * 330 = 247.5. Both half-widths must be non-zero.
    double x(double volts) const { return (volts + half_x) / (2 * half_x) * AREA_WIDTH; }
    // Subtracted from the top because SVG's y grows downwards: with half_y = 10, 5 mA lies at 5 /
    // 20 * 266 = 66.5.
    double y(double milliamperes) const {
        return (half_y - milliamperes) / (2 * half_y) * AREA_HEIGHT;
    }
};

// Closed like the plot's loops: the first point again at the end.
QString loop(const core::IVCurve& curve, const Axes& axes, const char* colour) {
    QString points;
    const std::size_t n = std::min(curve.voltages.size(), curve.currents.size());
    // Runs to n inclusive so that k % n returns to the first point; the n > 0 test keeps an empty
    // curve from reaching the modulo by zero.
    for (std::size_t k = 0; k <= n && n > 0; ++k) {
        const double v = curve.voltages[k % n];
        // Curves hold amperes, while the vertical axis is in milliamperes.
        const double i = curve.currents[k % n] * 1000;
        if (std::isfinite(v) && std::isfinite(i)) {
            // Far-off points are pinned just outside the area so the clip keeps the lines.
            const double px = std::clamp(axes.x(v), -10.0 * AREA_WIDTH, 11.0 * AREA_WIDTH);
            const double py = std::clamp(axes.y(i), -10.0 * AREA_HEIGHT, 11.0 * AREA_HEIGHT);
            points += number(px) + QLatin1Char(',') + number(py) + QLatin1Char(' ');
        }
    }
    return QStringLiteral("<polyline class=\"%1\" points=\"%2\"/>")
        .arg(QLatin1String(colour), points.trimmed());
}

}  // namespace

// The id must be the one later passed to curve_plot_svg as axes_id.
QString plot_axes_svg(const appcore::PlotHalfWidths& scale, const QString& id) {
    const Axes axes{scale.voltage, scale.current};
    // The step is chosen for the whole axis, which is twice the half-width.
    const double step_x = major_step(2 * axes.half_x);
    const double step_y = major_step(2 * axes.half_y);
    QString grid;
    QString labels;
    // SVG paints in document order, so minor lines come first, major lines cover them and the axis
    // cross goes on top.
    for (const double v : ticks(axes.half_x, step_x / MINOR_PER_MAJOR)) {
        grid += QStringLiteral("<line class=\"minor\" x1=\"%1\" y1=\"0\" x2=\"%1\" y2=\"%2\"/>")
                    .arg(number(axes.x(v)))
                    .arg(AREA_HEIGHT);
    }
    for (const double i : ticks(axes.half_y, step_y / MINOR_PER_MAJOR)) {
        grid += QStringLiteral("<line class=\"minor\" x1=\"0\" y1=\"%1\" x2=\"%2\" y2=\"%1\"/>")
                    .arg(number(axes.y(i)))
                    .arg(AREA_WIDTH);
    }
    for (const double v : ticks(axes.half_x, step_x)) {
        grid += QStringLiteral("<line class=\"major\" x1=\"%1\" y1=\"0\" x2=\"%1\" y2=\"%2\"/>")
                    .arg(number(axes.x(v)))
                    .arg(AREA_HEIGHT);
        // Labels stand outside the translated grid group, so they add LEFT and TOP themselves.
        labels += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                      .arg(number(LEFT + axes.x(v)))
                      .arg(TOP + AREA_HEIGHT + 16)
                      .arg(tick_label(v, step_x));
    }
    for (const double i : ticks(axes.half_y, step_y)) {
        grid += QStringLiteral("<line class=\"major\" x1=\"0\" y1=\"%1\" x2=\"%2\" y2=\"%1\"/>")
                    .arg(number(axes.y(i)))
                    .arg(AREA_WIDTH);
        // Right-aligned 6 units left of the area; the extra 4 lowers the text baseline so that the
        // digits sit about level with their line.
        labels += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
                      .arg(LEFT - 6)
                      .arg(number(TOP + axes.y(i) + 4))
                      .arg(tick_label(i, step_y));
    }
    grid += QStringLiteral(
                "<line class=\"cross\" x1=\"%1\" y1=\"0\" x2=\"%1\" y2=\"%2\"/>"
                "<line class=\"cross\" x1=\"0\" y1=\"%3\" x2=\"%4\" y2=\"%3\"/>")
                .arg(number(axes.x(0)))
                .arg(AREA_HEIGHT)
                .arg(number(axes.y(0)))
                .arg(AREA_WIDTH);
    // The strings are passed in one arg call, which fills all the markers in a single pass and
    // does not search the inserted grid and labels for markers.
    return QStringLiteral(
               "<g id=\"%1\" class=\"axes\"><rect class=\"area\" x=\"%2\" y=\"%3\" width=\"%4\" "
               "height=\"%5\"/><g transform=\"translate(%2 %3)\">%6</g>%7"
               "<text class=\"title\" x=\"%8\" y=\"%9\" text-anchor=\"middle\">"
               "Voltage, V</text>")
               .arg(id, QString::number(LEFT), QString::number(TOP), QString::number(AREA_WIDTH),
                    QString::number(AREA_HEIGHT), grid, labels,
                    QString::number(LEFT + AREA_WIDTH / 2), QString::number(HEIGHT - 6)) +
           QStringLiteral(
               "<text class=\"title\" transform=\"translate(14 %1) rotate(-90)\" "
               "text-anchor=\"middle\">Current, mA</text></g>")
               .arg(TOP + AREA_HEIGHT / 2);
}

QString curve_plot_svg(const core::IVCurve& reference, const core::IVCurve& test,
                       const appcore::PlotHalfWidths& scale, const QString& axes_id,
                       const std::vector<const core::IVCurve*>& good_boards) {
    const Axes axes{scale.voltage, scale.current};
    QString loops;
    // Drawn first so that the reference and then the test curve lie above them. The pointers are
    // dereferenced unchecked and must not be null.
    for (const core::IVCurve* good : good_boards) {
        loops += loop(*good, axes, "good");
    }
    // The nested svg moves the origin to the plot area's corner and clips what runs beyond it,
    // which is why loop can emit points far outside.
    return QStringLiteral(
               "<svg class=\"plot\" viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\" "
               "role=\"img\"><use href=\"#%3\"/>"
               "<svg x=\"%4\" y=\"%5\" width=\"%6\" height=\"%7\">%8</svg></svg>")
        .arg(QString::number(WIDTH), QString::number(HEIGHT), axes_id, QString::number(LEFT),
             QString::number(TOP), QString::number(AREA_WIDTH), QString::number(AREA_HEIGHT),
             loops + loop(reference, axes, "reference") + loop(test, axes, "test"));
}

}  // namespace tarvel::appcore::report
