#pragma once

// Outside text (names, comments, file names) made safe to stand in HTML and SVG text and in
// double-quoted attributes: markup characters escaped, control characters dropped.

#include <QString>

namespace tarvel::appcore::report {

QString html_text(const QString& text);

}  // namespace tarvel::appcore::report
