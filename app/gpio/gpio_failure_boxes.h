#pragma once

// The operator's notice of GPIO inputs that cannot be read: one box per pin, non-modal so that
// the measuring loop goes on. A pin that fails again while its box is still open updates and
// raises that box instead of opening another, so that a flapping input does not fill the
// screen. While a modal dialog is up (the plan dialog), a new box waits for it to close: over
// the dialog it would hide its controls, and the dialog would keep it from being tapped.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>

namespace tarvel::app {

class GpioFailureBoxes : public QObject {
  public:
    // The boxes stand over `window` and are gone with it.
    explicit GpioFailureBoxes(QWidget* window) : window_(window) {}

    // `message`: why the pin's value file cannot be read, shown as the box's details.
    void report(int pin, const QString& message);
    // The box shown for `pin`, or null when none is open.
    QMessageBox* open_box(int pin) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_box(int pin, const QString& message);
    void show_waiting();

    QWidget* window_;
    std::map<int, QPointer<QMessageBox>> boxes_;
    // Reports that wait for a modal dialog to close, the latest fault of each pin.
    std::map<int, QString> waiting_;
};

}  // namespace tarvel::app
