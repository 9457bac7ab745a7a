#pragma once

// Curves read back from files: the CSV text of the plot's curve export (its first curve) or
// a JSON measurement object (the first one of a list of them).

#include <QString>
#include <string>

#include "core/elements/iv_curve.h"

namespace tarvel::cli {

// The largest curve file read: it holds one curve (a list's first), and a curve of 100000
// points is written in about 4 MB. Without a bound, an 80 MB file took 1.8 GB to read.
inline constexpr qint64 MAX_CURVE_FILE_SIZE = qint64{16} << 20;

// The curve of the file: JSON when its first non-blank character opens an object or a list,
// exported CSV otherwise. A FileNotFoundError for a missing file; other failures (a file
// above MAX_CURVE_FILE_SIZE among them) are ValueErrors; every message names the file.
// "-" reads standard input.
core::IVCurve read_curve_file(const QString& path);

}  // namespace tarvel::cli
