/*
 * Disarms before quoting, so the apostrophe lands inside the quotes: =1 becomes "'=1", and empty
 * text becomes "".
 */
#include "appcore/csv_cell.h"

namespace tarvel::appcore {

QString csv_text_cell(const QString& text) {
    QString cell = text;
    if (!cell.isEmpty() && QStringLiteral("=+-@\t\r").contains(cell.front())) {
        cell.prepend(QLatin1Char('\''));
    }
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

}  // namespace tarvel::appcore
