#pragma once

// The built-in configuration: every default the application shell reads, compiled into the
// program (no configuration file is read). The command line overrides some of them;
// derive_settings resolves both into the settings the program runs with.

#include <QString>
#include <optional>
#include <set>

#include "appcore/compare_ivc.h"
#include "appcore/modes.h"

namespace tarvel::app {

struct Configuration {
    QString window = QStringLiteral("pc");
    bool maximize_window = true;
    QString board_directory_name = QStringLiteral("Reference");
    QString screenshot_directory_name = QStringLiteral("Tarvel K");
    QString screenshot_fallback_path = QStringLiteral("./");
    std::optional<QString> screenshot_external_media_path;
    bool screenshot_external_media_only = false;
    bool screenshot_show_save_as_dialog = true;
    std::optional<int> screenshot_gpio;
    double screenshot_gpio_check_frequency = 5.0;  // Hz
    std::optional<int> pedal_gpio;
    double pedal_gpio_check_frequency = 5.0;                    // Hz
    double score_threshold = appcore::DEFAULT_SCORE_THRESHOLD;  // a fraction
    bool enable_sound = true;
    bool enable_sound_support = true;
    appcore::Frequency frequency = appcore::Frequency::FREQUENCY_100HZ;
    // Absent means every mode of the kind may be chosen.
    std::optional<std::set<appcore::Frequency>> frequency_enabled = std::set<appcore::Frequency>(
        appcore::ALL_FREQUENCIES.begin(), appcore::ALL_FREQUENCIES.end());
    appcore::Voltage voltage = appcore::Voltage::VOLTAGE_5V;
    std::optional<std::set<appcore::Voltage>> voltage_enabled;
    appcore::Current current = appcore::Current::CURRENT_2_5MA;
    std::optional<std::set<appcore::Current>> current_enabled;
    bool hide_cursor = false;
    // Where board tests are recorded ("sqlite:PATH" or a PostgreSQL URI); absent:
    // results.sqlite in the user's data directory.
    std::optional<QString> results_url;
};

}  // namespace tarvel::app
