/*
 * Names HIGH as such and any other value "LOW".
 */
#include "app/gpio/gpio_state.h"

namespace tarvel::app {

QString gpio_state_name(GpioState state) {
    return state == GpioState::HIGH ? QStringLiteral("HIGH") : QStringLiteral("LOW");
}

}  // namespace tarvel::app
