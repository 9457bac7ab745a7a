/*
 * Makes the signal argument types known to Qt at run time, which copying them into queued events
 * requires.
 */
#include "app/oscilloscope/measuring_metatypes.h"

namespace tarvel::app {

void register_measuring_metatypes() {
    qRegisterMetaType<ChannelCurve>();
    qRegisterMetaType<appcore::Frequency>();
    qRegisterMetaType<appcore::Voltage>();
    qRegisterMetaType<appcore::Current>();
    qRegisterMetaType<appcore::CurveState>();
    qRegisterMetaType<std::exception_ptr>();
}

}  // namespace tarvel::app
