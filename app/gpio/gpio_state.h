#pragma once

#include <QMetaType>
#include <QString>

namespace tarvel::app {

// The level of a GPIO input pin; the member names go to the log.
enum class GpioState { LOW = 0, HIGH = 1 };

// "LOW" or "HIGH".
QString gpio_state_name(GpioState state);

}  // namespace tarvel::app

Q_DECLARE_METATYPE(tarvel::app::GpioState)
