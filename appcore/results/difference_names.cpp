/*
 * One table serves both directions, so a kind and its stored name can't drift apart. Both
 * functions search it from the top.
 */
#include "appcore/results/difference_names.h"

#include <array>
#include <utility>

namespace tarvel::appcore::results {
namespace {

using report::DifferenceKind;

// Stored rows hold these texts, so changing one makes rows already written unreadable under it.
// The size must match the number of rows: a larger one would add rows with a null name.
constexpr std::array<std::pair<DifferenceKind, const char*>, 16> NAMES = {{
    {DifferenceKind::SAME, "same"},
    {DifferenceKind::OPEN, "open"},
    {DifferenceKind::SHORT, "short"},
    {DifferenceKind::OPEN_REMOVED, "open removed"},
    {DifferenceKind::SHORT_REMOVED, "short removed"},
    {DifferenceKind::RESISTANCE_LOWER, "resistance lower"},
    {DifferenceKind::RESISTANCE_HIGHER, "resistance higher"},
    {DifferenceKind::CAPACITANCE_LOWER, "capacitance lower"},
    {DifferenceKind::CAPACITANCE_HIGHER, "capacitance higher"},
    {DifferenceKind::PARALLEL_RESISTANCE, "parallel resistance"},
    {DifferenceKind::LOOP_LARGER, "loop larger"},
    {DifferenceKind::LOOP_SMALLER, "loop smaller"},
    {DifferenceKind::KNEE_SHIFT, "knee shift"},
    {DifferenceKind::REVERSED, "reversed"},
    {DifferenceKind::SHAPE_DIFFERS, "shape differs"},
    {DifferenceKind::MATCHES_OTHER_PIN, "matches other pin"},
}};

}  // namespace

QString difference_name(DifferenceKind kind) {
    for (const auto& [known, name] : NAMES) {
        if (known == kind) {
            return QString::fromLatin1(name);
        }
    }
    // Reached by a kind without a row in the table; it is then read back as SHAPE_DIFFERS, so a
    // new kind needs its row.
    return QStringLiteral("shape differs");
}

std::optional<DifferenceKind> difference_from_name(const QString& name) {
    for (const auto& [kind, known] : NAMES) {
        if (name == QLatin1String(known)) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace tarvel::appcore::results
