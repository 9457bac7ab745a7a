/*
 * Hooks into Qt's process-wide message handler and collects the critical messages of one logging
 * category until take() empties the list. The handler is a plain function without user data, so it
 * finds the living instance through a file-level pointer.
 */
#include "cli/logged_errors.h"

#include <QMutexLocker>
#include <cstring>

#include "core/log.h"

namespace tarvel::cli {
namespace {

LoggedErrors* active = nullptr;

}  // namespace

LoggedErrors::LoggedErrors() {
    Q_ASSERT(active == nullptr);
    // Set before the handler is installed, because the handler uses it without a null check.
    active = this;
    previous_ = qInstallMessageHandler(handle);
}

LoggedErrors::~LoggedErrors() {
    qInstallMessageHandler(previous_);
    active = nullptr;
}

QStringList LoggedErrors::take() {
    QMutexLocker lock(&mutex_);
    QStringList taken;
    taken.swap(errors_);
    return taken;
}

void LoggedErrors::handle(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    const bool own = context.category != nullptr &&
                     std::strcmp(context.category, core::tarvel_log().categoryName()) == 0;
    if (own && type == QtCriticalMsg) {
        // The lock covers just the append, so the earlier handler runs without it.
        QMutexLocker lock(&active->mutex_);
        active->errors_ << message;
    }
    if (active->previous_ != nullptr) {
        active->previous_(type, context, message);
    }
}

}  // namespace tarvel::cli
