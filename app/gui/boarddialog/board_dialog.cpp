/*
 * Lets the operator pick a plan by its button or name a new one, and leaves the result in
 * selected_board_. Both ways end in select, which stores the name and closes the dialog.
 * create_board runs the keyboard and the message windows as nested modal loops, so force_close can
 * arrive while one of them is open: it sets force_closed_ and closes the inner window through
 * force_close_signal, and the code that resumes afterwards selects nothing.
 */
#include "app/gui/boarddialog/board_dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/gui/boarddialog/board_names.h"
#include "app/gui/boarddialog/hide_cursor.h"
#include "app/gui/boarddialog/plan_name_check.h"
#include "app/message_box.h"
#include "app/screen_fit.h"
#include "core/program_dir.h"
#include "forms/form_loader.h"
#include "keyboard/keyboard_dialog.h"

namespace tarvel::app {

const char* const BoardDialog::KEYBOARD_STYLE =
    "QDialog {background: #e1edeb;border-color: darkgreen;border-radius: 10px;border-style: "
    "outset;border-width: 4px;}QPushButton {border-color: darkgreen;border-radius: "
    "10px;border-style: outset;border-width: 4px;color: black;font: 18px;min-height: "
    "30px;padding-left: 5px;padding-right: 5px;}QPushButton:pressed {background-color: "
    "lightgreen;}QToolButton {border-color: darkgreen;border-radius: 10px;border-style: "
    "outset;border-width: 4px;color: black;font: 18px;min-height: 30px;padding-left: "
    "5px;padding-right: 5px;}QToolButton:pressed {background-color: lightgreen;}QLabel {color: "
    "black;font: 18px;}";

namespace {

const QString TITLE = QStringLiteral("Tarvel K2");

QString t(const char* text) {
    return QCoreApplication::translate("t", text);
}

}  // namespace

BoardDialog::BoardDialog(const QStringList& boards, int x, int y, int width, int height,
                         bool hide_cursor, QWidget* parent)
    : QDialog(parent),
      boards_(boards),
      hide_cursor_(hide_cursor),
      pager_(boards),
      main_window_geometry_(x, y, width, height) {
    // Lower-case copies in the same order as boards_, so that an index found here names the same
    // plan there.
    for (const QString& board : boards_) {
        lower_boards_.append(board.toLower());
    }
    forms::load_form_onto(this,
                          core::runtime_path(QStringLiteral("app/gui/boarddialog/boarddialog.ui")));
    vertical_layout_ = forms::required_child<QVBoxLayout>(this, QStringLiteral("vertical_layout"));
    btn_up_ = forms::required_child<QPushButton>(this, QStringLiteral("btn_up"));
    btn_down_ = forms::required_child<QPushButton>(this, QStringLiteral("btn_down"));
    btn_create_board_ =
        forms::required_child<QPushButton>(this, QStringLiteral("btn_create_board"));
    label_page_ = forms::required_child<QLabel>(this, QStringLiteral("label_page"));
    // Without the customize hint window managers ignore a missing close button.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~Qt::WindowCloseButtonHint);

    connect(btn_up_, &QPushButton::clicked, this, [this] {
        pager_.go_to_prev();
        show_page();
    });
    connect(btn_down_, &QPushButton::clicked, this, [this] {
        pager_.go_to_next();
        show_page();
    });
    connect(btn_create_board_, &QPushButton::clicked, this, &BoardDialog::create_board);
    // The page is filled before the dialog is placed, because place_on_screen reads the minimum
    // size hint, which the plan buttons can enlarge.
    show_page();
    place_on_screen();
    if (hide_cursor_) {
        hide_cursor_on_widget(this);
    }
}

BoardDialog::~BoardDialog() = default;

// The dialog is built and dropped without being shown: its constructor loads its own form and
// make_keyboard creates the keyboard, so an error in either leaves through here.
void BoardDialog::check_forms() {
    BoardDialog dialog({}, 0, 0, 0, 0, false);
    dialog.make_keyboard();
}

// The form's size is the wish; the instrument's 800 x 480 screen has less room than that.
void BoardDialog::place_on_screen() {
    const QScreen* screen = QGuiApplication::screenAt(main_window_geometry_.center());
    // No screen contains the centre when it lies outside them all; the dialog's own screen serves
    // then.
    if (screen == nullptr) {
        screen = this->screen();
    }
    const QRect placed = fit_on_screen(size(), minimumSizeHint(), main_window_geometry_,
                                       screen->availableGeometry());
    resize(placed.size());
    move(placed.topLeft());
}

void BoardDialog::show_page() {
    // The old buttons can be deleted at once: show_page runs from the constructor and the paging
    // buttons, not from a plan button's own click.
    for (QPushButton* button : plan_buttons_) {
        vertical_layout_->removeWidget(button);
        delete button;
    }
    plan_buttons_.clear();
    const QStringList names = pager_.get_files_on_page();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        // "&" would mark a mnemonic and vanish from the label.
        auto* button = new QPushButton(get_shortened_name(name, BUTTON_NAME_LENGTH)
                                           .replace(QLatin1Char('&'), QStringLiteral("&&")),
                                       this);
        button->setMinimumWidth(BUTTON_WIDTH);
        button->setToolTip(name);
        // The lambda keeps the full file name, since the label may be shortened and has its
        // ampersands doubled.
        connect(button, &QPushButton::clicked, this, [this, name] { select(name); });
        vertical_layout_->insertWidget(i, button);
        plan_buttons_.append(button);
    }
    const int page = pager_.current_page();
    const int pages = pager_.total_pages();
    label_page_->setText(pages == 0 ? QString() : QStringLiteral("%1 / %2").arg(page).arg(pages));
    // With no pages both numbers are 0 and both buttons are disabled; on page 1 of 2 only the down
    // button is enabled.
    btn_up_->setEnabled(page > 1);
    btn_down_->setEnabled(page < pages);
}

void BoardDialog::select(const QString& name) {
    if (force_closed_) {
        return;
    }
    selected_board_ = name;
    close();
}

void BoardDialog::force_close() {
    // The flag outlasts this call: create_board resumes from the closed inner window only after
    // the nested loop unwinds, and finds it set.
    force_closed_ = true;
    selected_board_.reset();
    Q_EMIT force_close_signal();
    close();
}

// The keyboard has no parent, so the returned pointer is its sole owner, and the signal connection
// ends when it is destroyed. It takes the dialog's size and position.
std::unique_ptr<keyboard::KeyboardDialog> BoardDialog::make_keyboard() {
    auto keyboard = std::make_unique<keyboard::KeyboardDialog>(nullptr, QStringLiteral("en"));
    keyboard->setStyleSheet(QLatin1String(KEYBOARD_STYLE));
    if (hide_cursor_) {
        hide_cursor_on_widget(keyboard.get());
    }
    keyboard->vertical_layout()->insertWidget(
        0, new QLabel(t("Введите имя нового плана тестирования"), keyboard.get()));
    keyboard->resize(size());
    keyboard->move(pos());
    connect(this, &BoardDialog::force_close_signal, keyboard.get(), &QDialog::close);
    for (keyboard::LanguageKeyboard* keys :
         {keyboard->english_keyboard(), keyboard->russian_keyboard()}) {
        keys->key(QStringLiteral("btn_cancel"))->setText(t("Отмена"));
    }
    return keyboard;
}

int BoardDialog::show_box(const QString& message, bool question) {
    const std::unique_ptr<QMessageBox> box = create_message_box(
        TITLE, message, QString(), QString(),
        question ? QMessageBox::Question : QMessageBox::Warning, question, false, question);
    // The texts name the characters < and > that markup would swallow.
    box->setTextFormat(Qt::PlainText);
    if (hide_cursor_) {
        hide_cursor_on_widget(box.get());
    }
    connect(this, &BoardDialog::force_close_signal, box.get(), &QMessageBox::close);
    return box->exec();
}

// Asks for a name until one is selected, refused or cancelled. A refused name ends the call with a
// notice and leaves the dialog open with its plan buttons; only declining to open an existing plan
// starts another turn of the loop.
void BoardDialog::create_board() {
    // Every "Нет" to the question about an existing plan asks for a name again.
    for (;;) {
        const std::unique_ptr<keyboard::KeyboardDialog> keyboard = make_keyboard();
        // The lower-case list makes the suggestion skip a number taken in other letter cases: with
        // "Board 1.UZF" on the drive, "board 1" is not offered.
        keyboard->exec_(get_default_board_name(lower_boards_));
        if (!keyboard->final_text() || force_closed_) {
            return;  // cancelled, closed or force-closed
        }
        QString name = *keyboard->final_text();
        // Tested apart, because check_plan_name finds an empty name valid: it has no bad character
        // and ".uzf" takes only 4 bytes, so the plan would be called ".uzf".
        if (name.isEmpty()) {
            show_box(t("Пустое имя не допустимо. Выберите существующий план или создайте новый "
                       "с непустым именем."),
                     false);
            return;
        }
        const PlanNameVerdict verdict = check_plan_name(name);
        if (verdict == PlanNameVerdict::BAD_CHARACTERS) {
            show_box(t("Имя плана не может содержать символы < > : \" / \\ | ? * и "
                       "управляющие символы, а также быть «.» или «..»."),
                     false);
            return;
        }
        if (verdict == PlanNameVerdict::TOO_LONG) {
            show_box(t("Имя плана слишком длинное: вместе с «.uzf» оно должно занимать не "
                       "более 255 байт (около 125 русских или 250 латинских букв)."),
                     false);
            return;
        }
        name = with_plan_extension(name);
        // The extension is added first so that both sides have it: "Plan" becomes "Plan.uzf", and
        // its lower-case form matches a stored "PLAN.UZF". Of stored names that differ only in
        // case, the first is taken.
        const int existing = lower_boards_.indexOf(name.toLower());
        if (existing >= 0) {
            const int answer = show_box(
                t("План тестирования с таким именем существует. Открыть существующий план?"), true);
            if (force_closed_) {
                return;  // the closed question answers "Нет"; no keyboard over a closed dialog
            }
            // Index 0 is the answer that opens the existing plan.
            if (answer != 0) {
                continue;
            }
            // The file under its own name: on a drive that tells letter cases apart the typed
            // one would be a new, empty plan.
            name = boards_[existing];
        }
        select(name);
        return;
    }
}

}  // namespace tarvel::app
