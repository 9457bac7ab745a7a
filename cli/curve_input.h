#pragma once

// Curves read back from files: the CSV text of the plot's curve export (its first curve) or
// a JSON measurement object (the first one of a list of them).

#include <QString>
#include <string>

#include "core/elements/iv_curve.h"

namespace tarvel::cli {

// The curve of the file: JSON when its first non-blank character opens an object or a list,
// exported CSV otherwise. A FileNotFoundError for a missing file; other failures are
// ValueErrors; every message names the file.
core::IVCurve read_curve_file(const QString& path);

}  // namespace tarvel::cli
