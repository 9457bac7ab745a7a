#pragma once

// The program's logger "tarvel-k": one line per record on standard error,
// "2024-03-01 14:05:09,042 - INFO - module.function: message", INFO and above.
// Records of other logging categories (the device libraries' own logger, for one) have no
// handler of their own: their warnings and errors reach standard error as the bare text.

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>

namespace tarvel::core {

Q_DECLARE_LOGGING_CATEGORY(tarvel_log)

// Installs the message handler and drops debug records of "tarvel-k".
void set_logger();

// Lines of other logging categories (the device libraries' own loggers) written as
// "<prefix><category>: <text>" instead of the bare text; an empty prefix writes them bare.
void set_foreign_line_prefix(const QString& prefix);

// Whether INFO records of "tarvel-k" are written (they are unless turned off): the command line
// writes only warnings and errors unless asked to be verbose.
void set_info_logging(bool enabled);

// One formatted line of the "tarvel-k" logger, without the line end.
QString format_log_line(QtMsgType type, const QMessageLogContext& context, const QString& message,
                        const QDateTime& when);

// While one lives in a thread, the records of that thread are dropped, the program's and the
// device libraries' alike: a quiet retry would only repeat what its first failure said.
class QuietLog {
  public:
    explicit QuietLog(bool quiet = true);
    ~QuietLog();
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

  private:
    bool quiet_;
};

// "module.function" for a record: the source file name without directory and extension, and
// the bare function name taken from the compiler's signature.
QString log_origin(const char* file, const char* function);

}  // namespace tarvel::core

#define TARVEL_LOG_INFO(message) qCInfo(::tarvel::core::tarvel_log).noquote() << (message)
#define TARVEL_LOG_WARNING(message) qCWarning(::tarvel::core::tarvel_log).noquote() << (message)
#define TARVEL_LOG_ERROR(message) qCCritical(::tarvel::core::tarvel_log).noquote() << (message)
