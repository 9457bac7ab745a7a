#pragma once

// A measurement as the results database keeps it: its settings, role and curve in a compact
// binary form, the leading bytes of its values compressed. Every value is kept exactly, so a
// report made from it again draws the curves that were scored when the board was tested.

#include <QByteArray>

#include "core/elements/measurement.h"

namespace tarvel::appcore::results {

QByteArray measurement_blob(const core::Measurement& measurement);

// ValueError for bytes that are not such a blob (damaged, cut short, of another format).
core::Measurement measurement_from_blob(const QByteArray& blob);

}  // namespace tarvel::appcore::results
