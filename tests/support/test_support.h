#pragma once

// Small helpers shared by the tests.

#include <QString>
#include <functional>

namespace tarvel::test {

// The build root (the run tree) and the source root.
QString build_root();
QString source_root();

// A private program directory: every entry of the build root linked into `to` (made if
// missing) but `left_out`, a path relative to the build root. The folders on the way to a
// nested `left_out` are made and their other entries linked, so that all else is found.
// False when a link or folder cannot be made.
bool link_run_tree(const QString& to, const QString& left_out);

// Captures what is written to standard error (file descriptor 2) while `action` runs.
QString capture_stderr(const std::function<void()>& action);

}  // namespace tarvel::test
