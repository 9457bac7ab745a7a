/*
 * Polls a pin's value file on a timer and turns the reads into signals. poll compares each level
 * with last_state_ and emits only on a difference; a failed read clears last_state_ and is
 * reported once, until a good read resets failure_reported_.
 */
#include "app/gpio/gpio_reader.h"

#include <QFile>

#include "core/errors.h"

namespace tarvel::app {

QString gpio_root() {
    return qEnvironmentVariable("TARVEL_GPIO_ROOT", QStringLiteral("/sys/class/gpio"));
}

GpioReader::GpioReader(int pin, double frequency, const QString& root, QObject* parent)
    : QObject(parent),
      pin_(pin),
      // The pin is a number, so the path cannot leave the GPIO directory.
      value_file_(QStringLiteral("%1/gpio%2/value").arg(root).arg(pin)),
      timer_(this) {
    if (pin < 0) {
        throw ValueError("GPIO number must not be negative, not " + std::to_string(pin));
    }
    if (!(frequency > 0.0)) {
        throw ValueError("GPIO check frequency must be positive, not " + std::to_string(frequency));
    }
    qRegisterMetaType<GpioState>();
    // 5 Hz gives 200 ms; above 1000 Hz the cast gives 0, which fires whenever the event loop is
    // idle.
    timer_.setInterval(static_cast<int>(1000.0 / frequency));
    connect(&timer_, &QTimer::timeout, this, &GpioReader::poll);
}

void GpioReader::start() {
    timer_.start();
}

void GpioReader::stop() {
    timer_.stop();
}

void GpioReader::poll() {
    QFile file(value_file_);
    char byte = 0;
    qint64 read = -1;
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        read = file.read(&byte, 1);
    }
    if (read < 0) {
        // Once readable again, the level is reported afresh: the input counted as released.
        last_state_.reset();
        if (!failure_reported_) {
            failure_reported_ = true;
            Q_EMIT read_failed(pin_, QStringLiteral("%1: %2").arg(value_file_, file.errorString()));
        }
        return;
    }
    failure_reported_ = false;
    // An empty file (read is 0) or a byte other than '1' counts as LOW.
    const GpioState state = read == 1 && byte == '1' ? GpioState::HIGH : GpioState::LOW;
    // An empty last_state_ differs from both levels, so the first good read is always emitted.
    if (state != last_state_) {
        last_state_ = state;
        Q_EMIT state_changed(state);
    }
}

}  // namespace tarvel::app
