#pragma once

// The arguments that the toolkit takes for itself (-platform offscreen, -style=fusion, ...).

#include <QStringList>

namespace tarvel::app {

// The arguments without the toolkit's own options, so that the program's option parser can
// run before the toolkit starts (help and usage errors then need no display).
QStringList without_toolkit_arguments(const QStringList& arguments);

}  // namespace tarvel::app
