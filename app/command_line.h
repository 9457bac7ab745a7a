#pragma once

// The command line of tarvel-k: its options and the settings derived from them and the
// built-in configuration.

#include <QString>
#include <optional>

#include "app/configuration.h"
#include "appcore/option_parser.h"
#include "core/ivmeasurer/readiness_pace.h"

namespace tarvel::app {

// What the application object holds after reading the command line.
struct DerivedSettings {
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
    core::ReadinessPace readiness_pace;  // --poll-ms; the device makers' 50 ms by default
};

// The parser of tarvel-k's options, with the configuration's defaults.
appcore::OptionParser create_option_parser(const Configuration& config);

DerivedSettings derive_settings(const appcore::ParsedOptions& options, const Configuration& config);

// Parses the arguments after the program name; raises appcore::OptionParserExit as the parser does.
DerivedSettings parse_command_line(const QStringList& arguments, const Configuration& config);

}  // namespace tarvel::app
