#pragma once

#include <QMetaType>
#include <QString>

namespace tarvel::app {

// Whether a removable medium is there; the member names go to the log.
enum class ExternalMediaState { CONNECTED = 1, DISCONNECTED = 2 };

// "CONNECTED" or "DISCONNECTED".
QString external_media_state_name(ExternalMediaState state);

}  // namespace tarvel::app

Q_DECLARE_METATYPE(tarvel::app::ExternalMediaState)
