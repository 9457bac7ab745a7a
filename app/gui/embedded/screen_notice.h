#pragma once

// A short notice over the bottom of the instrument's window that goes by itself: where a
// screenshot went, told without a box for the operator to tap away.

#include <QLabel>
#include <QTimer>

namespace tarvel::app {

class ScreenNotice : public QLabel {
  public:
    static constexpr int SHOWN_MS = 4000;

    explicit ScreenNotice(QWidget* window);

    void show_text(const QString& text);

  private:
    QTimer timer_;
};

}  // namespace tarvel::app
