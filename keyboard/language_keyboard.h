#pragma once

// One language's on-screen keyboard, laid out in its Designer form ("keyboard_en.ui" or
// "keyboard_ru.ui" in keyboard/) and writing into a text field it does not own. Keys are found
// by object name: the special keys btn_backspace, btn_cancel, btn_language, btn_ok and the
// checkable shift key btn_upper; letter keys btn_lt_<1 or 2 digits>; number keys
// btn_<digit>...; every other btn_ key (btn_space among them) inserts its label.

#include <QAbstractButton>
#include <QLineEdit>
#include <QList>
#include <QWidget>

#include "keyboard/keyboard_callback.h"

namespace tarvel::keyboard {

class LanguageKeyboard : public QWidget {
    Q_OBJECT

  public:
    // Raises forms::FormError when the form cannot be loaded or lacks a special key.
    explicit LanguageKeyboard(QLineEdit* text_field, KeyboardCallback* callback = nullptr,
                              bool english = true, QWidget* parent = nullptr);

    bool english() const { return english_; }
    // The shift state: letter keys show and insert upper case while it is on.
    bool upper() const;
    // Toggles the shift key when `upper` differs from its state.
    void change_upper_state(bool upper);

    // The key of the form named `name`; raises forms::FormError when there is none.
    QAbstractButton* key(const QString& name) const;
    const QList<QAbstractButton*>& letter_keys() const { return letter_keys_; }

  Q_SIGNALS:
    void ok_signal();
    void cancel_signal();
    // `english` is the other keyboard's language; `upper` this keyboard's shift state.
    void language_changed(bool english, bool upper);

  private:
    void collect_keys();
    void insert_label(const QAbstractButton* key);
    void backspace();
    void shift(bool upper);
    void text_changed();

    QLineEdit* text_field_;
    KeyboardCallback* callback_;
    bool english_;
    QAbstractButton* upper_key_ = nullptr;
    QList<QAbstractButton*> letter_keys_;
};

}  // namespace tarvel::keyboard
