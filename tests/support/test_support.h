#pragma once

// Small helpers shared by the tests.

#include <QString>
#include <functional>

namespace tarvel::test {

// The build root (the run tree) and the source root.
QString build_root();
QString source_root();

// Captures what is written to standard error (file descriptor 2) while `action` runs.
QString capture_stderr(const std::function<void()>& action);

}  // namespace tarvel::test
