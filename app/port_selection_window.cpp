#include "app/port_selection_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/screen_fit.h"
#include "core/program_dir.h"

namespace tarvel::app {

namespace {

// Fingers on the instrument's touch screen: rows, boxes and the scroll bar well above 40
// pixels. The bar has no arrow buttons, which a style would make a few pixels tall: its
// handle is dragged, or the list flicked.
const char* const TOUCH_STYLE = R"(
QCheckBox { min-height: 44px; font-size: 15px; spacing: 12px; }
QCheckBox::indicator { width: 30px; height: 30px; }
QPushButton { min-height: 48px; font-size: 15px; font-weight: bold; }
QLabel { font-size: 15px; }
QScrollBar:vertical { width: 40px; margin: 0px; background: #e4e4e4; }
QScrollBar::handle:vertical { min-height: 40px; margin: 3px; border-radius: 6px; background: #8c8c8c; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)";

// As tall as all its ports, so that the window asks for no more than that and scrolls only
// when the screen is shorter.
class PortListArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame, frame);
    }
    // A list shorter than the scroll bar's least length needs no scrolling.
    QSize minimumSizeHint() const override {
        const QSize least = QScrollArea::minimumSizeHint();
        return QSize(least.width(), std::min(least.height(), sizeHint().height()));
    }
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

    auto* ports = new QWidget;
    auto* ports_layout = new QVBoxLayout(ports);
    // A gap between the texts and the scroll bar.
    ports_layout->setContentsMargins(0, 0, 6, 0);
    port_list_ = new PortListArea(this);
    port_list_->setFrameShape(QFrame::NoFrame);
    port_list_->setFocusPolicy(Qt::NoFocus);
    port_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    port_list_->setWidgetResizable(true);
    port_list_->setVisible(!port_urls.isEmpty());
    layout->addWidget(port_list_, 1);
    if (port_urls.isEmpty()) {
        none_found_ = new QLabel(QCoreApplication::translate("t", "Измерители не найдены"), this);
        none_found_->setWordWrap(true);
        layout->addWidget(none_found_);
    }

    const auto add_entry = [this](const QString& text, QVBoxLayout* into) {
        auto* box = new EntryCheckBox(text);
        into->addWidget(box);
        entries_.push_back(box);
    };
    for (const QString& url : port_urls) {
        add_entry(url, ports_layout);
    }
    ports_layout->addStretch();
    // The scroll area takes the list once its layout is complete.
    port_list_->setWidget(ports);
    add_entry(PORT_ENTRY_VIRTUAL, layout);
    add_entry(PORT_ENTRY_NONE, layout);
    entry_texts_ = port_urls + QStringList{PORT_ENTRY_VIRTUAL, PORT_ENTRY_NONE};

    ok_button_ = new QPushButton(QStringLiteral("OK"), this);
    layout->addWidget(ok_button_);
    connect(ok_button_, &QAbstractButton::clicked, this, &PortSelectionWindow::confirm);
}

void PortSelectionWindow::fit_into(const QRect& area) {
    // The window manager's frame, once the window has one.
    fitted_frame_ = frameGeometry().size() - size();
    const int frame = fitted_frame_.height();
    setMaximumHeight(std::max(minimumSizeHint().height(), area.height() - frame));
    resize(width(), std::min(sizeHint().height(), maximumHeight()));
    const QRect outer = frameGeometry();
    move(kept_inside(outer.x(), outer.width(), area.x(), area.width()),
         kept_inside(outer.y(), outer.height(), area.y(), area.height()));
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

void PortSelectionWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fit_into(screen()->availableGeometry());
}

// A window manager frames the window only after it is shown: once the frame is known, the
// window is fitted again, frame included.
void PortSelectionWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    refit_for_frame();
}

void PortSelectionWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refit_for_frame();
}

void PortSelectionWindow::refit_for_frame() {
    const QSize frame = frameGeometry().size() - size();
    if (isVisible() && frame != fitted_frame_) {
        fit_into(screen()->availableGeometry());
    }
}

void PortSelectionWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

}  // namespace tarvel::app
