#pragma once

// The built-in configuration: every default the application shell reads, compiled into the
// program (no configuration file is read). Command-line options override some of them; the
// application object keeps its own copy and records the chosen channel paths in it.

#include <QString>
#include <optional>
#include <set>

#include "app/product/modes.h"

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
    double pedal_gpio_check_frequency = 5.0;  // Hz
    double score_threshold = 0.15;            // a fraction
    bool enable_sound = true;
    bool enable_sound_support = true;
    Frequency frequency = Frequency::FREQUENCY_100HZ;
    // Absent means every mode of the kind may be chosen.
    std::optional<std::set<Frequency>> frequency_enabled =
        std::set<Frequency>(ALL_FREQUENCIES.begin(), ALL_FREQUENCIES.end());
    Voltage voltage = Voltage::VOLTAGE_5V;
    std::optional<std::set<Voltage>> voltage_enabled;
    Current current = Current::CURRENT_2_5MA;
    std::optional<std::set<Current>> current_enabled;
    bool hide_cursor = false;
    // Written after the port selection, never read as defaults.
    std::optional<QString> reference_oscilloscope_path;
    std::optional<QString> test_oscilloscope_path;
};

}  // namespace tarvel::app
