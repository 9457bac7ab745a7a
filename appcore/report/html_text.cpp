#include "appcore/report/html_text.h"

namespace tarvel::appcore::report {

QString html_text(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            kept += c;
        }
    }
    // toHtmlEscaped leaves the apostrophe alone; attributes here are always double-quoted.
    return kept.toHtmlEscaped();
}

}  // namespace tarvel::appcore::report
