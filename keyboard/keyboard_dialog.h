#pragma once

// The on-screen keyboard dialog: a text field ("line_edit_text", first item of the form's
// "vertical_layout") over an English and a Russian LanguageKeyboard, one shown at a time.
// Form "keyboarddialog.ui" in keyboard/. OK stores the field's text as the final text;
// cancel and the title bar's close button leave it absent.

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QVBoxLayout>
#include <optional>

#include "keyboard/keyboard_callback.h"
#include "keyboard/language_keyboard.h"

namespace tarvel::keyboard {

class KeyboardDialog : public QDialog {
    Q_OBJECT

  public:
    // `lang` "en" or "ru" (any letter case) fixes the language and hides the language keys;
    // anything else offers both, starting in English. Raises forms::FormError when a form
    // cannot be loaded or lacks a widget the dialog needs.
    explicit KeyboardDialog(KeyboardCallback* callback = nullptr,
                            const std::optional<QString>& lang = std::nullopt,
                            QWidget* parent = nullptr);

    // Clears the final text, puts `text` into the field and runs the dialog modally; the
    // dialog's result code, which does not tell OK from cancel (read final_text()).
    int exec_(const QString& text = QString());
    // Shows the keyboard of the current language and the dialog, without waiting.
    void show();

    // The final text, or empty text when the dialog was cancelled or closed.
    QString text() const { return final_text_.value_or(QString()); }
    // The text confirmed with OK; absent after cancel or close.
    const std::optional<QString>& final_text() const { return final_text_; }
    bool english() const { return english_; }
    const std::optional<QString>& language() const { return language_; }

    QLineEdit* line_edit() const { return line_edit_; }
    QVBoxLayout* vertical_layout() const { return vertical_layout_; }
    LanguageKeyboard* english_keyboard() const { return english_keyboard_; }
    LanguageKeyboard* russian_keyboard() const { return russian_keyboard_; }

  private:
    void change_language(bool english, bool upper);
    void show_current_keyboard();
    void ok();

    std::optional<QString> language_;
    bool english_ = true;
    std::optional<QString> final_text_;
    QLineEdit* line_edit_ = nullptr;
    QVBoxLayout* vertical_layout_ = nullptr;
    LanguageKeyboard* english_keyboard_ = nullptr;
    LanguageKeyboard* russian_keyboard_ = nullptr;
};

}  // namespace tarvel::keyboard
