/*
 * Turns curves into CSV text and reads the first curve of such text back. Writing pads shorter
 * curves with empty cells, so that all rows keep two cells per curve; reading looks at the first
 * two cells of a line and takes a pair of blanks as the end of the curve. Both directions depend
 * on the words " Voltage, " and " Current, " in the header, so the two must change together.
 */
#include "appcore/curves_csv.h"

#include <QStringList>
#include <algorithm>

#include "core/errors.h"
#include "core/number_format.h"

namespace tarvel::appcore {

namespace {

QString quoted(QString text) {
    // A quote inside the text is doubled, which split_cells undoes: a"b is written as "a""b". The
    // parameter is a copy, so replacing in place leaves the caller's title alone.
    return '"' + text.replace('"', QStringLiteral("\"\"")) + '"';
}

QString number(double value) {
    return QString::fromStdString(core::format_number(value));
}

// The cells of one CSV line; quoted cells may hold commas and doubled quotes.
QStringList split_cells(const QString& line) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // The doubled quote must be tested before the closing one, or the first quote of the
            // pair would end the cell early.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell += c;
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    // No comma follows the last cell, so it is added here. An empty line therefore gives one empty
    // cell, and "," gives two.
    cells << cell;
    return cells;
}

[[noreturn]] void fail_at(int line_number, const QString& reason) {
    // The reason is inserted last, so a "%1" in text quoted from the file is not taken for a
    // placeholder.
    throw ValueError(QStringLiteral("line %1: %2").arg(line_number).arg(reason).toStdString());
}

double number_at(const QString& cell, int line_number) {
    bool ok = false;
    const double value = cell.trimmed().toDouble(&ok);
    if (!ok) {
        fail_at(line_number, QStringLiteral("'%1' is not a number").arg(cell));
    }
    return value;
}

std::size_t point_count(const CsvCurve& curve) {
    return std::min(curve.voltages->size(), curve.currents->size());
}

}  // namespace

QString curves_csv(const std::vector<CsvCurve>& curves, const QString& x_unit,
                   const QString& y_unit) {
    QStringList header;
    std::size_t rows = 0;
    for (const CsvCurve& c : curves) {
        header << quoted(c.title + " Voltage, " + x_unit)
               << quoted(c.title + " Current, " + y_unit);
        rows = std::max(rows, point_count(c));
    }
    QString text = header.join(',') + '\n';
    for (std::size_t i = 0; i < rows; ++i) {
        QStringList cells;
        for (const CsvCurve& c : curves) {
            if (i < point_count(c)) {
                // One list item holds both cells of a curve, and a lone comma stands for two empty
                // ones. With curves of 2 and 1 points, the second row is "v,i,,", still four
                // cells.
                cells << number((*c.voltages)[i]) + ',' + number((*c.currents)[i]);
            } else {
                cells << QStringLiteral(",");
            }
        }
        text += cells.join(',') + '\n';
    }
    return text;
}

core::IVCurve curve_from_csv(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    // The final line end leaves an empty string after the split, which would otherwise fail as a
    // row with too few cells. This runs after the "\r" is cut, so that blank CRLF lines count as
    // empty too.
    while (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    if (lines.isEmpty()) {
        throw ValueError("the file is empty");
    }
    const QStringList header = split_cells(lines.front());
    if (header.size() < 2 || !header[0].contains(QLatin1String(" Voltage, ")) ||
        !header[1].contains(QLatin1String(" Current, "))) {
        fail_at(1, QStringLiteral("not the header of an exported curve"));
    }
    std::vector<double> voltages;
    std::vector<double> currents;
    bool ended = false;  // the first curve may be shorter than others
    for (int i = 1; i < lines.size(); ++i) {
        const int line_number = i + 1;
        const QStringList cells = split_cells(lines[i]);
        if (cells.size() < 2) {
            fail_at(line_number, QStringLiteral("expected a voltage and a current"));
        }
        // Tested before the conversion, because a blank cell is not a number. A row with just one
        // of the two cells blank goes on to number_at and fails there.
        if (cells[0].trimmed().isEmpty() && cells[1].trimmed().isEmpty()) {
            ended = true;
            continue;
        }
        if (ended) {
            fail_at(line_number, QStringLiteral("a point after the end of the curve"));
        }
        voltages.push_back(number_at(cells[0], line_number));
        currents.push_back(number_at(cells[1], line_number));
    }
    // The constructor takes the currents first, the reverse of the column order. Text with a
    // header and no points passes two empty vectors.
    return core::IVCurve(std::move(currents), std::move(voltages));
}

}  // namespace tarvel::appcore
