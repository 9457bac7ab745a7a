/*
 * Shows a busy bar until the first port is reported, then the number of ports already probed.
 * Closing the window stops nothing by itself: it sets a flag that the owner of the scan has to
 * read.
 */
#include "app/port_scan_progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QVBoxLayout>

#include "core/program_dir.h"

namespace tarvel::app {

PortScanProgressWindow::PortScanProgressWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QCoreApplication::translate("t", "Поиск измерителей"));
    setWindowIcon(QIcon(core::runtime_path(QStringLiteral("app/gui/icon.png"))));
    setFixedWidth(360);
    setStyleSheet(QStringLiteral("QLabel { font-size: 15px; } QProgressBar { min-height: 24px; }"));
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(QCoreApplication::translate("t", "Поиск измерителей…"), this);
    port_label_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    // Equal limits make QProgressBar show a busy indicator, as the port count is not known yet.
    bar_->setRange(0, 0);
    layout->addWidget(label_);
    layout->addWidget(port_label_);
    layout->addWidget(bar_);
}

void PortScanProgressWindow::set_progress(int index, int count, const QString& port) {
    label_->setText(
        QCoreApplication::translate("t", "Проверка порта %1 из %2").arg(index + 1).arg(count));
    port_label_->setText(port);
    bar_->setRange(0, count);
    // The bar counts finished ports: index 2 of 5 reads as port 3 but fills two fifths.
    bar_->setValue(index);
}

void PortScanProgressWindow::closeEvent(QCloseEvent* event) {
    closed_ = true;
    QWidget::closeEvent(event);
}

}  // namespace tarvel::app
