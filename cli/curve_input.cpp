#include "cli/curve_input.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <vector>

#include "core/elements/measurement.h"
#include "core/errors.h"
#include "core/json_text.h"

namespace tarvel::cli {
namespace {

// The cells of one CSV line; quoted cells may hold commas and doubled quotes.
QStringList split_cells(const QString& line) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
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
    cells << cell;
    return cells;
}

[[noreturn]] void fail_at(int line_number, const QString& reason) {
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

}  // namespace

core::IVCurve curve_from_csv(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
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
    return core::IVCurve(std::move(currents), std::move(voltages));
}

core::IVCurve read_curve_file(const QString& path) {
    const std::string name = path.toStdString();
    QFile file(path);
    if (!QFileInfo(file).isFile()) {
        throw FileNotFoundError("No such file: '" + name + "'");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw OSError("Cannot read file '" + name + "': " + file.errorString().toStdString());
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    try {
        const QString start = text.trimmed().left(1);
        if (start == QLatin1String("{") || start == QLatin1String("[")) {
            const QByteArray bytes = text.toUtf8();
            core::Json document = core::parse_json_text(
                bytes.constData(), bytes.constData() + bytes.size(), "not valid JSON");
            if (document.is_array()) {
                if (document.empty()) {
                    throw ValueError("the list holds no measurement");
                }
                document = core::Json(document.front());
            }
            return core::Measurement::create_from_json(document).ivc;
        }
        return curve_from_csv(text);
    } catch (const FileNotFoundError&) {
        throw;
    } catch (const KeyError& error) {
        throw ValueError("'" + name + "': missing key '" + error.message() + "'");
    } catch (const Error& error) {
        throw ValueError("'" + name + "': " + error.message());
    }
}

}  // namespace tarvel::cli
