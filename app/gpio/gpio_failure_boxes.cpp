/*
 * Turns each report of an unreadable pin into a refresh of its open box, a new box, or an entry in
 * waiting_. Waiting entries are released by an event filter on the modal dialog: its Hide event
 * schedules show_waiting, which either attaches to the next modal dialog or feeds the entries back
 * through report.
 */
#include "app/gpio/gpio_failure_boxes.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <memory>

#include "app/message_box.h"

namespace tarvel::app {

void GpioFailureBoxes::report(int pin, const QString& message) {
    if (QMessageBox* box = open_box(pin)) {
        box->setDetailedText(message);
        box->raise();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // Replaces an older message of the same pin. Installing the filter twice on one dialog
        // still delivers each event once.
        waiting_[pin] = message;
        modal->installEventFilter(this);
        return;
    }
    show_box(pin, message);
}

bool GpioFailureBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        // Once the dialog has gone, or the next modal one is up to wait for.
        QTimer::singleShot(0, this, &GpioFailureBoxes::show_waiting);
    }
    // Only observes: the dialog still gets its event.
    return false;
}

void GpioFailureBoxes::show_waiting() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->installEventFilter(this);
        return;
    }
    const std::map<int, QString> waiting = std::move(waiting_);
    // Emptied before the loop because report may put entries back when a modal dialog is up.
    waiting_.clear();
    for (const auto& [pin, message] : waiting) {
        report(pin, message);
    }
}

void GpioFailureBoxes::show_box(int pin, const QString& message) {
    std::unique_ptr<QMessageBox> box = create_message_box(
        QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate("t", "Не удаётся прочитать вход GPIO %1.").arg(pin),
        QCoreApplication::translate(
            "t",
            "Педаль или кнопка снимка экрана на этом входе не работает, пока он не "
            "будет настроен в системе."),
        message);
    // Parented, so that it keeps no run alive after the window.
    box->setParent(window_, box->windowFlags());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    // The parent window owns the box now; the QPointer becomes null once the box is deleted.
    boxes_[pin] = box.release();
}

QMessageBox* GpioFailureBoxes::open_box(int pin) const {
    const auto found = boxes_.find(pin);
    // A closed box is hidden until its deferred deletion.
    if (found == boxes_.end() || found->second.isNull() || !found->second->isVisible()) {
        return nullptr;
    }
    return found->second.data();
}

}  // namespace tarvel::app
