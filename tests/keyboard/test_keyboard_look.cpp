// Renders both keyboards with shift on into the build tree (tests/keyboard/keyboard_en.png,
// keyboard_ru.png) so that their look can be checked by eye, and checks that every key is
// large enough to touch and shows its whole label.

#include <gtest/gtest.h>

#include <QTest>

#include "keyboard/keyboard_dialog.h"
#include "tests/support/test_support.h"

namespace tarvel::keyboard::test {
namespace {

void expect_touchable(const LanguageKeyboard* keys) {
    for (const QAbstractButton* key : keys->findChildren<QAbstractButton*>()) {
        if (key->isHidden()) {
            continue;
        }
        const std::string name = key->objectName().toStdString();
        EXPECT_GE(key->height(), 30) << name;
        EXPECT_GE(key->width(), 24) << name;
        EXPECT_LE(key->fontMetrics().horizontalAdvance(key->text()), key->width()) << name;
    }
}

TEST(KeyboardLook, RendersBothLanguagesWithShiftOn) {
    KeyboardDialog dialog;
    dialog.line_edit()->setText(QStringLiteral("board 1"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.english_keyboard()->change_upper_state(true);
    EXPECT_EQ(dialog.size(), QSize(400, 250));
    expect_touchable(dialog.english_keyboard());
    const QString dir = tarvel::test::build_root() + "/tests/keyboard/";
    ASSERT_TRUE(dialog.grab().save(dir + "keyboard_en.png"));

    dialog.english_keyboard()->key(QStringLiteral("btn_language"))->click();
    ASSERT_TRUE(dialog.russian_keyboard()->upper());
    QTest::qWait(50);
    expect_touchable(dialog.russian_keyboard());
    ASSERT_TRUE(dialog.grab().save(dir + "keyboard_ru.png"));
}

}  // namespace
}  // namespace tarvel::keyboard::test
