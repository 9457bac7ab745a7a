#pragma once

// A small window that shows which port the scan for measurers is probing, so that an
// operator waiting for several ports sees the program work. Closing it asks for the scan's
// result to be dropped.

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace tarvel::app {

class PortScanProgressWindow : public QWidget {
    Q_OBJECT

  public:
    explicit PortScanProgressWindow(QWidget* parent = nullptr);

    // Port `index` (from 0) of `count`, named `port`, is being probed.
    void set_progress(int index, int count, const QString& port);
    QString text() const { return label_->text(); }
    bool was_closed() const { return closed_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* label_;
    QLabel* port_label_;
    QProgressBar* bar_;
    bool closed_ = false;
};

}  // namespace tarvel::app
