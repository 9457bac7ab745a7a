#include "app/gui/main_window_settings.h"

namespace tarvel::app {

MainWindowSettings window_settings(const DerivedSettings& settings, const Configuration& config,
                                   ExternalMediaState media) {
    MainWindowSettings s;
    s.debug = settings.debug;
    s.enable_score = settings.enable_score;
    s.enable_sound = config.enable_sound;
    s.enable_sound_support = settings.enable_sound_support;
    s.screenshots_allowed =
        !settings.screenshot_external_media_only || media == ExternalMediaState::CONNECTED;
    s.screenshots_show_save_as_dialog = settings.screenshot_show_save_as_dialog;
    s.score_threshold = config.score_threshold;
    s.current = config.current;
    s.current_enabled = config.current_enabled;
    s.frequency = config.frequency;
    s.frequency_enabled = config.frequency_enabled;
    s.voltage = config.voltage;
    s.voltage_enabled = config.voltage_enabled;
    return s;
}

}  // namespace tarvel::app
