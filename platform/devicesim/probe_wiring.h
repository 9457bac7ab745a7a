#pragma once

// The probe lines of one process: a multiplexer stand-in puts the component of the channel it
// switched to under the probe of the measurer on its line A, and the measurer stand-ins
// measure that component instead of their own. A measurer that no multiplexer has wired
// measures the component of its own table entry.

#include <optional>
#include <string>

#include "platform/devicesim/device_table.h"

namespace tarvel::platform::devicesim {

#define DEVICESIM_WIRING_API __attribute__((visibility("default")))

DEVICESIM_WIRING_API void wire_probe(const std::string& measurer_uri, const Component& component);
DEVICESIM_WIRING_API std::optional<Component> wired_component(const std::string& measurer_uri);

}  // namespace tarvel::platform::devicesim
