#pragma once

// The window that asks the operator which measurers to use when the program was started
// without channel paths: one check box per port on which a compatible measurer answered,
// then "Virtual" and "None", and OK. The ticked entries become the two channel paths in the
// form the measuring worker understands.

#include <QCheckBox>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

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
    const std::vector<QCheckBox*>& entries() const { return entries_; }
    QAbstractButton* ok_button() const { return ok_button_; }
    // The two channel paths once OK was pressed; absent while it was not.
    const std::optional<QStringList>& result() const { return result_; }

  Q_SIGNALS:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void confirm();

    QStringList entry_texts_;
    std::vector<QCheckBox*> entries_;
    QAbstractButton* ok_button_;
    std::optional<QStringList> result_;
};

}  // namespace tarvel::app
