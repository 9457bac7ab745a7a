#pragma once

// The window that asks the operator which measurers to use when the program was started
// without channel paths: one check box per port on which a compatible measurer answered,
// then "Virtual" and "None", and OK. The ticked entries become the two channel paths in the
// form the measuring worker understands. The ports scroll when they are more than the screen
// holds; "Virtual", "None" and OK stay in sight below them. With no port found, it says so.

#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/entry_check_box.h"

namespace tarvel::app {

inline const QString PORT_ENTRY_VIRTUAL = QStringLiteral("Virtual");
inline const QString PORT_ENTRY_NONE = QStringLiteral("None");

// The channel paths of the ticked entries, given in window order: a port's URL adds itself,
// "Virtual" adds "virtual" twice, "None" one empty text; fewer than two are filled up with
// empty texts, more are cut to the first two.
QStringList channel_paths(const QStringList& ticked_entries);

class PortSelectionWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int WIDTH = 300;

    // `port_urls`: the ports that hold a measurer, in scan order.
    explicit PortSelectionWindow(const QStringList& port_urls, QWidget* parent = nullptr);

    // The check boxes in window order: the ports, "Virtual", "None".
    const std::vector<EntryCheckBox*>& entries() const { return entries_; }
    // The scrolled list of the ports' boxes.
    QScrollArea* port_list() const { return port_list_; }
    QAbstractButton* ok_button() const { return ok_button_; }
    // The two channel paths once OK was pressed; absent while it was not.
    const std::optional<QStringList>& result() const { return result_; }

    // Keeps the window, frame included, inside `area` (done on showing with the screen's
    // available area): no taller than it, and moved into it.
    void fit_into(const QRect& area);

    // Says that no measurer was found, above "Virtual"; null when some were.
    QLabel* none_found_label() const { return none_found_; }

  Q_SIGNALS:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void confirm();
    void refit_for_frame();

    QStringList entry_texts_;
    std::vector<EntryCheckBox*> entries_;
    QScrollArea* port_list_;
    QAbstractButton* ok_button_;
    QLabel* none_found_ = nullptr;
    QSize fitted_frame_;
    std::optional<QStringList> result_;
};

}  // namespace tarvel::app
