// The window's settings as the command line, the configuration and the drive give them.

#include <gtest/gtest.h>

#include "app/gui/main_window_settings.h"

namespace tarvel::app {
namespace {

// Runs each case along the path of a real start: arguments and configuration go through
// parse_command_line, and window_settings joins the result with the state of the drive. The
// configuration is the same for all cases, so its values have to come through whatever the
// switches say.
TEST(MainWindowSettings, TheCommandLineAndTheConfigurationGiveTheWindowsSettings) {
    struct Case {
        QStringList arguments;
        ExternalMediaState media;
        bool screenshots_allowed;
        bool save_as_dialog;
        bool enable_score;
        bool enable_sound_support;
    };
    const ExternalMediaState in = ExternalMediaState::CONNECTED;
    const ExternalMediaState out = ExternalMediaState::DISCONNECTED;
    // Columns after the media state: screenshots allowed, save-as dialog, score, sound support.
    // The last two rows differ only in the drive, which alone decides whether screenshots are
    // allowed.
    const Case cases[] = {
        {{}, out, true, true, true, true},
        {{"--no-score", "--no-sound"}, out, true, true, false, false},
        {{"--screenshot-no-save-as-dialog"}, out, true, false, true, true},
        // Screenshots kept to a drive: allowed only with one plugged in.
        {{"--screenshot-external-media-only"}, out, false, true, true, true},
        {{"--screenshot-external-media-only"}, in, true, true, true, true},
    };
    Configuration config;
    // Sound is off here while most cases still expect sound support: the user's choice and the
    // ability to play are separate settings.
    config.enable_sound = false;
    config.score_threshold = 0.3;
    config.voltage = appcore::Voltage::VOLTAGE_12V;
    config.frequency_enabled = std::set<appcore::Frequency>{appcore::Frequency::FREQUENCY_1KHZ};
    for (const Case& c : cases) {
        const MainWindowSettings s =
            window_settings(parse_command_line(c.arguments, config), c.media);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(s.screenshots_allowed, c.screenshots_allowed) << what;
        EXPECT_EQ(s.screenshots_show_save_as_dialog, c.save_as_dialog) << what;
        EXPECT_EQ(s.enable_score, c.enable_score) << what;
        EXPECT_EQ(s.enable_sound_support, c.enable_sound_support) << what;
        EXPECT_FALSE(s.enable_sound) << what;
        EXPECT_DOUBLE_EQ(s.score_threshold, 0.3) << what;
        EXPECT_EQ(s.voltage, appcore::Voltage::VOLTAGE_12V) << what;
        EXPECT_EQ(s.frequency_enabled, config.frequency_enabled) << what;
        // The configuration limits only the frequencies, so the currents stay without a value
        // rather than becoming an empty set.
        EXPECT_FALSE(s.current_enabled.has_value()) << what;
    }
}

}  // namespace
}  // namespace tarvel::app
