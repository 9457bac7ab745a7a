#include "app/oscilloscope/measuring_metatypes.h"

namespace tarvel::app {

void register_measuring_metatypes() {
    qRegisterMetaType<CurveSlot>();
    qRegisterMetaType<Frequency>();
    qRegisterMetaType<Voltage>();
    qRegisterMetaType<Current>();
    qRegisterMetaType<CurveState>();
    qRegisterMetaType<std::exception_ptr>();
}

}  // namespace tarvel::app
