/*
 * Turns the buttons of a loaded form into keys that edit a shared text field at its cursor. The
 * constructor loads the form and then wires each button by its object name, so the form must be in
 * place before collect_keys runs. A key inserts whatever its label shows, which is why shift works
 * by rewriting the labels of the letter keys. Edits end in text_changed, which passes the new text
 * to the callback if there is one; OK, cancel and language keys only emit signals for the owner.
 */
#include "keyboard/language_keyboard.h"

#include <QIcon>
#include <QRegularExpression>

#include "core/program_dir.h"
#include "forms/form_loader.h"

namespace tarvel::keyboard {

namespace {

// Used twice by collect_keys: as the list of keys the form must have, and to keep these keys from
// inserting their labels.
const QStringList SPECIAL_KEYS = {"btn_backspace", "btn_cancel", "btn_language", "btn_ok",
                                  "btn_upper"};

QString keyboard_file(const QString& name) {
    return core::runtime_path(QStringLiteral("keyboard/") + name);
}

}  // namespace

LanguageKeyboard::LanguageKeyboard(QLineEdit* text_field, KeyboardCallback* callback, bool english,
                                   QWidget* parent)
    : QWidget(parent), text_field_(text_field), callback_(callback), english_(english) {
    forms::load_form_onto(this, keyboard_file(english ? QStringLiteral("keyboard_en.ui")
                                                      : QStringLiteral("keyboard_ru.ui")));
    // The label is what gets inserted, so this key needs a real space as its text.
    key(QStringLiteral("btn_space"))->setText(QStringLiteral(" "));
    collect_keys();
}

QAbstractButton* LanguageKeyboard::key(const QString& name) const {
    return forms::required_child<QAbstractButton>(this, name);
}

bool LanguageKeyboard::upper() const {
    return upper_key_->isChecked();
}

void LanguageKeyboard::collect_keys() {
    // "btn_lt_7" and "btn_lt_12" match and follow shift; "btn_lt_123" would still insert its label
    // but never change case.
    static const QRegularExpression letter(QStringLiteral("^btn_lt_\\d{1,2}$"));
    for (const QString& name : SPECIAL_KEYS) {
        key(name);  // every special key must be in the form
    }
    connect(key(QStringLiteral("btn_backspace")), &QAbstractButton::clicked, this,
            &LanguageKeyboard::backspace);
    connect(key(QStringLiteral("btn_ok")), &QAbstractButton::clicked, this,
            &LanguageKeyboard::ok_signal);
    connect(key(QStringLiteral("btn_cancel")), &QAbstractButton::clicked, this,
            &LanguageKeyboard::cancel_signal);
    connect(key(QStringLiteral("btn_language")), &QAbstractButton::clicked, this,
            [this] { Q_EMIT language_changed(!english_, upper()); });
    upper_key_ = key(QStringLiteral("btn_upper"));
    upper_key_->setCheckable(true);
    upper_key_->setIcon(QIcon(keyboard_file(QStringLiteral("up-arrow.png"))));
    // Clicks and change_upper_state both flip the checked state, so following toggled covers the
    // two paths with one handler.
    connect(upper_key_, &QAbstractButton::toggled, this, &LanguageKeyboard::shift);

    const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        const QString name = button->objectName();
        if (!name.startsWith(QLatin1String("btn_")) || SPECIAL_KEYS.contains(name)) {
            continue;
        }
        if (letter.match(name).hasMatch()) {
            letter_keys_.append(button);
        }
        // Number, letter and symbol keys all insert their label.
        connect(button, &QAbstractButton::clicked, this, [this, button] { insert_label(button); });
    }
}

void LanguageKeyboard::insert_label(const QAbstractButton* key) {
    // Text and cursor are read first because setText moves the cursor to the end. With "ac" and
    // the cursor at 1, key "b" gives "abc" and cursor 2; the step of one counts on one-character
    // labels.
    const QString text = text_field_->text();
    const int cursor = text_field_->cursorPosition();
    text_field_->setText(text.left(cursor) + key->text() + text.mid(cursor));
    text_field_->setFocus();
    text_field_->setCursorPosition(cursor + 1);
    text_changed();
}

void LanguageKeyboard::backspace() {
    const int cursor = text_field_->cursorPosition();
    text_field_->setFocus();
    // Nothing stands before the cursor, so the text stays as it is and the callback is not told.
    if (cursor <= 0) {
        text_field_->setCursorPosition(0);
        return;
    }
    QString text = text_field_->text();
    // With "abc" and the cursor at 2, this removes "b" and leaves "ac" with the cursor at 1.
    text.remove(cursor - 1, 1);
    text_field_->setText(text);
    text_field_->setCursorPosition(cursor - 1);
    text_changed();
}

void LanguageKeyboard::shift(bool upper) {
    for (QAbstractButton* key : letter_keys_) {
        key->setText(upper ? key->text().toUpper() : key->text().toLower());
    }
    upper_key_->setIcon(QIcon(keyboard_file(upper ? QStringLiteral("up-arrow-black.png")
                                                  : QStringLiteral("up-arrow.png"))));
    text_field_->setFocus();
}

void LanguageKeyboard::change_upper_state(bool upper) {
    // toggle() flips whatever state it finds, so it runs only on a difference; the toggled signal
    // then calls shift, which updates labels and icon.
    if (upper != upper_key_->isChecked()) {
        upper_key_->toggle();
    }
}

void LanguageKeyboard::text_changed() {
    if (callback_ != nullptr) {
        callback_->on_key(text_field_->text());
    }
}

}  // namespace tarvel::keyboard
