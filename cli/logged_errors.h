#pragma once

// The error records of the program's logger while an instance lives. A measurer that cannot
// read a curve may log the failure and hand out its last curve instead; a command watches for
// these records so that such a curve does not pass as a measurement. Every record still goes
// on to the handler installed before. One instance at a time.

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace tarvel::cli {

class LoggedErrors {
  public:
    LoggedErrors();
    ~LoggedErrors();
    LoggedErrors(const LoggedErrors&) = delete;
    LoggedErrors& operator=(const LoggedErrors&) = delete;

    // The error texts logged since the last call (or since construction), oldest first.
    QStringList take();

  private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler previous_ = nullptr;
    QMutex mutex_;
    QStringList errors_;
};

}  // namespace tarvel::cli
