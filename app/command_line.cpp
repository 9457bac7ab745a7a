/*
 * Turns the argument list into the settings the program runs with, in two stages. The parser is
 * built first, with configuration values as defaults for some options; parsing then yields a bag
 * of values under string keys, and derive_settings merges that bag with the configuration into one
 * record. The keys are the link between the stages, so renaming one means changing both functions.
 * A bad results URL surfaces while merging and is turned into the same kind of exit as a parser
 * error.
 */
#include "app/command_line.h"

#include "appcore/poll_option.h"
#include "appcore/version.h"
#include "core/errors.h"

namespace tarvel::app {

// Declares what the parser accepts. Where a configuration value is passed as the default, the
// merge later reads just the parsed value; the flags carry no such default, so a flag that the
// configuration may also set is combined with it in derive_settings.
appcore::OptionParser create_option_parser(const Configuration& config) {
    using Arity = appcore::OptionParser::Arity;
    appcore::OptionParser parser(QStringLiteral("tarvel-k"), QStringLiteral("Tarvel K"));
    const QString path = QStringLiteral("PATH");
    const QString num = QStringLiteral("NUM");
    // The spellings in the braces are aliases for one value, stored under the key that follows
    // them; derive_settings looks up the key, not the spelling typed.
    parser.add_text({"-a", "-r", "-c", "--reference-oscilloscope"}, "reference_oscilloscope", path,
                    "Oscilloscope A (reference)");
    parser.add_text({"-b", "-t", "--test-oscilloscope"}, "test_oscilloscope", path,
                    "Oscilloscope B (test)");
    parser.add_flag({"--debug"}, "debug", "Enable some debug features (like FPS)");
    parser.add_flag({"--en"}, "en", "Enable English language");
    // With an optional value, the option may stand without a number, which leaves the setting
    // absent, and so without a pedal. When the option is not given at all, the configuration's pin
    // applies.
    parser.add_integer({"--freeze-gpio"}, "freeze_gpio", num, "Freeze on GPIO high level",
                       Arity::OPTIONAL, config.pedal_gpio);
    parser.add_flag({"--freeze-gpio-inverted"}, "freeze_gpio_inverted", "Invert freeze GPIO level");
    parser.add_flag({"--full-screen"}, "full_screen", "Show window on full screen");
    parser.add_flag({"--hide-cursor"}, "hide_cursor", "Hide mouse cursor");
    // The key is the positive setting, so the flag reads as true until --no-score is given. The
    // merge can therefore copy it without negating it.
    parser.add_false_flag({"--no-score"}, "enable_score", "Disable score");
    parser.add_false_flag({"--no-sound"}, "enable_sound_support", "Disable sound");
    appcore::add_poll_ms_option(parser);
    parser.add_flag({"--screenshot-external-media-only"}, "screenshot_external_media_only",
                    "Do not offer screenshot save to fallback path");
    parser.add_text({"--screenshot-external-media-path"}, "screenshot_external_media_path", path,
                    "Path to mounted volumes directory (like \"/media/tarvel/\"). If set, Tarvel "
                    "will try save screenshot to some of mounted media (e.g. "
                    "\"/media/tarvel/MyDrive/\")",
                    Arity::OPTIONAL, config.screenshot_external_media_path);
    parser.add_integer({"--screenshot-gpio"}, "screenshot_gpio", num,
                       "Screenshot on GPIO high level", Arity::OPTIONAL, config.screenshot_gpio);
    parser.add_flag({"--screenshot-gpio-inverted"}, "screenshot_gpio_inverted",
                    "Invert screenshot GPIO level");
    parser.add_flag({"--screenshot-no-save-as-dialog"}, "screenshot_no_save_as_dialog",
                    "Don't show \"Save as...\" dialog");
    parser.add_text({"--window"}, "window", "TYPE", "Window type (\"pc\" or \"embedded\")",
                    Arity::OPTIONAL, config.window);
    // Unlike the options above with an optional value, this one must be followed by a URL.
    parser.add_text({"--results"}, "results", "URL",
                    "Where board tests are recorded: \"sqlite:PATH\" or "
                    "\"postgresql://user@host/database\", the password from PGPASSFILE or a "
                    "service file",
                    Arity::EXACTLY_ONE, config.results_url);
    parser.add_version(QStringLiteral("tarvel-k ") + QLatin1String(appcore::version));
    return parser;
}

// Merges by three patterns: a plain copy where one source decides, OR where either source may
// switch something on, AND where either may switch it off. The save dialog depends on the window
// type and the media path, so those two are filled in before it.
DerivedSettings derive_settings(const appcore::ParsedOptions& options,
                                const Configuration& config) {
    DerivedSettings s;
    s.maximize_window = config.maximize_window;
    s.board_directory_name = config.board_directory_name;
    s.screenshot_directory_name = config.screenshot_directory_name;
    s.screenshot_fallback_path = config.screenshot_fallback_path;
    s.screenshot_gpio_check_frequency = config.screenshot_gpio_check_frequency;
    s.pedal_gpio_check_frequency = config.pedal_gpio_check_frequency;
    s.score_threshold = config.score_threshold;
    s.enable_sound = config.enable_sound;
    s.frequency = config.frequency;
    s.frequency_enabled = config.frequency_enabled;
    s.voltage = config.voltage;
    s.voltage_enabled = config.voltage_enabled;
    s.current = config.current;
    s.current_enabled = config.current_enabled;
    s.debug = options.flag("debug");
    s.enable_score = options.flag("enable_score");
    // Sound support needs both sources to agree: --no-sound can take it away, but no option can
    // restore it when the configuration has it off.
    s.enable_sound_support = options.flag("enable_sound_support") && config.enable_sound_support;
    s.english = options.flag("en");
    s.pedal_gpio = options.integer("freeze_gpio");
    s.pedal_gpio_inverted = options.flag("freeze_gpio_inverted");
    s.full_screen = options.flag("full_screen");
    s.hide_cursor = config.hide_cursor || options.flag("hide_cursor");
    // Lower case makes the comparison with "embedded" below independent of how the value was
    // typed: "--window Embedded" is stored as "embedded" and so turns the save dialog off. An
    // absent value leaves window_type absent, which counts as not embedded.
    if (const std::optional<QString> window = options.text("window")) {
        s.window_type = window->toLower();
    }
    s.reference_oscilloscope_path = options.text("reference_oscilloscope").value_or(QString());
    s.test_oscilloscope_path = options.text("test_oscilloscope").value_or(QString());
    s.screenshot_external_media_only =
        config.screenshot_external_media_only || options.flag("screenshot_external_media_only");
    // Kept optional rather than flattened to an empty string, because its mere presence switches
    // the save dialog off below.
    s.screenshot_external_media_path = options.text("screenshot_external_media_path");
    s.screenshot_gpio = options.integer("screenshot_gpio");
    s.screenshot_gpio_inverted = options.flag("screenshot_gpio_inverted");
    // The instrument's touch window never shows a file dialog made for a mouse: its
    // screenshots and plans go to their places, as without the dialog.
    s.screenshot_show_save_as_dialog = config.screenshot_show_save_as_dialog &&
                                       !options.flag("screenshot_no_save_as_dialog") &&
                                       !s.screenshot_external_media_path.has_value() &&
                                       s.window_type != QStringLiteral("embedded");
    // This parse raises ValueError for a malformed URL, which parse_command_line turns into a
    // usage error. The argument of value_or is evaluated even when a URL was given, so the default
    // is computed in both cases.
    s.results_url = appcore::results::parse_results_url(
        options.text("results").value_or(appcore::results::default_results_url()));
    s.readiness_pace = appcore::poll_ms_pace(options);
    return s;
}

DerivedSettings parse_command_line(const QStringList& arguments, const Configuration& config) {
    // Parsing stays outside the try block, so an exit raised by the parser itself reaches the
    // caller unchanged. The handler words a ValueError from derive_settings as a fault of
    // --results, so another conversion there that raises this type would be reported under that
    // option too.
    const appcore::OptionParser parser = create_option_parser(config);
    const appcore::ParsedOptions options = parser.parse(arguments);
    try {
        return derive_settings(options, config);
    } catch (const ValueError& error) {
        // A malformed results URL is a malformed command line, answered before any window.
        throw appcore::OptionParserExit(
            2, parser.format_usage() + QStringLiteral("tarvel-k: error: argument --results: ") +
                   QString::fromUtf8(error.what()) + QLatin1Char('\n'));
    }
}

}  // namespace tarvel::app
