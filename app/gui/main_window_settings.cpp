/*
 * Copies the resolved settings field by field into what the window is made with; only the
 * screenshot permission is worked out, from the media state.
 */
#include "app/gui/main_window_settings.h"

namespace tarvel::app {

MainWindowSettings window_settings(const DerivedSettings& settings, ExternalMediaState media) {
    MainWindowSettings s;
    s.debug = settings.debug;
    s.enable_score = settings.enable_score;
    s.enable_sound = settings.enable_sound;
    s.enable_sound_support = settings.enable_sound_support;
    // Without the restriction the media state does not matter; with it, every state but CONNECTED
    // forbids screenshots.
    s.screenshots_allowed =
        !settings.screenshot_external_media_only || media == ExternalMediaState::CONNECTED;
    s.screenshots_show_save_as_dialog = settings.screenshot_show_save_as_dialog;
    s.score_threshold = settings.score_threshold;
    s.current = settings.current;
    s.current_enabled = settings.current_enabled;
    s.frequency = settings.frequency;
    s.frequency_enabled = settings.frequency_enabled;
    s.voltage = settings.voltage;
    s.voltage_enabled = settings.voltage_enabled;
    return s;
}

}  // namespace tarvel::app
