/*
 * Shows one box per pin: a report refreshes the pin's visible box if the map still holds one, and
 * otherwise builds a new box and stores it under the pin in place of the old entry.
 */
#include "app/gpio/gpio_failure_boxes.h"

#include <QCoreApplication>
#include <memory>

#include "app/message_box.h"

namespace tarvel::app {

void GpioFailureBoxes::report(int pin, const QString& message) {
    if (QMessageBox* box = open_box(pin)) {
        box->setDetailedText(message);
        box->raise();
        return;
    }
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
    // From here the parent and WA_DeleteOnClose decide the box's life; the QPointer turns null
    // when Qt deletes it, so the map keeps no dangling pointer.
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
