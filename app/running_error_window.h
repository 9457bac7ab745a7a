#pragma once

// The one error window while the program runs. A repeat of the same kind of error from the
// same source (a device that keeps failing) updates it with a count instead of opening
// another window over it; another error takes its place. It is shown without a nested event
// loop, so the live loop goes on recovering behind it.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <exception>

namespace tarvel::app {

class RunningErrorWindow {
  public:
    // True when the error is the one on show again, from the same source.
    bool repeats(const std::exception_ptr& error, const QString& source) const;
    // A repeat is counted on the open window; any other error opens it or takes it over.
    void show(const std::exception_ptr& error, const QString& source);
    // The open window, or null.
    QMessageBox* box() const;
    // How often the error on show has happened, 1 for the first time.
    int count() const { return box() != nullptr ? count_ : 0; }

  private:
    static QString key_of(const std::exception_ptr& error, const QString& source);

    QPointer<QMessageBox> box_;
    QString key_;
    int count_ = 0;
};

// The program's one window.
RunningErrorWindow& running_error_window();

}  // namespace tarvel::app
