#pragma once

// Walks the pins of a plan while an arrow key is held: one pin at once, then ever larger
// steps every half second until stopped.

#include <QObject>
#include <QTimer>
#include <functional>

namespace tarvel::app {

class Scroller : public QObject {
    Q_OBJECT

  public:
    static constexpr int PERIOD_MS = 500;
    static constexpr int FIRST_PERIOD_MS = 1000;
    static constexpr double SPEED = 0.001;  // per millisecond

    // `move` is given the number of pins to move, negative for the left.
    explicit Scroller(std::function<void(int)> move, QObject* parent = nullptr);

    // The step after `elapsed_ms` of holding: e^(SPEED × elapsed), rounded; 0 on overflow.
    static int step_after(int elapsed_ms);
    bool is_scrolling() const { return timer_.isActive(); }

  public Q_SLOTS:
    void scroll_left() { scroll(-1); }
    void scroll_right() { scroll(1); }
    void stop();

  private:
    void scroll(int direction);
    void tick();

    std::function<void(int)> move_;
    QTimer timer_;
    int direction_ = 1;
    bool stopped_ = true;
    int elapsed_ms_ = 0;
};

}  // namespace tarvel::app
