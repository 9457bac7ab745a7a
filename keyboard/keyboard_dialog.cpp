/*
 * Puts one text field over two keyboards that both write into it, and lets english_ decide which
 * of them is visible. Key presses change the field inside the keyboards; their signals come back
 * here to switch language, to store the text and close, or just to close. Only ok() sets
 * final_text_ and exec_ clears it first, so after exec_ its presence tells a confirmed run from a
 * cancelled one.
 */
#include "keyboard/keyboard_dialog.h"

#include "core/program_dir.h"
#include "forms/form_loader.h"

namespace tarvel::keyboard {

namespace {

constexpr int FIELD_STRETCH = 10;
constexpr int KEYBOARD_STRETCH = 50;
constexpr int INITIAL_WIDTH = 400;
constexpr int INITIAL_HEIGHT = 250;

std::optional<QString> fixed_language(const std::optional<QString>& lang) {
    if (!lang) {
        return std::nullopt;
    }
    return lang->toLower();
}

}  // namespace

KeyboardDialog::KeyboardDialog(KeyboardCallback* callback, const std::optional<QString>& lang,
                               QWidget* parent)
    : QDialog(parent), language_(fixed_language(lang)) {
    forms::load_form_onto(this, core::runtime_path(QStringLiteral("keyboard/keyboarddialog.ui")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    vertical_layout_ = forms::required_child<QVBoxLayout>(this, QStringLiteral("vertical_layout"));
    line_edit_ = forms::required_child<QLineEdit>(this, QStringLiteral("line_edit_text"));

    english_keyboard_ = new LanguageKeyboard(line_edit_, callback, true, this);
    russian_keyboard_ = new LanguageKeyboard(line_edit_, callback, false, this);
    for (LanguageKeyboard* keyboard : {english_keyboard_, russian_keyboard_}) {
        connect(keyboard, &LanguageKeyboard::cancel_signal, this, &QDialog::close);
        connect(keyboard, &LanguageKeyboard::language_changed, this,
                &KeyboardDialog::change_language);
        connect(keyboard, &LanguageKeyboard::ok_signal, this, &KeyboardDialog::ok);
    }

    vertical_layout_->setStretch(0, FIELD_STRETCH);
    vertical_layout_->addWidget(english_keyboard_, KEYBOARD_STRETCH);
    vertical_layout_->addWidget(russian_keyboard_, KEYBOARD_STRETCH);

    // An absent language equals neither literal, so it is handled as "de" would be: the language
    // keys stay and english_ keeps its initial true. "RU" arrives here already lowered to "ru".
    if (language_ == QLatin1String("en") || language_ == QLatin1String("ru")) {
        english_ = language_ == QLatin1String("en");
        english_keyboard_->key(QStringLiteral("btn_language"))->hide();
        russian_keyboard_->key(QStringLiteral("btn_language"))->hide();
    }
    show_current_keyboard();
    resize(INITIAL_WIDTH, INITIAL_HEIGHT);
}

int KeyboardDialog::exec_(const QString& text) {
    // Without the reset, cancelling a second run would still report the text confirmed in the
    // first.
    final_text_.reset();
    line_edit_->setText(text);
    show_current_keyboard();
    return exec();
}

void KeyboardDialog::show() {
    show_current_keyboard();
    QDialog::show();
}

void KeyboardDialog::show_current_keyboard() {
    english_keyboard_->setVisible(english_);
    russian_keyboard_->setVisible(!english_);
}

void KeyboardDialog::change_language(bool english, bool upper) {
    english_ = english;
    (english ? english_keyboard_ : russian_keyboard_)->change_upper_state(upper);
    // Read before the keyboards swap and restored once the field has focus again, so the next key
    // inserts at the same place.
    const int cursor = line_edit_->cursorPosition();
    show_current_keyboard();
    line_edit_->deselect();
    line_edit_->setFocus();
    line_edit_->setCursorPosition(cursor);
}

void KeyboardDialog::ok() {
    // An empty field is stored too, so final_text() then holds empty text rather than being
    // absent.
    final_text_ = line_edit_->text();
    close();
}

}  // namespace tarvel::keyboard
