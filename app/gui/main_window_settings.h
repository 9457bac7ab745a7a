#pragma once

// What a main window is made with, and how the program's settings give it: the settings
// resolved at start, with the media state for the screenshots.

#include <optional>
#include <set>

#include "app/command_line.h"
#include "app/filemanager/external_media_state.h"
#include "appcore/modes.h"

namespace tarvel::app {

struct MainWindowSettings {
    bool debug = false;
    bool enable_score = true;
    bool enable_sound = false;
    bool enable_sound_support = false;
    bool screenshots_allowed = true;
    bool screenshots_show_save_as_dialog = true;
    double score_threshold = 0.0;
    appcore::Current current = appcore::Current::CURRENT_250UA;
    std::optional<std::set<appcore::Current>> current_enabled;
    appcore::Frequency frequency = appcore::Frequency::FREQUENCY_100HZ;
    std::optional<std::set<appcore::Frequency>> frequency_enabled;
    appcore::Voltage voltage = appcore::Voltage::VOLTAGE_3_3V;
    std::optional<std::set<appcore::Voltage>> voltage_enabled;
};

// The window's settings from the resolved settings: screenshots are allowed unless they are
// kept to external media and no medium is connected.
MainWindowSettings window_settings(const DerivedSettings& settings, ExternalMediaState media);

}  // namespace tarvel::app
