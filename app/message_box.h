#pragma once

// The program's message boxes, used by every window: title, icon, rich text, the program's
// style, and the buttons "OK" or "Да", then "Нет", then "Отмена".

#include <QMessageBox>
#include <QString>
#include <memory>

namespace tarvel::app {

// A box not yet shown. `additional_info` becomes the informative text and `detailed_info`
// the expandable details when they are not empty.
std::unique_ptr<QMessageBox> create_message_box(const QString& header, const QString& message,
                                                const QString& additional_info = QString(),
                                                const QString& detailed_info = QString(),
                                                QMessageBox::Icon icon = QMessageBox::Warning,
                                                bool no_button = false, bool cancel_button = false,
                                                bool yes_button = false);

// Shows a box modally and returns the index of the clicked button in the order the buttons
// were added: 0 for "OK" or "Да", 1 for the second button, 2 for the third.
int show_message(const QString& header, const QString& message,
                 const QString& additional_info = QString(),
                 const QString& detailed_info = QString(),
                 QMessageBox::Icon icon = QMessageBox::Warning, bool no_button = false,
                 bool cancel_button = false, bool yes_button = false);

}  // namespace tarvel::app
