// SIGTERM while the plan dialog asks whether to open an existing plan: every nested event loop
// ends unanswered, the window closes, and nothing is selected.

#include <gtest/gtest.h>

#include <QPushButton>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/gui/boarddialog/board_dialog.h"
#include "app/message_box.h"
#include "app/termination_signals.h"
#include "keyboard/keyboard_dialog.h"
#include "tests/app/gui/boarddialog/modal_helpers.h"

namespace tarvel::app::test {
namespace {

using keyboard::KeyboardDialog;

TEST(TerminationSignals, EndEveryDialogUnansweredAndCloseTheWindow) {
    QWidget window;
    window.show();
    close_on_termination_signals(&window);
    // A nested loop that outlives the signal would keep the test waiting for ever.
    QTimer stuck;
    QObject::connect(&stuck, &QTimer::timeout, [] {
        std::fputs("a modal event loop outlived SIGTERM\n", stderr);
        std::_Exit(EXIT_FAILURE);
    });
    stuck.start(15000);

    BoardDialog dialog({QStringLiteral("a.uzf")}, 0, 0, 800, 600, false, &window);
    bool asked = false;
    QTimer::singleShot(0, &dialog, [&] {
        when_shown<KeyboardDialog>([&](KeyboardDialog* keyboard) {
            when_shown<QMessageBox>([&](QMessageBox*) {
                asked = true;
                std::raise(SIGTERM);
            });
            keyboard->line_edit()->setText(QStringLiteral("A"));
            keyboard->english_keyboard()->key(QStringLiteral("btn_ok"))->click();
        });
        dialog.findChild<QPushButton*>(QStringLiteral("btn_create_board"))->click();
    });
    dialog.exec();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(dialog.selected_board());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A box that code on its way out opens ends too, and not as "OK".
    EXPECT_EQ(show_message(QStringLiteral("Tarvel K2"), QStringLiteral("Later")), -1);
}

}  // namespace
}  // namespace tarvel::app::test
