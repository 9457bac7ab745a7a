#pragma once

// The operator's notice of GPIO inputs that cannot be read: one box per pin, non-modal so that
// the measuring loop goes on. A pin that fails again while its box is still open updates and
// raises that box instead of opening another, so that a flapping input does not fill the
// screen.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>

namespace tarvel::app {

class GpioFailureBoxes {
  public:
    // The boxes stand over `window` and are gone with it.
    explicit GpioFailureBoxes(QWidget* window) : window_(window) {}

    // `message`: why the pin's value file cannot be read, shown as the box's details.
    void report(int pin, const QString& message);
    // The box shown for `pin`, or null when none is open.
    QMessageBox* open_box(int pin) const;

  private:
    QWidget* window_;
    std::map<int, QPointer<QMessageBox>> boxes_;
};

}  // namespace tarvel::app
