// Renders the plan dialog over a full-screen main window with 0, 3 and 20 plans (pages 1 and 3)
// and the keyboard it opens for a new plan, on the screen the test runs on (ctest runs it also
// on the instrument's 800x480 and 1024x600 screens), into the build tree
// (tests/app/gui/boarddialog/board_dialog_<W>x<H>_*.png), so that their look can be checked by
// eye. Every control must lie on the screen, a finger high, its text unclipped.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "app/gui/boarddialog/board_dialog.h"
#include "keyboard/keyboard_dialog.h"
#include "tests/app/gui/boarddialog/modal_helpers.h"
#include "tests/support/test_support.h"

namespace tarvel::app::test {
namespace {

constexpr int FINGER = 40;

QRect screen_area() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString shot(const QString& name) {
    const QRect area = screen_area();
    return QStringLiteral("%1/tests/app/gui/boarddialog/board_dialog_%2x%3_%4.png")
        .arg(tarvel::test::build_root())
        .arg(area.width())
        .arg(area.height())
        .arg(name);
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

// The instrument's main window: the whole screen.
struct MainWindow : QWidget {
    MainWindow() {
        QPalette dark = palette();
        dark.setColor(QPalette::Window, QColor(0x5a, 0x6b, 0x68));
        setPalette(dark);
        setAutoFillBackground(true);
        setGeometry(screen_area());
        show();
    }
};

QString where(const QString& name, const QWidget* widget) {
    return name + ": " + widget->objectName() + " " +
           (qobject_cast<const QAbstractButton*>(widget) != nullptr
                ? qobject_cast<const QAbstractButton*>(widget)->text()
                : QString());
}

// Each visible button and label of `window` on the screen, each button a finger high with its
// text in full.
void expect_usable(QWidget* window, const QString& name) {
    const QRect area = screen_area();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << name.toStdString();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        auto* label = qobject_cast<QLabel*>(widget);
        if ((button == nullptr && label == nullptr) || !widget->isVisibleTo(window)) {
            continue;
        }
        const std::string at = where(name, widget).toStdString();
        EXPECT_TRUE(area.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())))
            << at << " off the screen";
        if (button != nullptr) {
            EXPECT_GE(button->height(), FINGER) << at;
            EXPECT_GE(button->width(), FINGER) << at;
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) +
                          button->iconSize().width() * !button->icon().isNull(),
                      button->width())
                << at << " clipped";
        } else if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << at << " clipped";
        }
    }
}

void save_screen(const QString& name) {
    QTest::qWait(50);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(shot(name)));
}

TEST(BoardDialogLook, EmptyShortAndLongPlanListsFitTheScreen) {
    MainWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int count : {0, 3, 20}) {
        BoardDialog dialog(plans(count), window.x(), window.y(), window.width(), window.height(),
                           false, &window);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QString name = QStringLiteral("%1_page_1").arg(count);
        expect_usable(&dialog, name);
        save_screen(name);
        if (count == 20) {
            dialog.findChild<QPushButton*>(QStringLiteral("btn_down"))->click();
            dialog.findChild<QPushButton*>(QStringLiteral("btn_down"))->click();
            expect_usable(&dialog, QStringLiteral("20_page_3"));
            save_screen(QStringLiteral("20_page_3"));
        }
    }
}

TEST(BoardDialogLook, TheNewPlanKeyboardFitsTheScreen) {
    MainWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    BoardDialog dialog(plans(3), window.x(), window.y(), window.width(), window.height(), false,
                       &window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    bool shown = false;
    when_shown<keyboard::KeyboardDialog>([&](keyboard::KeyboardDialog* keyboard) {
        shown = true;
        QTest::qWait(50);
        expect_usable(keyboard, QStringLiteral("keyboard"));
        EXPECT_TRUE(screen_area().contains(QRect(keyboard->line_edit()->mapToGlobal(QPoint(0, 0)),
                                                 keyboard->line_edit()->size())));
        save_screen(QStringLiteral("keyboard"));
        keyboard->english_keyboard()->key(QStringLiteral("btn_cancel"))->click();
    });
    dialog.findChild<QPushButton*>(QStringLiteral("btn_create_board"))->click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dialog.selected_board());
}

}  // namespace
}  // namespace tarvel::app::test
