/*
 * Gives a medium's state as text; any value other than CONNECTED reads as DISCONNECTED.
 */
#include "app/filemanager/external_media_state.h"

namespace tarvel::app {

QString external_media_state_name(ExternalMediaState state) {
    return state == ExternalMediaState::CONNECTED ? QStringLiteral("CONNECTED")
                                                  : QStringLiteral("DISCONNECTED");
}

}  // namespace tarvel::app
