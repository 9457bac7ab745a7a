#pragma once

// The files tarvel-cli writes its reports to. "-" is standard output. A new or regular file is
// replaced whole once the report is complete; a device or FIFO named itself is written through
// and stays as it was; links and anything else follow the rule of every save (save_target).

#include <QByteArray>
#include <QString>

namespace tarvel::cli {

inline const QString STANDARD_STREAM = QStringLiteral("-");

// An OSError naming the path and the reason when the report cannot be written whole.
void write_output_file(const QString& path, const QByteArray& content);

}  // namespace tarvel::cli
