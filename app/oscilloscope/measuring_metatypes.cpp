#include "app/oscilloscope/measuring_metatypes.h"

namespace tarvel::app {

void register_measuring_metatypes() {
    qRegisterMetaType<CurveSlot>();
    qRegisterMetaType<Frequency>();
    qRegisterMetaType<Voltage>();
    qRegisterMetaType<Current>();
    qRegisterMetaType<CurveState>();
}

}  // namespace tarvel::app
