// Renders the plan dialog with 0, 3 and 20 plans (pages 1 and 3) and the keyboard it opens for
// a new plan into the build tree (tests/app/gui/boarddialog/board_dialog_*.png) so that their
// look can be checked by eye, and checks that no plan button clips its name.

#include <gtest/gtest.h>

#include <QTest>

#include "app/gui/boarddialog/board_dialog.h"
#include "keyboard/keyboard_dialog.h"
#include "tests/app/gui/boarddialog/modal_helpers.h"
#include "tests/support/test_support.h"

namespace tarvel::app::test {
namespace {

QString shot(const QString& name) {
    return tarvel::test::build_root() + "/tests/app/gui/boarddialog/" + name + ".png";
}

QStringList plans(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        names.append(i == 2 ? QStringLiteral("Контроллер насоса, ревизия 3 — полный план проверки "
                                             "всех выводов.uzf")
                            : QStringLiteral("board %1.uzf").arg(i));
    }
    return names;
}

void save(BoardDialog& dialog, const QString& name) {
    QTest::qWait(50);
    for (const QPushButton* button : dialog.plan_buttons()) {
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
            << button->text().toStdString();
        EXPECT_GE(button->height(), 40);
    }
    ASSERT_TRUE(dialog.grab().save(shot(name)));
}

TEST(BoardDialogLook, RendersEmptyShortAndLongPlanLists) {
    for (int count : {0, 3, 20}) {
        BoardDialog dialog(plans(count), 0, 0, 1024, 768, false);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        save(dialog, QStringLiteral("board_dialog_%1_page_1").arg(count));
        if (count == 20) {
            dialog.findChild<QPushButton*>(QStringLiteral("btn_down"))->click();
            dialog.findChild<QPushButton*>(QStringLiteral("btn_down"))->click();
            save(dialog, QStringLiteral("board_dialog_20_page_3"));
        }
    }
}

TEST(BoardDialogLook, RendersTheNewPlanKeyboard) {
    BoardDialog dialog(plans(3), 0, 0, 1024, 768, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    when_shown<keyboard::KeyboardDialog>([](keyboard::KeyboardDialog* keyboard) {
        QTest::qWait(50);
        EXPECT_TRUE(keyboard->grab().save(shot(QStringLiteral("board_dialog_keyboard"))));
        keyboard->english_keyboard()->key(QStringLiteral("btn_cancel"))->click();
    });
    dialog.findChild<QPushButton*>(QStringLiteral("btn_create_board"))->click();
    EXPECT_FALSE(dialog.selected_board());
}

}  // namespace
}  // namespace tarvel::app::test
