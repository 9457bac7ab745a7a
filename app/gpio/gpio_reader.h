#pragma once

// Watches one GPIO input pin (the foot pedal, the screenshot button) by polling its sysfs
// value file, and reports every change of level. Lives in the light-workers thread; its
// timer is its child, so it moves there with it. The pin must already be exported as an
// input by the system.

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "app/gpio/gpio_state.h"

namespace tarvel::app {

// The sysfs GPIO directory: "/sys/class/gpio", or TARVEL_GPIO_ROOT when it is set (tests and
// boards whose GPIO lives elsewhere).
QString gpio_root();

class GpioReader : public QObject {
    Q_OBJECT

  public:
    // Raises ValueError for a negative pin and unless `frequency` (Hz) is positive.
    explicit GpioReader(int pin, double frequency = 5.0, const QString& root = gpio_root(),
                        QObject* parent = nullptr);

    int pin() const { return pin_; }
    // "<root>/gpio<pin>/value"
    const QString& value_file() const { return value_file_; }
    int poll_interval() const { return timer_.interval(); }
    bool is_polling() const { return timer_.isActive(); }

  public Q_SLOTS:
    void start();
    void stop();
    // One read of the value file.
    void poll();

  Q_SIGNALS:
    void state_changed(tarvel::app::GpioState state);
    // The value file cannot be read. Sent once when reading starts to fail, and again only
    // after a read has succeeded in between; polling goes on, so a pin exported later works,
    // and the first good read reports its level even when it is the one reported before.
    void read_failed(int pin, const QString& message);

  private:
    int pin_;
    QString value_file_;
    QTimer timer_;
    std::optional<GpioState> last_state_;
    bool failure_reported_ = false;
};

}  // namespace tarvel::app
