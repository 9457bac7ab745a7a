#pragma once

// The kinds of difference a report names, as the results database stores them: by a name
// that stays when the kinds are reordered or more are added.

#include <QString>
#include <optional>

#include "appcore/report/curve_explanation.h"

namespace tarvel::appcore::results {

QString difference_name(report::DifferenceKind kind);
// Absent for a name this program does not know (written by a later one).
std::optional<report::DifferenceKind> difference_from_name(const QString& name);

}  // namespace tarvel::appcore::results
