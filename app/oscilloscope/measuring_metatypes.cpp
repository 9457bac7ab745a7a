#include "app/oscilloscope/measuring_metatypes.h"

namespace tarvel::app {

void register_measuring_metatypes() {
    qRegisterMetaType<ChannelCurve>();
    qRegisterMetaType<appcore::Frequency>();
    qRegisterMetaType<appcore::Voltage>();
    qRegisterMetaType<appcore::Current>();
}

}  // namespace tarvel::app
