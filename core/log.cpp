/*
 * Writes Qt's log messages to stderr once set_logger has installed handle_message. Messages of the
 * program's own category get a line with time, level and origin; those of other categories pass
 * from warning upwards, with a prefix if one is set. A QuietLog object silences its thread for as
 * long as it lives, except for fatal messages, which also end the process.
 */
#include "core/log.h"

#include <cstdio>
#include <cstring>

namespace tarvel::core {

// handle_message and the filter rule in set_info_logging repeat this category name, so the three
// must stay equal.
Q_LOGGING_CATEGORY(tarvel_log, "tarvel-k", QtInfoMsg)

namespace {

// A count and not a flag, so that nested QuietLog objects keep the thread quiet until the
// outermost one ends.
thread_local int quiet_scopes = 0;

const char* level_name(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "DEBUG";
        case QtInfoMsg:
            return "INFO";
        case QtWarningMsg:
            return "WARNING";
        case QtCriticalMsg:
            return "ERROR";
        case QtFatalMsg:
            return "CRITICAL";
    }
    return "INFO";
}

// One write per line with its end: lines of threads logging at once must not merge.
void write_line(const QString& line) {
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Set once at start, before any other thread logs.
QString& foreign_line_prefix() {
    static QString prefix;
    return prefix;
}

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (quiet_scopes > 0 && type != QtFatalMsg) {
        return;
    }
    const bool own = context.category != nullptr && std::strcmp(context.category, "tarvel-k") == 0;
    if (own) {
        if (type != QtDebugMsg) {
            write_line(format_log_line(type, context, message, QDateTime::currentDateTime()));
        }
    } else if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        const QString& prefix = foreign_line_prefix();
        write_line(prefix.isEmpty()
                       ? message
                       : prefix +
                             QString::fromUtf8(context.category != nullptr ? context.category
                                                                           : "library") +
                             QStringLiteral(": ") + message);
    }
    if (type == QtFatalMsg) {
        std::abort();
    }
}

}  // namespace

QuietLog::QuietLog(bool quiet) : quiet_(quiet) {
    if (quiet_) {
        ++quiet_scopes;
    }
}

// Must run on the thread that constructed the object, since the count it lowers is that thread's
// own.
QuietLog::~QuietLog() {
    if (quiet_) {
        --quiet_scopes;
    }
}

void set_logger() {
    qInstallMessageHandler(handle_message);
}

void set_foreign_line_prefix(const QString& prefix) {
    foreign_line_prefix() = prefix;
}

void set_info_logging(bool enabled) {
    // The category object is constant; the registry's rules can still switch a level off.
    QLoggingCategory::setFilterRules(enabled ? QString() : QStringLiteral("tarvel-k.info=false"));
}

QString log_origin(const char* file, const char* function) {
    QString module = QString::fromUtf8(file != nullptr ? file : "");
    // Without a separator lastIndexOf gives -1, and the added 1 keeps the whole text.
    // "src/core/log.cpp" becomes "log.cpp" here and "log" below.
    module = module.mid(module.lastIndexOf(QLatin1Char('/')) + 1);
    module = module.mid(module.lastIndexOf(QLatin1Char('\\')) + 1);
    const int dot = module.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is no extension: cutting there would leave an empty module name.
    if (dot > 0) {
        module.truncate(dot);
    }

    // "void tarvel::core::Foo::bar(int) const" -> "bar"
    QString name = QString::fromUtf8(function != nullptr ? function : "");
    // The parameters go first, because a type among them such as std::string would otherwise
    // supply the last "::".
    const int paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        name.truncate(paren);
    }
    const int scope = name.lastIndexOf(QLatin1String("::"));
    if (scope >= 0) {
        name = name.mid(scope + 2);
    }
    // Drops the return type of a function without a scope: "int main" becomes "main".
    name = name.mid(name.lastIndexOf(QLatin1Char(' ')) + 1);
    return module + QLatin1Char('.') + name;
}

QString format_log_line(QtMsgType type, const QMessageLogContext& context, const QString& message,
                        const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")) + QStringLiteral(" - ") +
           QLatin1String(level_name(type)) + QStringLiteral(" - ") +
           log_origin(context.file, context.function) + QStringLiteral(": ") + message;
}

}  // namespace tarvel::core
