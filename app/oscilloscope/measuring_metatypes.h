#pragma once

// The types that the measuring worker's signals and slots carry across threads. Include this
// header instead of declaring them again: each may be declared only once.

#include <QMetaType>
#include <exception>

#include "app/oscilloscope/channel_curve.h"
#include "appcore/modes.h"

Q_DECLARE_METATYPE(tarvel::app::ChannelCurve)
Q_DECLARE_METATYPE(tarvel::appcore::Frequency)
Q_DECLARE_METATYPE(tarvel::appcore::Voltage)
Q_DECLARE_METATYPE(tarvel::appcore::Current)
Q_DECLARE_METATYPE(tarvel::appcore::CurveState)
// An error handed to the GUI thread, which alone resolves its trace.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace tarvel::app {

// Registers them for queued connections; call before connecting across threads.
void register_measuring_metatypes();

}  // namespace tarvel::app
