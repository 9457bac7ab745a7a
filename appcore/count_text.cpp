/*
 * Picks the singular noun for exactly 1, so 0 takes the plural.
 */
#include "appcore/count_text.h"

namespace tarvel::appcore {

QString count_text(std::size_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace tarvel::appcore
