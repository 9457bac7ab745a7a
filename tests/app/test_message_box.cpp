/*
 * Checks the message box builder and the blocking call that shows a box and returns the index of
 * the clicked button. One table of flag combinations drives both: the first test compares texts
 * and roles on a box that is never shown, the last clicks each button in turn. Buttons are looked
 * up by their text, so the Russian labels in the table must match those of the program when no
 * translator is installed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "app/message_box.h"
#include "core/program_dir.h"

namespace tarvel::app {
namespace {

// The flags stand in the order in which the calls take them: no, cancel, yes. The position of an
// entry in `buttons` is also the index show_message must return for it.
struct ButtonCase {
    bool no_button;
    bool cancel_button;
    bool yes_button;
    std::vector<std::pair<QString, QMessageBox::ButtonRole>> buttons;
};

// Without the yes flag the accepting button reads "OK", even beside "Отмена". With all three flags
// "Да" is 0, "Нет" is 1 and "Отмена" is 2.
const std::vector<ButtonCase> BUTTON_CASES = {
    {false, false, false, {{"OK", QMessageBox::AcceptRole}}},
    {true, false, true, {{"Да", QMessageBox::AcceptRole}, {"Нет", QMessageBox::NoRole}}},
    {false, true, false, {{"OK", QMessageBox::AcceptRole}, {"Отмена", QMessageBox::RejectRole}}},
    {true,
     true,
     true,
     {{"Да", QMessageBox::AcceptRole},
      {"Нет", QMessageBox::NoRole},
      {"Отмена", QMessageBox::RejectRole}}},
};

// The buttons in the order they were added, which QMessageBox::buttons() does not keep.
std::vector<QAbstractButton*> buttons_in_order(QMessageBox& box,
                                               const std::vector<QString>& texts) {
    // A text that no button has adds nothing and a text shared by two buttons adds both, so
    // callers check the size before they use front().
    std::vector<QAbstractButton*> found;
    for (const QString& text : texts) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == text) {
                found.push_back(button);
            }
        }
    }
    return found;
}

TEST(MessageBox, ContentAndButtons) {
    for (const ButtonCase& c : BUTTON_CASES) {
        const auto box = create_message_box("Header", "<b>Message</b>", "More", "Details",
                                            QMessageBox::Information, c.no_button, c.cancel_button,
                                            c.yes_button);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), "Header");
        EXPECT_FALSE(box->windowIcon().isNull());
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        EXPECT_EQ(box->textFormat(), Qt::RichText);
        EXPECT_EQ(box->textInteractionFlags(), Qt::TextBrowserInteraction);
        EXPECT_EQ(box->text(), "<b>Message</b>");
        EXPECT_EQ(box->informativeText(), "More");
        EXPECT_EQ(box->detailedText(), "Details");
        EXPECT_TRUE(box->styleSheet().contains("#e1edeb"));

        // Beside them only the box's own "Show Details..." button.
        ASSERT_EQ(box->buttons().size(), static_cast<int>(c.buttons.size()) + 1);
        for (const auto& [text, role] : c.buttons) {
            const auto found = buttons_in_order(*box, {text});
            ASSERT_EQ(found.size(), 1u) << text.toStdString();
            EXPECT_EQ(box->buttonRole(found.front()), role) << text.toStdString();
        }
    }
}

TEST(MessageBox, EmptyExtrasLeaveNoInformativeTextOrDetails) {
    // Leaves out all optional arguments, which also pins down the default icon.
    const auto box = create_message_box("Header", "Message");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_TRUE(box->informativeText().isEmpty());
    EXPECT_TRUE(box->detailedText().isEmpty());
}

TEST(MessageBox, RussianButtonsAreTranslated) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(core::runtime_path("app/gui/super_translate_en.qm")));
    // Installed before the box is created, since the labels are looked up while it is being built.
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    const auto box =
        create_message_box("Header", "Message", {}, {}, QMessageBox::Warning, true, true, true);
    // Can go before the texts are read: the labels were already set when the box was created.
    QCoreApplication::removeTranslator(&translator);
    QStringList texts;
    for (QAbstractButton* button : box->buttons()) {
        texts << button->text();
    }
    // Sorted because buttons() does not keep the order of adding. The details are empty, so no
    // fourth button turns up in the list.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"Cancel", "No", "Yes"}));
}

// Clicks the button with `text` of the modal box once it is shown.
void click_when_shown(const QString& text) {
    // Must be set up before the blocking call, whose event loop runs it. The text is captured by
    // value because this function has returned by then.
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto found = buttons_in_order(*box, {text});
        ASSERT_EQ(found.size(), 1u);
        found.front()->click();
    });
}

TEST(MessageBox, ShowMessageReturnsTheIndexOfTheClickedButton) {
    for (const ButtonCase& c : BUTTON_CASES) {
        // Every button of every case gets a box of its own: 1 + 2 + 2 + 3 = 8 clicks.
        for (size_t index = 0; index < c.buttons.size(); ++index) {
            click_when_shown(c.buttons[index].first);
            EXPECT_EQ(show_message("Header", "Message", {}, {}, QMessageBox::Question, c.no_button,
                                   c.cancel_button, c.yes_button),
                      static_cast<int>(index))
                << c.buttons[index].first.toStdString();
        }
    }
}

}  // namespace
}  // namespace tarvel::app
