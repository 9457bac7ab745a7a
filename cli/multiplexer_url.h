#pragma once

// The multiplexer a URL names: "virtual" for the simulated one, a device address containing
// "com:" for a tvmux multiplexer; open when returned.

#include <QString>
#include <memory>

#include "core/analogmultiplexer/analog_multiplexer_base.h"

namespace tarvel::cli {

// ValueError naming the URL for any other URL; RuntimeError naming it when the device does
// not open.
std::unique_ptr<core::AnalogMultiplexerBase> open_multiplexer(const QString& url);

}  // namespace tarvel::cli
