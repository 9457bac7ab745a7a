#pragma once

// The test plan dialog: asks which plan of a flash drive to work with. Plan buttons eight to a
// page with up and down paging, and a button that names a new plan on the on-screen keyboard.
// Form "boarddialog.ui" in app/gui/boarddialog/ with vertical_layout, btn_up, btn_down,
// btn_create_board and label_page. Run it modally and read selected_board().

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "app/gui/boarddialog/slider.h"

namespace tarvel::keyboard {
class KeyboardDialog;
}

namespace tarvel::app {

class BoardDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int BUTTON_WIDTH = 350;
    static const char* const KEYBOARD_STYLE;
    // Plan names longer than this are shortened on their buttons.
    static constexpr int BUTTON_NAME_LENGTH = 60;

    // `boards`: the plan file names, sorted by the caller; x, y, width and height: the main
    // window's geometry, over which the dialog is centred, shrunk to the screen's free area
    // and kept inside it. Raises forms::FormError when the form cannot be loaded or lacks a
    // widget.
    BoardDialog(const QStringList& boards, int x, int y, int width, int height, bool hide_cursor,
                QWidget* parent = nullptr);
    ~BoardDialog() override;

    // Loads every form the dialog and its keyboard use, so that a missing or broken one is an
    // error at start-up rather than when a drive is first plugged in. Raises forms::FormError.
    static void check_forms();

    // The chosen or new plan file name; absent when the dialog closed without a choice.
    const std::optional<QString>& selected_board() const { return selected_board_; }

    // The plan buttons of the page on show, top to bottom.
    const QList<QPushButton*>& plan_buttons() const { return plan_buttons_; }
    const Slider& pager() const { return pager_; }

  public Q_SLOTS:
    // Clears the selection, closes an open keyboard and closes the dialog (a pulled drive).
    void force_close();

  Q_SIGNALS:
    void force_close_signal();

  private:
    void place_on_screen();
    void show_page();
    void create_board();
    std::unique_ptr<keyboard::KeyboardDialog> make_keyboard();
    void select(const QString& name);
    // A message window of the dialog (a question with "Да" and "Нет" or a notice with "OK"),
    // closed with it when the drive is pulled; the index of the clicked button.
    int show_box(const QString& message, bool question);

    QStringList boards_;
    QStringList lower_boards_;
    bool hide_cursor_;
    std::optional<QString> selected_board_;
    // Set by force_close: an answer given after the drive was pulled selects nothing.
    bool force_closed_ = false;
    Slider pager_;
    QRect main_window_geometry_;
    QList<QPushButton*> plan_buttons_;
    QVBoxLayout* vertical_layout_ = nullptr;
    QPushButton* btn_up_ = nullptr;
    QPushButton* btn_down_ = nullptr;
    QPushButton* btn_create_board_ = nullptr;
    QLabel* label_page_ = nullptr;
};

}  // namespace tarvel::app
