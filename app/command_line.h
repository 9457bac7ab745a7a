#pragma once

// The command line of tarvel-k: its options, and the one record of effective settings that
// they and the built-in configuration resolve to at start.

#include <QString>
#include <optional>
#include <set>

#include "app/configuration.h"
#include "appcore/modes.h"
#include "appcore/option_parser.h"
#include "appcore/results/results_url.h"
#include "core/ivmeasurer/readiness_pace.h"

namespace tarvel::app {

// Every setting the application shell reads, each resolved once from the command line and
// the configuration; made by derive_settings. The channel paths are the chosen ones once the
// port selection has run.
struct DerivedSettings {
    // The configuration's own, which no option changes.
    bool maximize_window{};
    QString board_directory_name;
    QString screenshot_directory_name;
    QString screenshot_fallback_path;
    double screenshot_gpio_check_frequency{};  // Hz
    double pedal_gpio_check_frequency{};       // Hz
    double score_threshold{};                  // a fraction
    bool enable_sound{};
    appcore::Frequency frequency{};
    std::optional<std::set<appcore::Frequency>> frequency_enabled;
    appcore::Voltage voltage{};
    std::optional<std::set<appcore::Voltage>> voltage_enabled;
    appcore::Current current{};
    std::optional<std::set<appcore::Current>> current_enabled;
    // The command line's, over the configuration where it names a default.
    bool debug = false;
    bool enable_score = true;  // --no-score alone decides; the configuration takes no part
    bool enable_sound_support = true;
    bool english = false;           // reset when the English translation cannot be installed
    std::optional<int> pedal_gpio;  // absent: no pedal
    bool pedal_gpio_inverted = false;
    bool full_screen = false;
    bool hide_cursor = false;
    std::optional<QString> window_type;   // lower case; absent when --window has no value
    QString reference_oscilloscope_path;  // channel A; empty when not given
    QString test_oscilloscope_path;       // channel B; empty when not given
    bool screenshot_external_media_only = false;
    std::optional<QString> screenshot_external_media_path;
    std::optional<int> screenshot_gpio;  // absent: no screenshot button
    bool screenshot_gpio_inverted = false;
    bool screenshot_show_save_as_dialog = true;
    appcore::results::ResultsUrl results_url;
    core::ReadinessPace readiness_pace;  // --poll-ms; the device makers' 50 ms by default
};

// The parser of tarvel-k's options, with the configuration's defaults.
appcore::OptionParser create_option_parser(const Configuration& config);

DerivedSettings derive_settings(const appcore::ParsedOptions& options, const Configuration& config);

// Parses the arguments after the program name; raises appcore::OptionParserExit as the parser
// does, also for a malformed results URL.
DerivedSettings parse_command_line(const QStringList& arguments, const Configuration& config);

}  // namespace tarvel::app
