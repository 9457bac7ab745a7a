#include <gtest/gtest.h>

#include <functional>

#include "app/command_line.h"
#include "appcore/version.h"

namespace tarvel::app {
namespace {

// Without a second argument the configuration is default-constructed, so the result depends on the
// arguments alone.
DerivedSettings parse(const QStringList& arguments, const Configuration& config = {}) {
    return parse_command_line(arguments, config);
}

appcore::OptionParserExit parse_exit(const QStringList& arguments) {
    try {
        parse(arguments);
    } catch (const appcore::OptionParserExit& exit) {
        return exit;
    }
    ADD_FAILURE() << "no exit for " << arguments.join(' ').toStdString();
    return appcore::OptionParserExit(-1, {});
}

TEST(CommandLine, NoArgumentsGiveTheDefaults) {
    const DerivedSettings s = parse({});
    EXPECT_FALSE(s.debug);
    EXPECT_TRUE(s.enable_score);
    EXPECT_TRUE(s.enable_sound_support);
    EXPECT_FALSE(s.english);
    EXPECT_FALSE(s.pedal_gpio);
    EXPECT_FALSE(s.full_screen);
    EXPECT_FALSE(s.hide_cursor);
    EXPECT_EQ(s.window_type, QString("pc"));
    EXPECT_EQ(s.reference_oscilloscope_path, QString());
    EXPECT_EQ(s.test_oscilloscope_path, QString());
    EXPECT_FALSE(s.screenshot_external_media_only);
    EXPECT_FALSE(s.screenshot_external_media_path);
    EXPECT_FALSE(s.screenshot_gpio);
    EXPECT_TRUE(s.screenshot_show_save_as_dialog);
    EXPECT_EQ(s.readiness_pace.interval(), std::chrono::milliseconds(50));
    EXPECT_FALSE(s.readiness_pace.device_paced());
    EXPECT_TRUE(s.maximize_window);
    EXPECT_TRUE(s.enable_sound);
}

// One command line with its own check, so a row asserts just the fields its arguments concern and
// leaves the rest to the defaults test.
struct Case {
    QStringList arguments;
    std::function<void(const DerivedSettings&)> check;
};

TEST(CommandLine, SpellingsPrefixesAndValues) {
    const std::vector<Case> cases = {
        {{"-a", "virtual"}, [](auto& s) { EXPECT_EQ(s.reference_oscilloscope_path, "virtual"); }},
        {{"-r", "x"}, [](auto& s) { EXPECT_EQ(s.reference_oscilloscope_path, "x"); }},
        {{"-cy"}, [](auto& s) { EXPECT_EQ(s.reference_oscilloscope_path, "y"); }},
        // As "--reference-oscilloscope=virtual": the text after "=" is the value.
        {{"-a=virtual", "-b=com:///dev/ttyACM1"},
         [](auto& s) {
             EXPECT_EQ(s.reference_oscilloscope_path, "virtual");
             EXPECT_EQ(s.test_oscilloscope_path, "com:///dev/ttyACM1");
         }},
        {{"--reference=com:///dev/ttyACM0"},
         [](auto& s) { EXPECT_EQ(s.reference_oscilloscope_path, "com:///dev/ttyACM0"); }},
        {{"-t", "virtual", "-b", "z"}, [](auto& s) { EXPECT_EQ(s.test_oscilloscope_path, "z"); }},
        {{"--test-oscilloscope", "virtual"},
         [](auto& s) { EXPECT_EQ(s.test_oscilloscope_path, "virtual"); }},
        {{"--full"}, [](auto& s) { EXPECT_TRUE(s.full_screen); }},
        {{"--deb", "--hide"},
         [](auto& s) {
             EXPECT_TRUE(s.debug);
             EXPECT_TRUE(s.hide_cursor);
         }},
        {{"--en"}, [](auto& s) { EXPECT_TRUE(s.english); }},
        {{"--no-sc"}, [](auto& s) { EXPECT_FALSE(s.enable_score); }},
        {{"--no-so"}, [](auto& s) { EXPECT_FALSE(s.enable_sound_support); }},
        // An exact spelling wins over the longer spellings it begins.
        {{"--freeze-gpio", "17"},
         [](auto& s) {
             EXPECT_EQ(s.pedal_gpio, 17);
             EXPECT_FALSE(s.pedal_gpio_inverted);
         }},
        {{"--freeze-gpio"}, [](auto& s) { EXPECT_FALSE(s.pedal_gpio); }},
        {{"--freeze-gpio", "--debug"},
         [](auto& s) {
             EXPECT_FALSE(s.pedal_gpio);
             EXPECT_TRUE(s.debug);
         }},
        {{"--freeze-gpio-i"}, [](auto& s) { EXPECT_TRUE(s.pedal_gpio_inverted); }},
        {{"--screenshot-gpio=5", "--screenshot-gpio-inverted"},
         [](auto& s) {
             EXPECT_EQ(s.screenshot_gpio, 5);
             EXPECT_TRUE(s.screenshot_gpio_inverted);
         }},
        {{"--window", "EMBEDDED"},
         [](auto& s) {
             EXPECT_EQ(s.window_type, QString("embedded"));
             // A touch screen gets no mouse-sized file dialog.
             EXPECT_FALSE(s.screenshot_show_save_as_dialog);
         }},
        {{"--window", "pc"}, [](auto& s) { EXPECT_TRUE(s.screenshot_show_save_as_dialog); }},
        {{"--window", "tablet"}, [](auto& s) { EXPECT_EQ(s.window_type, QString("tablet")); }},
        {{"--win"}, [](auto& s) { EXPECT_FALSE(s.window_type); }},
        {{"--screenshot-external-media-path", "/media/tarvel/"},
         [](auto& s) {
             EXPECT_EQ(s.screenshot_external_media_path, QString("/media/tarvel/"));
             EXPECT_FALSE(s.screenshot_show_save_as_dialog);
         }},
        {{"--screenshot-external-media-path"},
         [](auto& s) {
             EXPECT_FALSE(s.screenshot_external_media_path);
             EXPECT_TRUE(s.screenshot_show_save_as_dialog);
         }},
        {{"--screenshot-no"}, [](auto& s) { EXPECT_FALSE(s.screenshot_show_save_as_dialog); }},
        {{"--screenshot-external-media-o"},
         [](auto& s) { EXPECT_TRUE(s.screenshot_external_media_only); }},
        {{"--poll-ms", "2"},
         [](auto& s) {
             EXPECT_EQ(s.readiness_pace.interval(), std::chrono::milliseconds(2));
             EXPECT_TRUE(s.readiness_pace.device_paced());
         }},
        {{"--poll=1"},
         [](auto& s) { EXPECT_EQ(s.readiness_pace.interval(), std::chrono::milliseconds(1)); }},
        {{"--poll-ms", "50"}, [](auto& s) { EXPECT_FALSE(s.readiness_pace.device_paced()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        c.check(parse(c.arguments));
    }
}

TEST(CommandLine, ConfigurationTakesPart) {
    Configuration config;
    config.enable_sound_support = false;
    config.hide_cursor = true;
    config.screenshot_external_media_only = true;
    config.screenshot_show_save_as_dialog = false;
    config.pedal_gpio = 4;
    config.screenshot_gpio = 6;
    config.screenshot_external_media_path = QString("/media/op/");
    config.window = "Embedded";
    config.maximize_window = false;
    config.board_directory_name = "Plans";
    config.screenshot_directory_name = "Shots";
    config.screenshot_fallback_path = "/var/shots/";
    config.pedal_gpio_check_frequency = 20.0;
    config.screenshot_gpio_check_frequency = 2.0;
    config.score_threshold = 0.3;
    config.enable_sound = false;
    config.frequency = appcore::Frequency::FREQUENCY_1KHZ;
    config.frequency_enabled = std::set<appcore::Frequency>{appcore::Frequency::FREQUENCY_1KHZ};
    config.voltage = appcore::Voltage::VOLTAGE_12V;
    config.voltage_enabled = std::set<appcore::Voltage>{appcore::Voltage::VOLTAGE_12V};
    config.current = appcore::Current::CURRENT_25MA;
    config.current_enabled = std::set<appcore::Current>{appcore::Current::CURRENT_25MA};

    const DerivedSettings s = parse({}, config);
    // What no option changes comes through as configured.
    EXPECT_FALSE(s.maximize_window);
    EXPECT_EQ(s.board_directory_name, "Plans");
    EXPECT_EQ(s.screenshot_directory_name, "Shots");
    EXPECT_EQ(s.screenshot_fallback_path, "/var/shots/");
    EXPECT_DOUBLE_EQ(s.pedal_gpio_check_frequency, 20.0);
    EXPECT_DOUBLE_EQ(s.screenshot_gpio_check_frequency, 2.0);
    EXPECT_DOUBLE_EQ(s.score_threshold, 0.3);
    EXPECT_FALSE(s.enable_sound);
    EXPECT_EQ(s.frequency, config.frequency);
    EXPECT_EQ(s.frequency_enabled, config.frequency_enabled);
    EXPECT_EQ(s.voltage, config.voltage);
    EXPECT_EQ(s.voltage_enabled, config.voltage_enabled);
    EXPECT_EQ(s.current, config.current);
    EXPECT_EQ(s.current_enabled, config.current_enabled);
    EXPECT_FALSE(s.enable_sound_support);
    EXPECT_TRUE(s.enable_score);
    EXPECT_TRUE(s.hide_cursor);
    EXPECT_TRUE(s.screenshot_external_media_only);
    EXPECT_FALSE(s.screenshot_show_save_as_dialog);
    EXPECT_EQ(s.pedal_gpio, 4);
    EXPECT_EQ(s.screenshot_gpio, 6);
    EXPECT_EQ(s.screenshot_external_media_path, QString("/media/op/"));
    EXPECT_EQ(s.window_type, QString("embedded"));

    // Given without a value, an optional value is absent, not the configured default.
    const DerivedSettings bare =
        parse({"--freeze-gpio", "--screenshot-gpio", "--screenshot-external-media-path"}, config);
    EXPECT_FALSE(bare.pedal_gpio);
    EXPECT_FALSE(bare.screenshot_gpio);
    EXPECT_FALSE(bare.screenshot_external_media_path);
}

TEST(CommandLine, MalformedCommandLinesExitWithUsageAndOneErrorLine) {
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"--s"}, "ambiguous option: --s could match --screenshot-external-media-only, "},
        {{"--freeze"}, "ambiguous option: --freeze could match --freeze-gpio, "},
        {{"--bogus"}, "unrecognized arguments: --bogus"},
        {{"-x"}, "unrecognized arguments: -x"},
        {{"virtual"}, "unrecognized arguments: virtual"},
        {{"-a"}, "argument -a/-r/-c/--reference-oscilloscope: expected one argument"},
        {{"--test-oscilloscope", "--debug"},
         "argument -b/-t/--test-oscilloscope: expected one argument"},
        {{"--freeze-gpio", "seven"}, "argument --freeze-gpio: invalid int value: 'seven'"},
        {{"--screenshot-gpio=1.5"}, "argument --screenshot-gpio: invalid int value: '1.5'"},
        {{"--en=yes"}, "argument --en: ignored explicit argument 'yes'"},
        {{"--poll-ms", "0"}, "argument --poll-ms: invalid choice: 0 (choose from 1 to 50)"},
        {{"--poll-ms=51"}, "argument --poll-ms: invalid choice: 51 (choose from 1 to 50)"},
        {{"--poll-ms"}, "argument --poll-ms: expected one argument"},
    };
    for (const auto& [arguments, error] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const appcore::OptionParserExit exit = parse_exit(arguments);
        EXPECT_EQ(exit.status(), 2);
        QStringList lines = exit.text().split('\n');
        ASSERT_EQ(lines.takeLast(), QString());
        EXPECT_TRUE(lines.front().startsWith("usage: tarvel-k [-h] [-a PATH] [-b PATH]"));
        EXPECT_TRUE(lines.back().startsWith("tarvel-k: error: " + error))
            << lines.back().toStdString();
        for (int i = 1; i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].startsWith("                [")) << lines[i].toStdString();
        }
    }
}

TEST(CommandLine, HelpListsEveryOption) {
    for (const QStringList& arguments : {QStringList{"-h"}, QStringList{"--he", "--bogus"}}) {
        const appcore::OptionParserExit exit = parse_exit(arguments);
        EXPECT_EQ(exit.status(), 0);
        const QString help = exit.text();
        EXPECT_TRUE(help.startsWith("usage: tarvel-k "));
        EXPECT_TRUE(help.contains("\n\nTarvel K\n\noptions:\n"));
        for (const char* line : {
                 "  -h, --help            show this help message and exit\n",
                 "  -a PATH, -r PATH, -c PATH, --reference-oscilloscope PATH\n"
                 "                        Oscilloscope A (reference)\n",
                 "  -b PATH, -t PATH, --test-oscilloscope PATH\n"
                 "                        Oscilloscope B (test)\n",
                 "  --debug               Enable some debug features (like FPS)\n",
                 "  --en                  Enable English language\n",
                 "  --freeze-gpio [NUM]   Freeze on GPIO high level\n",
                 "                        Invert freeze GPIO level\n",
                 "  --full-screen         Show window on full screen\n",
                 "  --hide-cursor         Hide mouse cursor\n",
                 "  --no-score            Disable score\n",
                 "  --no-sound            Disable sound\n",
                 "  --poll-ms N           readiness poll interval in ms, 1 to 50 (default 50,\n",
                 "                        Do not offer screenshot save to fallback path\n",
                 "  --screenshot-external-media-path [PATH]\n",
                 "  --screenshot-gpio [NUM]\n                        Screenshot on GPIO high "
                 "level\n",
                 "                        Invert screenshot GPIO level\n",
                 "                        Don't show \"Save as...\" dialog\n",
                 "  --window [TYPE]       Window type (\"pc\" or \"embedded\")\n",
             }) {
            EXPECT_TRUE(help.contains(QString::fromUtf8(line))) << line;
        }
        // The long help text is wrapped, not cut.
        EXPECT_TRUE(help.simplified().contains(
            "Path to mounted volumes directory (like \"/media/tarvel/\"). If set, Tarvel will "
            "try save screenshot to some of mounted media (e.g. \"/media/tarvel/MyDrive/\")"));
        for (const QString& line : help.split('\n')) {
            EXPECT_LE(line.size(), 78) << line.toStdString();
        }
    }
}

TEST(CommandLine, Version) {
    EXPECT_STREQ(appcore::version, "1.4.1");
    const appcore::OptionParserExit exit = parse_exit({"--version"});
    EXPECT_EQ(exit.status(), 0);
    EXPECT_EQ(exit.text(), "tarvel-k 1.4.1\n");
}

TEST(CommandLine, BoardTestsAreRecordedWhereTheResultsUrlSays) {
    EXPECT_EQ(parse({}).results_url.display(), appcore::results::default_results_url());
    Configuration config;
    config.results_url = QStringLiteral("postgresql://line1@results.lab/tarvel");
    EXPECT_EQ(parse({}, config).results_url.host, "results.lab");
    EXPECT_EQ(parse({"--results", "sqlite:/data/r.sqlite"}, config).results_url.path,
              "/data/r.sqlite");
    const appcore::OptionParserExit exit =
        parse_exit({"--results", "postgresql://line1:secret@results.lab/tarvel"});
    EXPECT_EQ(exit.status(), 2);
    EXPECT_TRUE(
        exit.text().contains("tarvel-k: error: argument --results: Invalid results URL "
                             "'postgresql://line1@results.lab/tarvel': a password must "
                             "not be written"))
        << exit.text().toStdString();
}

}  // namespace
}  // namespace tarvel::app
