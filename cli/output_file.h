#pragma once

// The files tarvel-cli writes its reports to, replaced whole once the report is complete.

#include <QByteArray>
#include <QString>

namespace tarvel::cli {

// An OSError naming the path and the reason when the report cannot be written whole.
void write_output_file(const QString& path, const QByteArray& content);

}  // namespace tarvel::cli
