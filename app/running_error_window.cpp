/*
 * Compares a key made of error kind and source with the key of the box on show. The message is not
 * part of the key, so a repeat with new wording still counts and replaces the text shown.
 * Everything hangs on box(): once the operator has closed the window, the old key and count no
 * longer matter and the same error opens a new box.
 */
#include "app/running_error_window.h"

#include <QCoreApplication>

#include "app/error_window.h"

namespace tarvel::app {

QString RunningErrorWindow::key_of(const std::exception_ptr& error, const QString& source) {
    return describe_error(error).kind + QLatin1Char('\n') + source;
}

bool RunningErrorWindow::repeats(const std::exception_ptr& error, const QString& source) const {
    return box() != nullptr && key_of(error, source) == key_;
}

void RunningErrorWindow::show(const std::exception_ptr& error, const QString& source) {
    if (repeats(error, source)) {
        ++count_;
        box_->setInformativeText(describe_error(error).message + QStringLiteral("\n\n") +
                                 QCoreApplication::translate("t", "Повторений: %1").arg(count_));
        return;
    }
    const QString key = key_of(error, source);
    if (box() != nullptr) {
        box_->close();
    }
    key_ = key;
    count_ = 1;
    QMessageBox* box = create_error_box(error).release();
    // The box was released from its owner above, so closing must delete it; box_ then turns null
    // by itself.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing it goes on with the program, even when no other window is shown.
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box_ = box;
}

QMessageBox* RunningErrorWindow::box() const {
    // A closed box is hidden until its deferred deletion.
    return box_ != nullptr && box_->isVisible() ? box_.data() : nullptr;
}

RunningErrorWindow& running_error_window() {
    static RunningErrorWindow window;
    return window;
}

}  // namespace tarvel::app
