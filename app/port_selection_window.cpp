#include "app/port_selection_window.h"

#include <QCloseEvent>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/program_dir.h"

namespace tarvel::app {

namespace {

// Fingers on the instrument's touch screen: rows and boxes well above 40 pixels.
const char* const TOUCH_STYLE = R"(
QCheckBox { min-height: 44px; font-size: 15px; spacing: 12px; }
QCheckBox::indicator { width: 30px; height: 30px; }
QPushButton { min-height: 48px; font-size: 15px; font-weight: bold; }
)";

// A finger on any part of the row ticks the box, not only on its mark and text.
class RowCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

QStringList channel_paths(const QStringList& ticked_entries) {
    QStringList paths;
    for (const QString& entry : ticked_entries) {
        if (entry == PORT_ENTRY_VIRTUAL) {
            paths << QStringLiteral("virtual") << QStringLiteral("virtual");
        } else if (entry == PORT_ENTRY_NONE) {
            paths << QString();
        } else {
            paths << entry;
        }
    }
    if (paths.size() < 2) {
        paths << QString() << QString();
    }
    return paths.mid(0, 2);
}

PortSelectionWindow::PortSelectionWindow(const QStringList& port_urls, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Select COM-ports"));
    setWindowIcon(QIcon(core::runtime_path(QStringLiteral("app/gui/icon.png"))));
    setFixedWidth(WIDTH);
    setStyleSheet(QString::fromLatin1(TOUCH_STYLE));
    auto* layout = new QVBoxLayout(this);
    entry_texts_ = port_urls + QStringList{PORT_ENTRY_VIRTUAL, PORT_ENTRY_NONE};
    for (const QString& entry : entry_texts_) {
        auto* box = new RowCheckBox(entry, this);
        layout->addWidget(box);
        entries_.push_back(box);
    }
    ok_button_ = new QPushButton(QStringLiteral("OK"), this);
    layout->addWidget(ok_button_);
    connect(ok_button_, &QAbstractButton::clicked, this, &PortSelectionWindow::confirm);
}

void PortSelectionWindow::confirm() {
    // The texts as given, not as shown: a style may add accelerator marks to the latter.
    QStringList ticked;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->isChecked()) {
            ticked << entry_texts_[static_cast<int>(i)];
        }
    }
    result_ = channel_paths(ticked);
    close();
}

void PortSelectionWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

}  // namespace tarvel::app
