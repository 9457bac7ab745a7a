/*
 * Works the on-screen keyboard dialog with simulated mouse clicks and checks the text, cursor,
 * shift state, visible language and final result. Keys are found in two ways: `key` takes a fixed
 * object name, while the helper `letter` goes by the label shown at the moment, so its lookups
 * depend on shift. Clicks for a dialog running in `exec_` are queued with a timer beforehand. The
 * last test points the program directory at a changed copy of the forms and sets it to the build
 * root at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/program_dir.h"
#include "forms/form_loader.h"
#include "keyboard/keyboard_dialog.h"
#include "tests/support/test_support.h"

namespace tarvel::keyboard::test {
namespace {

// Keeps the texts passed to `on_key`. As the first test shows, that is the whole content of the
// field after a change, not the key pressed.
struct Recorder : KeyboardCallback {
    QStringList texts;
    void on_key(const QString& text) override { texts.append(text); }
};

// The label has to match exactly, case included: "Q" is found only while shift is on and "q" only
// while it is off. A lookup is thus also a check of the labels.
QAbstractButton* letter(const LanguageKeyboard* keyboard, const QString& label) {
    for (QAbstractButton* key : keyboard->letter_keys()) {
        if (key->text() == label) {
            return key;
        }
    }
    ADD_FAILURE() << "no letter key " << label.toStdString();
    return nullptr;
}

void touch(QAbstractButton* key) {
    QTest::mouseClick(key, Qt::LeftButton);
}

TEST(Keyboard, InsertsAtTheCursorAndBackspacesBeforeIt) {
    Recorder recorder;
    KeyboardDialog dialog(&recorder);
    dialog.show();
    QLineEdit* field = dialog.line_edit();
    field->setText(QStringLiteral("abcdef"));
    // Position 3 lies between c and d, so x lands in the middle and the cursor moves on to 4. The
    // backspace then removes that x, not the d after the cursor, and returns to 3.
    field->setCursorPosition(3);
    LanguageKeyboard* keys = dialog.english_keyboard();
    touch(letter(keys, QStringLiteral("x")));
    EXPECT_EQ(field->text(), QStringLiteral("abcxdef"));
    EXPECT_EQ(field->cursorPosition(), 4);
    touch(keys->key(QStringLiteral("btn_backspace")));
    EXPECT_EQ(field->text(), QStringLiteral("abcdef"));
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_EQ(recorder.texts, QStringList({"abcxdef", "abcdef"}));

    // With the cursor at the start there is nothing before it to remove, so text and cursor have
    // to stay as they are.
    field->setCursorPosition(0);
    touch(keys->key(QStringLiteral("btn_backspace")));
    EXPECT_EQ(field->text(), QStringLiteral("abcdef"));
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(recorder.texts.size(), 2);  // not told about a backspace that removed nothing

    // Back to the end of the six letters, so that space, 7 and minus are appended in turn.
    field->setCursorPosition(6);
    touch(keys->key(QStringLiteral("btn_space")));
    touch(keys->key(QStringLiteral("btn_7")));
    touch(keys->key(QStringLiteral("btn_minus")));
    EXPECT_EQ(field->text(), QStringLiteral("abcdef 7-"));
}

TEST(Keyboard, ShiftTurnsLettersUpperCaseUntilPressedAgain) {
    KeyboardDialog dialog;
    dialog.show();
    LanguageKeyboard* keys = dialog.english_keyboard();
    touch(keys->key(QStringLiteral("btn_upper")));
    EXPECT_TRUE(keys->upper());
    touch(letter(keys, QStringLiteral("Q")));
    // No second press of shift comes before this letter: shift is a lock and does not drop after
    // one key.
    touch(letter(keys, QStringLiteral("W")));
    // Shift leaves digits alone, both in the text entered and in the key's label.
    touch(keys->key(QStringLiteral("btn_1")));
    EXPECT_EQ(dialog.line_edit()->text(), QStringLiteral("QW1"));
    EXPECT_EQ(keys->key(QStringLiteral("btn_1"))->text(), QStringLiteral("1"));
    touch(keys->key(QStringLiteral("btn_upper")));
    touch(letter(keys, QStringLiteral("q")));
    EXPECT_EQ(dialog.line_edit()->text(), QStringLiteral("QW1q"));
    for (QAbstractButton* key : keys->letter_keys()) {
        EXPECT_EQ(key->text(), key->text().toLower());
    }
}

TEST(Keyboard, LanguageSwitchCarriesShiftAndTheCursorOver) {
    KeyboardDialog dialog;
    dialog.show();
    dialog.line_edit()->setText(QStringLiteral("ab"));
    // The cursor is put between a and b so that a switch which moved it to either end would be
    // noticed.
    dialog.line_edit()->setCursorPosition(1);
    touch(dialog.english_keyboard()->key(QStringLiteral("btn_upper")));
    touch(dialog.english_keyboard()->key(QStringLiteral("btn_language")));
    EXPECT_FALSE(dialog.english());
    EXPECT_TRUE(dialog.russian_keyboard()->isVisible());
    EXPECT_FALSE(dialog.english_keyboard()->isVisible());
    EXPECT_TRUE(dialog.russian_keyboard()->upper());
    EXPECT_EQ(dialog.line_edit()->cursorPosition(), 1);
    // The capital letter can be found only if shift came over to the Russian keys. It goes in at
    // position 1, between a and b.
    touch(letter(dialog.russian_keyboard(), QStringLiteral("Ж")));
    EXPECT_EQ(dialog.line_edit()->text(), QStringLiteral("aЖb"));

    // Shift is turned off on the Russian side before going back, so the English keyboard has to
    // take the new state and not the one it was left in.
    touch(dialog.russian_keyboard()->key(QStringLiteral("btn_upper")));
    touch(dialog.russian_keyboard()->key(QStringLiteral("btn_language")));
    EXPECT_TRUE(dialog.english());
    EXPECT_TRUE(dialog.english_keyboard()->isVisible());
    EXPECT_FALSE(dialog.english_keyboard()->upper());
}

TEST(Keyboard, AFixedLanguageHidesTheLanguageKeys) {
    struct Case {
        std::optional<QString> lang;
        bool english;
        bool fixed;
    };
    // "ru" in lower case and "EN" in upper case both fix the language. An unknown "de" acts like
    // no language at all: it starts in English and keeps the key for switching.
    const Case cases[] = {{QStringLiteral("EN"), true, true},
                          {QStringLiteral("ru"), false, true},
                          {QStringLiteral("de"), true, false},
                          {std::nullopt, true, false}};
    for (const Case& c : cases) {
        KeyboardDialog dialog(nullptr, c.lang);
        // `isVisible` is true only when the parents are shown too, so the dialog has to be shown
        // before the checks.
        dialog.show();
        const std::string what = c.lang.value_or("(none)").toStdString();
        EXPECT_EQ(dialog.english(), c.english) << what;
        EXPECT_EQ(dialog.english_keyboard()->isVisible(), c.english) << what;
        EXPECT_EQ(dialog.russian_keyboard()->isVisible(), !c.english) << what;
        for (LanguageKeyboard* keys : {dialog.english_keyboard(), dialog.russian_keyboard()}) {
            // `isHidden` tells whether the key itself was hidden. `isVisible` would not do, as the
            // keys of the keyboard not in use are invisible in any case.
            EXPECT_EQ(keys->key(QStringLiteral("btn_language"))->isHidden(), c.fixed) << what;
        }
    }
}

TEST(Keyboard, OkConfirmsTheTextAndCancelLeavesItAbsent) {
    KeyboardDialog dialog;
    EXPECT_EQ(dialog.size(), QSize(400, 250));
    EXPECT_EQ(dialog.vertical_layout()->stretch(0), 10);
    EXPECT_EQ(dialog.vertical_layout()->stretch(1), 50);
    EXPECT_EQ(dialog.vertical_layout()->stretch(2), 50);

    // `exec_` blocks until the dialog closes, so the click has to be queued first; the timer fires
    // once the dialog's event loop is running.
    QTimer::singleShot(0, &dialog, [&] { touch(dialog.english_keyboard()->key("btn_ok")); });
    dialog.exec_(QStringLiteral("board 1"));
    EXPECT_EQ(dialog.final_text(), QStringLiteral("board 1"));
    EXPECT_EQ(dialog.text(), QStringLiteral("board 1"));

    QTimer::singleShot(0, &dialog, [&] { touch(dialog.english_keyboard()->key("btn_cancel")); });
    dialog.exec_(QStringLiteral("board 2"));
    // Cancelling has to leave the optional without a value, and also drop "board 1" from the
    // previous run of the same dialog.
    EXPECT_FALSE(dialog.final_text());
    EXPECT_EQ(dialog.text(), QString());

    QTimer::singleShot(0, &dialog, [&] {
        dialog.line_edit()->clear();
        touch(dialog.english_keyboard()->key("btn_ok"));
    });
    dialog.exec_(QStringLiteral("board 3"));
    // An optional without a value never equals a QString, so this passes only if an empty text was
    // really confirmed.
    EXPECT_EQ(dialog.final_text(), QString());  // confirmed empty, not cancelled
}

TEST(Keyboard, AFormLackingAKeyIsAnErrorNamingFormAndKey) {
    QTemporaryDir tree;
    QDir().mkpath(tree.filePath(QStringLiteral("keyboard")));
    // All three forms are copied although only one is changed, since the dialog loads from this
    // tree once the program directory is set.
    for (const char* name : {"keyboarddialog.ui", "keyboard_en.ui", "keyboard_ru.ui"}) {
        QFile::copy(core::runtime_path(QStringLiteral("keyboard/") + name),
                    tree.filePath(QStringLiteral("keyboard/") + name));
    }
    const QString form = tree.filePath(QStringLiteral("keyboard/keyboard_ru.ui"));
    QFile file(form);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Only the Russian form loses its key, while the dialog starts in English. The error therefore
    // has to come while the dialog is being built, not at the first switch of language.
    text.replace(QStringLiteral("name=\"btn_ok\""), QStringLiteral("name=\"btn_okay\""));
    // QFile::copy carries over the permissions of its source, so a read-only form would give a
    // copy that cannot be opened for writing. Removing it lets the next open create a new file.
    file.remove();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    core::set_program_dir(tree.path());
    try {
        KeyboardDialog dialog;
        ADD_FAILURE() << "no error";
    } catch (const forms::FormError& e) {
        EXPECT_TRUE(QString::fromStdString(e.message()).contains(form)) << e.what();
        EXPECT_TRUE(QString::fromStdString(e.message()).contains("\"btn_ok\"")) << e.what();
    }
    core::set_program_dir(tarvel::test::build_root());
}

}  // namespace
}  // namespace tarvel::keyboard::test
