/*
 * Builds the program's modal boxes. One function assembles a styled box from its texts and button
 * flags and hands it over unshown; the other builds the same box, runs it modally and passes on
 * the result of exec(). The order in which the buttons are added matters, because that result is a
 * position in it.
 */
#include "app/message_box.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPushButton>

#include "core/program_dir.h"

namespace tarvel::app {

namespace {

const char* const MESSAGE_BOX_STYLE =
    "QMessageBox {"
    " background-color: #e1edeb;"
    " border: 4px outset darkgreen;"
    " border-radius: 10px;"
    "}"
    "QPushButton, QToolButton {"
    " border: 4px outset darkgreen;"
    " border-radius: 10px;"
    " color: black;"
    " font-size: 18px;"
    " min-height: 30px;"
    " padding-left: 5px;"
    " padding-right: 5px;"
    "}"
    "QPushButton:pressed, QToolButton:pressed {"
    " background-color: lightgreen;"
    "}"
    "QLabel {"
    " color: black;"
    " font-size: 18px;"
    "}";

}  // namespace

std::unique_ptr<QMessageBox> create_message_box(const QString& header, const QString& message,
                                                const QString& additional_info,
                                                const QString& detailed_info,
                                                QMessageBox::Icon icon, bool no_button,
                                                bool cancel_button, bool yes_button) {
    // The box gets no parent, so the returned pointer is its sole owner and has to outlive the
    // time the box is on screen.
    auto box = std::make_unique<QMessageBox>();
    // First: a style change resets the text interaction flags to the style's default.
    box->setStyleSheet(QLatin1String(MESSAGE_BOX_STYLE));
    box->setWindowTitle(header);
    box->setWindowIcon(QIcon(core::runtime_path(QStringLiteral("app/gui/icon.png"))));
    box->setIcon(icon);
    // The message is read as HTML: a caller with plain text must escape "<" and "&", and a bare
    // line break shows as a space.
    box->setTextFormat(Qt::RichText);
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    box->setText(message);
    if (!additional_info.isEmpty()) {
        box->setInformativeText(additional_info);
    }
    if (!detailed_info.isEmpty()) {
        box->setDetailedText(detailed_info);
    }
    if (yes_button) {
        box->addButton(QCoreApplication::translate("t", "Да"), QMessageBox::AcceptRole);
    } else {
        box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    // The position of "Отмена" depends on this flag: without "Нет" it follows the affirmative
    // button directly.
    if (no_button) {
        box->addButton(QCoreApplication::translate("t", "Нет"), QMessageBox::NoRole);
    }
    if (cancel_button) {
        box->addButton(QCoreApplication::translate("t", "Отмена"), QMessageBox::RejectRole);
    }
    return box;
}

// Blocks in a nested event loop, so timers and queued calls still run and can change the caller's
// state before this returns. The box is destroyed on return.
int show_message(const QString& header, const QString& message, const QString& additional_info,
                 const QString& detailed_info, QMessageBox::Icon icon, bool no_button,
                 bool cancel_button, bool yes_button) {
    const std::unique_ptr<QMessageBox> box =
        create_message_box(header, message, additional_info, detailed_info, icon, no_button,
                           cancel_button, yes_button);
    // With custom buttons only, exec() gives the clicked button's index in the order the
    // buttons were added.
    return box->exec();
}

}  // namespace tarvel::app
