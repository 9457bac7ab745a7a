#pragma once

// A CSV cell of outside text (plan names, comments, board labels): quoted, inner quotes
// doubled, and a leading character that a spreadsheet would run as a formula ("=", "+", "-",
// "@", tab, carriage return) disarmed by a leading apostrophe, so that opening the file never
// executes what the text holds.

#include <QString>

namespace tarvel::appcore {

QString csv_text_cell(const QString& text);

}  // namespace tarvel::appcore
