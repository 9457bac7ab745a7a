// Runs the built tarvel-cli as a script would: exit statuses, results on standard output,
// failures as one line on standard error.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>

#include "appcore/modes.h"
#include "core/elements/board.h"
#include "core/elements/measurement.h"
#include "core/filemanager/board_files.h"
#include "tests/platform/orla/orla_test_servers.h"
#include "tests/support/device_table_file.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

namespace {

using tarvel::core::Json;

using CliRun = tarvel::test::ProgramRun;

// Runs tarvel-cli as a child process in a fresh temporary directory per test, and judges it by
// what a script would see: exit status, standard output and standard error. Tests prepare files
// and device tables first, then start a run, since the child reads them for itself. A failed copy
// in SetUp keeps the test body from running.
class Cli : public ::testing::Test {
  protected:
    // Runs in the test's own working directory, which holds the compatibility file.
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(tarvel::test::build_root() + "/cur.ini", path("cur.ini")));
    }

    CliRun run(const QStringList& arguments,
               const tarvel::test::Redirection& redirection = {}) const {
        // The environment is read anew at each call, so a variable the test has set with qputenv
        // beforehand reaches the child.
        return tarvel::test::run_program("tarvel-cli", arguments,
                                         QProcessEnvironment::systemEnvironment(), work_.path(),
                                         redirection);
    }

    // A run during which `act` is called once standard error shows `awaited`.
    CliRun run_acting(const QStringList& arguments, const QString& awaited,
                      const std::function<void(qint64 pid)>& act) const {
        // The callback gets the process id of the running child, so a test can signal it or change
        // the file system at a known point of its work instead of after a guessed delay.
        return tarvel::test::run_program_acting("tarvel-cli", arguments, awaited, act,
                                                QProcessEnvironment::systemEnvironment(),
                                                work_.path());
    }

    // Gives a full path in the test's directory. Bare names work as well in arguments, because the
    // child's working directory is the same one.
    QString path(const QString& name) const { return work_.filePath(name); }

    void write(const QString& name, const QByteArray& content) const {
        // The file is closed when this function returns, so its content is complete before a later
        // run reads it. An ASSERT here leaves only this helper, not the calling test.
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A failed run: status 1, nothing on standard output, one error line among the logs.
    static void expect_failure(const CliRun& result, const QString& text, int status = 1) {
        EXPECT_EQ(result.status, status) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        // Exactly one error line is required, so a failure reported twice, or followed by a second
        // one on the way out, fails the test too.
        EXPECT_EQ(result.err.count("tarvel-cli: error: "), 1) << result.err.toStdString();
        // An empty text is contained in any string. Callers pass one when only the form of the
        // failure matters, or when they compare the whole line themselves.
        EXPECT_TRUE(result.err.contains(text)) << result.err.toStdString();
    }
    // The lines of standard error, each whole.
    static QStringList err_lines(const CliRun& result) { return result.err.split('\n'); }
    // The one error line of a failed run.
    static QString error_line(const CliRun& result) {
        // The anchor matters: the prefix must begin the line, so an error quoted in the middle of
        // a log line is not taken for the program's own.
        const QStringList errors =
            err_lines(result).filter(QRegularExpression("^tarvel-cli: error: "));
        // None or several error lines give an empty string, which then fails the caller's
        // comparison with the expected text.
        return errors.size() == 1 ? errors.front() : QString();
    }

    // The directory and all it holds are removed with the fixture, so nothing written by one test
    // is seen by the next.
    QTemporaryDir work_;
};

QStringList data_rows(const QString& csv) {
    // Splitting leaves an empty last item after the final line end: "h\n1,2\n" gives "h", "1,2"
    // and "", of which only "1,2" is a row. The text must therefore have a header line.
    QStringList lines = csv.split('\n');
    EXPECT_EQ(lines.takeLast(), "");  // the text ends with a line end
    lines.removeFirst();
    return lines;
}

// The header of a single curve. The quotes belong to the text, since the titles contain commas;
// further curves append two more titles each to the same line.
const QString HEADER_1 = R"("curve #1 Voltage, V","curve #1 Current, A")";

TEST_F(Cli, MeasuresAVirtualChannelAsCsv) {
    const CliRun one = run({"measure", "--channel", "virtual"});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_TRUE(one.out.startsWith(HEADER_1 + "\n"));
    const QStringList rows = data_rows(one.out);
    // The virtual channel gives 100 points per curve, and each point is one row.
    EXPECT_EQ(rows.size(), 100);
    for (const QString& row : rows) {
        const QStringList cells = row.split(',');
        ASSERT_EQ(cells.size(), 2) << row.toStdString();
        bool voltage_ok = false;
        bool current_ok = false;
        cells[0].toDouble(&voltage_ok);
        cells[1].toDouble(&current_ok);
        EXPECT_TRUE(voltage_ok && current_ok) << row.toStdString();
    }
    EXPECT_FALSE(one.err.contains("error"));

    // The format name is accepted in capitals as well. A second curve widens the table by two
    // columns and leaves the number of rows at 100.
    const CliRun two = run({"measure", "--channel", "virtual", "--count", "2", "--format", "CSV"});
    ASSERT_EQ(two.status, 0) << two.err.toStdString();
    EXPECT_TRUE(two.out.startsWith(HEADER_1 + R"(,"curve #2 Voltage, V","curve #2 Current, A")"
                                              "\n"));
    EXPECT_EQ(data_rows(two.out).size(), 100);
}

TEST_F(Cli, MeasuresAVirtualChannelAsJsonWithTheModesInForce) {
    using namespace tarvel::appcore;
    const CliRun one = run({"measure", "--channel", "virtual", "--format", "json", "--frequency",
                            "1kHz", "--voltage", "12V", "--current", "25mA"});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    const auto measurement =
        tarvel::core::Measurement::create_from_json(Json::parse(one.out.toStdString()));
    // The settings are compared with those the application derives from the same three modes, so
    // the command line and the program must agree on what each mode means.
    EXPECT_EQ(measurement.settings,
              settings_from_modes(Frequency::FREQUENCY_1KHZ, Voltage::VOLTAGE_12V,
                                  Current::CURRENT_25MA));
    EXPECT_EQ(measurement.ivc.voltages.size(), 100u);
    // The same modes written as reports print them, or without their units.
    const CliRun unitless = run({"measure", "--channel", "virtual", "--format", "json",
                                 "--frequency", "1000", "--voltage", "12", "--current", "25 mA"});
    ASSERT_EQ(unitless.status, 0) << unitless.err.toStdString();
    // 1000, 12 and "25 mA" must select the same modes as 1kHz, 12V and 25mA. Comparing the
    // settings read back proves it without repeating their values.
    EXPECT_EQ(tarvel::core::Measurement::create_from_json(Json::parse(unitless.out.toStdString()))
                  .settings,
              measurement.settings);
    // The micro sign is not ASCII, so this run also checks that the argument is decoded properly
    // on its way into the program.
    EXPECT_EQ(run({"measure", "--channel", "virtual", "--current", "250µA"}).status, 0);

    const CliRun three =
        run({"measure", "--channel", "virtual", "--format", "json", "--count", "3"});
    ASSERT_EQ(three.status, 0) << three.err.toStdString();
    const Json list = Json::parse(three.out.toStdString());
    // One curve is printed as a bare object, as parsed above, while several come as an array. A
    // reader of the output has to tell the two apart by the count asked for.
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 3u);
    // No mode was given in this run, so the last curve shows the defaults: 100 Hz, 5 V and 2.5 mA.
    EXPECT_EQ(tarvel::core::Measurement::create_from_json(list[2]).settings,
              settings_from_modes(Frequency::FREQUENCY_100HZ, Voltage::VOLTAGE_5V,
                                  Current::CURRENT_2_5MA));
}

TEST_F(Cli, MeasuresADeviceOfTheStandInTable) {
    tarvel::test::DeviceTableFile table("TARVEL_RAVO10_DEVICES");
    // Two devices that differ only in the {2, 0, 0} argument: the first one is measured below, the
    // second one refused.
    table.set_devices({{"com:///dev/ttyACM7", tarvel::test::table_device("RAVO10")},
                       {"com:///dev/ttyACM8", tarvel::test::table_device("RAVO10", {2, 0, 0})}});
    const CliRun device = run({"measure", "--channel", "com:///dev/ttyACM7", "--voltage", "3.3V"});
    ASSERT_EQ(device.status, 0) << device.err.toStdString();
    EXPECT_TRUE(device.out.startsWith(HEADER_1 + "\n"));
    EXPECT_EQ(data_rows(device.out).size(), 100);
    // A polling interval changes how the device is waited for, not the shape of the result: three
    // curves still share 100 rows.
    const CliRun paced = run({"measure", "--channel", "com:///dev/ttyACM7", "--frequency", "1kHz",
                              "--poll-ms", "2", "--count", "3"});
    ASSERT_EQ(paced.status, 0) << paced.err.toStdString();
    EXPECT_EQ(data_rows(paced.out).size(), 100);

    // ttyACM9 is not in the table and ttyACM8 is refused, so both must fail with one error line.
    // The wording is left open here.
    expect_failure(run({"measure", "--channel", "com:///dev/ttyACM9"}), "");
    expect_failure(run({"measure", "--channel", "com:///dev/ttyACM8"}), "");
    expect_failure(run({"measure", "--channel", "/dev/ttyACM7"}), "No measurer for the channel");
    // Removed last, because the runs above need the file. The same channel that was measured
    // before now fails, and the error names what is missing.
    ASSERT_TRUE(QFile::remove(path("cur.ini")));
    expect_failure(run({"measure", "--channel", "com:///dev/ttyACM7"}), "cur.ini");
}

TEST_F(Cli, TheCompatibilityFileNamedByTheLauncherStandsInForTheWorkingDirectorys) {
    tarvel::test::DeviceTableFile table("TARVEL_RAVO10_DEVICES");
    table.set_devices({{"com:///dev/ttyACM7", tarvel::test::table_device("RAVO10")}});
    // After the rename the working directory holds no cur.ini, so a successful run can only have
    // taken the file from the variable.
    ASSERT_TRUE(QFile::rename(path("cur.ini"), path("system.ini")));
    // The copy is taken after the device table object exists, and it is changed without touching
    // the test process, so no other run sees the variable.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVEL_CUR_INI", path("system.ini"));
    const QStringList measure = {"measure", "--channel", "com:///dev/ttyACM7"};
    const CliRun named =
        tarvel::test::run_program("tarvel-cli", measure, environment, work_.path());
    EXPECT_EQ(named.status, 0) << named.err.toStdString();
    environment.insert("TARVEL_CUR_INI", path("missing.ini"));
    // The error must name the file from the variable, which shows that the variable was followed
    // and not ignored.
    expect_failure(tarvel::test::run_program("tarvel-cli", measure, environment, work_.path()),
                   "missing.ini");
}

TEST_F(Cli, EveryDeviceFailureNamesItsKindCallAndDevice) {
    tarvel::test::DeviceTableFile table("TARVEL_RAVO10_DEVICES");
    const std::string uri = "com:///dev/ttyACM7";
    // Each case lays its fields over a fit device and gives the text that the single error line
    // must contain.
    struct Case {
        const char* what;
        Json fields;
        QString text;
    };
    // The expected texts name the failing call or state, the device's URL and the returned code in
    // words. The point counts test both ends: 4294967295 is the largest 32-bit value, where adding
    // one would wrap to zero, and 1 is just below the least usable curve of 2 points.
    const std::vector<Case> cases = {
        {"absent",
         {{"unplugged", true}},
         "OpenDeviceError: Device can not be opened: ravo_open_device on com:///dev/ttyACM7: "
         "no device answers"},
        // Opening takes 8 calls here, so the device is lost while measuring.
        {"lost while measuring",
         {{"fail_from_call", 9}, {"fail_code", -1}},
         " on com:///dev/ttyACM7 returned -1 (device undefined)"},
        {"refusing its settings",
         {{"failing_calls", {{"ravo_set_measurement_settings", -3}}}},
         "XcallValueError: ravo_set_measurement_settings on com:///dev/ttyACM7 returned -3 "
         "(invalid value)"},
        {"a wrapping point count",
         {{"reported_points", 4294967295u}},
         "RuntimeError: The device on com:///dev/ttyACM7 reports 4294967295 points per curve; "
         "its frames hold at most 1638400"},
        {"too few points",
         {{"reported_points", 1}},
         "RuntimeError: The device on com:///dev/ttyACM7 reports 1 point per curve; a curve "
         "needs at least 2"},
        {"never ready",
         {{"never_ready", true}},
         "RuntimeError: com:///dev/ttyACM7 is not ready after 2.1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, since update overwrites keys in place and a fault of one
        // case would otherwise stay in force for the next.
        Json device = tarvel::test::table_device("RAVO10");
        device.update(c.fields);
        table.set_devices({{uri, device}});
        expect_failure(run({"measure", "--channel", QString::fromStdString(uri)}), c.text);
    }
}

QByteArray csv_of(double resistance) {
    QByteArray text = R"("c Voltage, V","c Current, A")"
                      "\n";
    // One period of a 5 V sine through a resistor in 100 points. At i = 25 the voltage is 5 V, so
    // 1000 Ohm gives a current of 0.005 A.
    for (int i = 0; i < 100; ++i) {
        const double voltage = 5.0 * std::sin(2 * M_PI * i / 100.0);
        text += QByteArray::number(voltage, 'g', 7) + ',' +
                QByteArray::number(voltage / resistance, 'g', 7) + '\n';
    }
    return text;
}

TEST_F(Cli, CurvesWithoutAFinitePointHaveNoScore) {
    // Qt and the standard library read these three words as numbers, so the text parses and the
    // refusal has to come from the comparison itself.
    for (const QByteArray& value : {QByteArray("nan"), QByteArray("inf"), QByteArray("-inf")}) {
        SCOPED_TRACE(value.toStdString());
        QByteArray text = R"("c Voltage, V","c Current, A")"
                          "\n";
        for (int i = 0; i < 10; ++i) {
            text += value + ',' + value + '\n';
        }
        // Opening for writing truncates, so each round replaces the files of the round before.
        write("bad.csv", text);
        write("good.csv", csv_of(1000.0));
        // With both curves unusable the reference, which is the first argument, is reported. The
        // second run has a usable reference, so the test curve is named instead.
        expect_failure(run({"compare", path("bad.csv"), path("bad.csv")}),
                       "ValueError: The reference curve has no finite point to compare");
        expect_failure(run({"compare", path("good.csv"), path("bad.csv")}),
                       "ValueError: The test curve has no finite point to compare");
    }
}

TEST_F(Cli, ComparesCurvesWithTheScoreAndItsPercentage) {
    write("a.csv", csv_of(1000.0));
    write("b.csv", csv_of(100.0));
    const CliRun same = run({"compare", path("a.csv"), path("a.csv")});
    ASSERT_EQ(same.status, 0) << same.err.toStdString();
    // A curve compared with itself fixes the exact output: the score, one space, the percentage
    // and a line end.
    EXPECT_EQ(same.out, "0.0 0%\n");

    // At 5 V the two resistors carry 5 mA and 50 mA, so the curves are clearly apart and the score
    // has to leave zero.
    const CliRun different = run({"compare", path("a.csv"), path("b.csv"), "--current", "25mA"});
    ASSERT_EQ(different.status, 0) << different.err.toStdString();
    const QStringList fields = different.out.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 2) << different.out.toStdString();
    const double score = fields[0].toDouble();
    EXPECT_GT(score, 0.0);
    EXPECT_LE(score, 1.0);
    // The percentage is cut, not rounded: a score of 0.567 is shown as 56%. It is derived here
    // from the printed score, so the two fields must agree with each other.
    EXPECT_EQ(fields[1], QString::number(static_cast<int>(100 * score)) + "%");

    // A measurement written by measure compares with the CSV of the same curve.
    const CliRun measured = run({"measure", "--channel", "virtual", "--format", "json"});
    write("m.json", measured.out.toUtf8());
    const CliRun json = run({"compare", path("m.json"), path("m.json")});
    EXPECT_EQ(json.out, "0.0 0%\n") << json.err.toStdString();

    // The error has to say which of the two files could not be read.
    expect_failure(run({"compare", path("a.csv"), path("missing.csv")}), "missing.csv");
    // This is well-formed JSON without the fields of a measurement, so parsing succeeds and the
    // failure comes from reading the curve. The file must still be named.
    write("broken.json", "{\"voltages\": [1, 2]}");
    expect_failure(run({"compare", path("broken.json"), path("a.csv")}), "broken.json");
}

TEST_F(Cli, CompareReadsOneCurveFromStandardInput) {
    write("a.csv", csv_of(1000.0));
    // The dash may stand in either place. The piped curve equals the one in the file, so the score
    // is zero both ways.
    for (const QStringList& files : {QStringList{"-", path("a.csv")}, {path("a.csv"), "-"}}) {
        const CliRun piped = run(QStringList{"compare"} + files, {{}, csv_of(1000.0)});
        EXPECT_EQ(piped.out, "0.0 0%\n") << piped.err.toStdString();
    }
    // One stream cannot supply two curves, so this is refused as a malformed command line with
    // status 2, not as a failed run with status 1.
    EXPECT_EQ(run({"compare", "-", "-"}, {{}, csv_of(1000.0)}).status, 2);
}

TEST_F(Cli, AResultThatCannotBeWrittenIsAFailure) {
    // The plan must exist before the loop, so that the only thing that can fail in plan info is
    // writing its result. The commands use bare names, which resolve in the working directory.
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), tarvel::core::Board());
    write("a.csv", csv_of(1000.0));
    for (const QStringList& command :
         {QStringList{"measure", "--channel", "virtual"}, QStringList{"plan", "info", "plan.uzf"},
          QStringList{"compare", "a.csv", "a.csv"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        // On Linux every write to /dev/full fails for lack of space. Buffered output may meet that
        // error only when it is flushed, so the program has to check the final write before it
        // returns success.
        const CliRun full = run(command, {"/dev/full", {}});
        EXPECT_EQ(full.status, 1);
        // The whole line is compared, so all three commands must report the failure in the same
        // words.
        EXPECT_EQ(error_line(full),
                  "tarvel-cli: error: OSError: Cannot write the results to standard output: No "
                  "space left on device");
    }
}

tarvel::core::Board sample_board() {
    using namespace tarvel::core;
    // A reference on the first pin only, with a comment beside it; the other two pins have
    // neither. The summary and conversion tests can thus tell present from absent fields.
    const Measurement reference(MeasurementSettings(100000, 475.0, 12.0, 1000),
                                IVCurve({0.0, 0.001, 0.002}, {0.0, 1.0, 2.0}), std::nullopt,
                                std::nullopt, true);
    // Width and height differ so that swapping them would show in the summary.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    return Board({Element({Pin(1.0, 2.0, std::string("VCC"), {reference}), Pin(3.0, 4.0)},
                          std::string("U1")),
                  Element({Pin(5.5, 6.5)})},
                 image);
}

// The smallest document of this form: one element, one pin and a curve of two points, which
// matches n_points. It states no internal resistance, yet the summary test expects 4750 Ohm to be
// derived from its settings.
Json q30_document() {
    const Json settings{{"flags", 2},
                        {"desc_frequency", 10000},
                        {"max_voltage", 5.0},
                        {"probe_signal_frequency", 100},
                        {"n_points", 2}};
    const Json curve{
        {"measure_settings", settings}, {"current", {0.0, 1e-3}}, {"voltage", {0.0, 5.0}}};
    return Json{
        {"elements", {{{"is_manual", false}, {"pins", {{{"x", 1}, {"y", 2}, {"ivc", curve}}}}}}}};
}

TEST_F(Cli, SummarisesASavedPlan) {
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), sample_board());
    const CliRun info = run({"plan", "info", path("plan.uzf")});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    const Json summary = Json::parse(info.out.toStdString());
    EXPECT_EQ(summary["format"], "DUZA_ARCHIVED");
    EXPECT_EQ(summary["version"], "1.1.2");
    EXPECT_EQ(summary["element_count"], 2);
    EXPECT_EQ(summary["pin_count"], 3);
    // The whole object is compared, so an extra or missing key fails as well as a changed value.
    EXPECT_EQ(summary["pins"][0],
              Json::parse(R"({"element": 0, "pin": 0, "x": 1.0, "y": 2.0, "comment": "VCC",
                  "reference_settings": {"sampling_rate": 100000, "internal_resistance": 475.0,
                  "max_voltage": 12.0, "probe_signal_frequency": 1000}})"));
    // Pins are listed in one sequence across the elements: element 0 takes indices 0 and 1, so
    // index 2 is the first pin of element 1. It has no comment and no reference, and those keys
    // are absent, not null.
    EXPECT_EQ(summary["pins"][2], Json::parse(R"({"element": 1, "pin": 0, "x": 5.5, "y": 6.5})"));
    EXPECT_EQ(summary["has_image"], true);
    EXPECT_EQ(summary["image_size"], Json::parse(R"({"width": 40, "height": 30})"));
}

TEST_F(Cli, SummarisesAQ30Document) {
    write("elements.json", QByteArray::fromStdString(q30_document().dump()));
    // The switch is accepted after the subcommand here and before it further down; both places
    // must turn the log on.
    const CliRun info = run({"plan", "info", path("elements.json"), "-v"});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    const Json summary = Json::parse(info.out.toStdString());
    EXPECT_EQ(summary["format"], "NORMAL_Q30");
    EXPECT_EQ(summary["version"], "1.1.2");
    EXPECT_EQ(summary["pin_count"], 1);
    EXPECT_EQ(summary["pins"][0]["reference_settings"]["internal_resistance"], 4750.0);
    EXPECT_EQ(summary["has_image"], false);
    // Without an image the size is left out altogether, while has_image is always there to be
    // asked.
    EXPECT_FALSE(summary.contains("image_size"));
    // The detection is logged in the program's format, apart from the result, when asked for.
    EXPECT_TRUE(info.err.contains(" - INFO - ")) << info.err.toStdString();
    EXPECT_TRUE(
        run({"--verbose", "plan", "info", path("elements.json")}).err.contains(" - INFO - "));
    const CliRun quiet = run({"plan", "info", path("elements.json")});
    // The log level must not alter standard output, or a script's result would depend on how
    // talkative the run was.
    EXPECT_EQ(quiet.out, info.out);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
}

TEST_F(Cli, ValidatesBoardFiles) {
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), sample_board());
    const CliRun valid = run({"plan", "validate", path("plan.uzf")});
    EXPECT_EQ(valid.status, 0) << valid.err.toStdString();
    // Success is told by the status alone; a valid file prints nothing.
    EXPECT_TRUE(valid.out.isEmpty());

    // Valid JSON of the wrong shape: pins is a string where a list belongs. This reaches the
    // format check, while the next file already fails as JSON.
    write("broken.json", R"({"version": "1.1.2", "elements": [{"pins": "none"}]})");
    expect_failure(run({"plan", "validate", path("broken.json")}),
                   "The input file has invalid format: ");
    write("text.json", "not json");
    expect_failure(run({"plan", "validate", path("text.json")}), "");
    expect_failure(run({"plan", "validate", path("absent.uzf")}), "absent.uzf");
}

TEST_F(Cli, ConvertsBoardFilesToArchives) {
    write("elements.json", QByteArray::fromStdString(q30_document().dump()));
    const CliRun q30 = run({"plan", "convert", path("elements.json"), path("converted")});
    ASSERT_EQ(q30.status, 0) << q30.err.toStdString();
    // A target without a suffix gets .uzf, and the name printed is that of the file really
    // written, so a script can use it directly.
    EXPECT_EQ(q30.out, path("converted.uzf") + "\n");
    // The boards are compared after loading, not the bytes of the files. The loader takes the
    // plain JSON document as well as the archive.
    EXPECT_EQ(tarvel::core::load_board_from_duza(path("converted.uzf").toStdString()),
              tarvel::core::load_board_from_duza(path("elements.json").toStdString()));

    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), sample_board());
    // A target that already ends in .uzf keeps its name, and this plan carries an image, comments
    // and a reference through the conversion.
    const CliRun again = run({"plan", "convert", path("plan.uzf"), path("copy.uzf")});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(tarvel::core::load_board_from_duza(path("copy.uzf").toStdString()),
              tarvel::core::load_board_from_duza(path("plan.uzf").toStdString()));
}

TEST_F(Cli, ListsPortsWithoutMeasurers) {
    // The table is created but given no devices, so the outcome does not depend on what is
    // connected to the machine.
    tarvel::test::DeviceTableFile table("TARVEL_RAVO10_DEVICES");
    const CliRun ports = run({"ports"});
    EXPECT_EQ(ports.status, 0) << ports.err.toStdString();
    // No device is listed, so every port that opens is refused, on standard error: standard
    // output holds the results alone.
    EXPECT_TRUE(ports.out.isEmpty()) << ports.out.toStdString();
    // The device library's own lines, too, say whose they are.
    for (const QString& line : ports.err.split('\n', Qt::SkipEmptyParts)) {
        // The number of lines depends on the machine's ports, so only the prefix of each is
        // checked; with no ports at all the loop has nothing to check.
        EXPECT_TRUE(line.startsWith("tarvel-cli: ")) << line.toStdString();
    }
}

TEST_F(Cli, EveryCommandHasHelp) {
    // The empty list stands for the program without a command. Help has to win over missing
    // required arguments, as most of these commands could not run without them.
    for (const QStringList& command :
         {QStringList{}, QStringList{"measure"}, QStringList{"compare"}, QStringList{"plan"},
          QStringList{"plan", "info"}, QStringList{"plan", "validate"},
          QStringList{"plan", "convert"}, QStringList{"ports"}, QStringList{"search"}}) {
        const CliRun help = run(command + QStringList{"-h"});
        EXPECT_EQ(help.status, 0) << command.join(' ').toStdString();
        // The usage line repeats the command path: for plan info it begins "usage: tarvel-cli plan
        // info [-h]", for the empty list "usage: tarvel-cli [-h]".
        const QString usage = "usage: " + (QStringList{"tarvel-cli"} + command).join(' ') + " [-h]";
        EXPECT_TRUE(help.out.startsWith(usage)) << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty());
    }
}

TEST_F(Cli, TellsItsVersion) {
    const CliRun cli = run({"--version"});
    EXPECT_EQ(cli.status, 0);
    // TARVEL_VERSION is a string literal joined to its neighbours at compile time, so program and
    // test must be built with the same version.
    EXPECT_EQ(cli.out, "tarvel-cli " TARVEL_VERSION "\n");
    // Required options are shown without brackets.
    EXPECT_TRUE(run({"measure", "-h"})
                    .out.startsWith("usage: tarvel-cli measure [-h] [-v] --channel PATH "));
}

TEST_F(Cli, MalformedCommandLinesExitWithStatusTwo) {
    // Each entry must be refused while the command line is read. Among them are an abbreviated
    // option (--c), a zero count, polling intervals of 0 and 51, a number beyond the range of a
    // double (1e400), 5000 open brackets, and operator modes for a network channel. The files
    // named here do not exist, so status 2 also shows that they were not opened first.
    for (const QStringList& arguments : {
             QStringList{},
             QStringList{"bogus"},
             QStringList{"--bogus"},
             QStringList{"measure"},
             QStringList{"measure", "--channel", "virtual", "--frequency", "7Hz"},
             QStringList{"measure", "--channel", "virtual", "--count", "0"},
             QStringList{"measure", "--channel", "virtual", "--count", "x"},
             QStringList{"measure", "--channel", "virtual", "--format", "xml"},
             QStringList{"measure", "--c", "virtual"},
             QStringList{"compare", "a.csv"},
             QStringList{"compare", "a.csv", "b.csv", "--voltage", "6V"},
             QStringList{"plan"},
             QStringList{"plan", "show", "x.uzf"},
             QStringList{"plan", "convert", "x.uzf"},
             QStringList{"ports", "extra"},
             QStringList{"search"},
             QStringList{"search", "--channel", "virtual", "--max-voltage", "high"},
             QStringList{"search", "--channel", "virtual", "--max-voltage", "0"},
             QStringList{"measure", "--channel", "virtual", "--settings", "{\"a\": 1}"},
             // Read as every outside JSON is: bounded nesting, numbers in range.
             QStringList{"measure", "--channel", "virtual", "--settings",
                         "{\"sampling_rate\": 1e400}"},
             QStringList{"measure", "--channel", "virtual", "--settings", QString(5000, '[')},
             QStringList{"measure", "--channel", "xmlrpc://127.0.0.1:1", "--voltage", "12V"},
             // The default value given: still a mode, refused as any other.
             QStringList{"measure", "--channel", "xmlrpc://127.0.0.1:1", "--voltage", "5V"},
             QStringList{"measure", "--channel", "xmlrpc://127.0.0.1:1", "--frequency", "100Hz"},
             QStringList{"measure", "--channel", "virtual", "--poll-ms", "0"},
             QStringList{"search", "--channel", "virtual", "--poll-ms", "51"},
             QStringList{"plan", "scan", "x.uzf", "--channel", "virtual", "--mux", "virtual", "-o",
                         "y.uzf", "--poll-ms", "fast"},
         }) {
        const CliRun result = run(arguments);
        // Status 2 sets a malformed command line apart from a run that failed, which ends with 1.
        EXPECT_EQ(result.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.startsWith("usage: tarvel-cli")) << result.err.toStdString();
        // The program's name is left out of the searched text, so the line is also counted when a
        // subcommand stands before the colon.
        EXPECT_EQ(result.err.count(": error: "), 1) << result.err.toStdString();
        // The JSON library's own exception text must not reach the user; the refusal has to be put
        // in the program's words.
        EXPECT_FALSE(result.err.contains("json.exception")) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

// Curves as the plot exports them: (voltage, current) rows after the header.
std::vector<std::pair<double, double>> csv_points(const QString& csv) {
    // The rows keep the order of the file, which the area calculation in the search test relies
    // on.
    std::vector<std::pair<double, double>> points;
    for (const QString& row : data_rows(csv)) {
        const QStringList cells = row.split(',');
        points.emplace_back(cells.at(0).toDouble(), cells.at(1).toDouble());
    }
    return points;
}

TEST_F(Cli, ANetworkCurveWithoutFiniteValuesIsADeviceError) {
    tarvel::test::OrlaSimulator broken(0, {"--overflowing"});
    const QString channel = QString::fromStdString(broken.url());
    // The two formats write numbers in different ways, so both are run. Nothing may reach standard
    // output, which means the values are checked before the first curve is printed.
    for (const QString& format : {QStringLiteral("csv"), QStringLiteral("json")}) {
        expect_failure(
            run({"measure", "--channel", channel, "--format", format}),
            channel + ": curve #1 holds a value that is not a finite number: a device error");
    }
}

TEST_F(Cli, ANetworkMeasurementOpensTheDeviceOnceAndPrintsWhatItTook) {
    tarvel::test::OrlaSimulator simulator(0, {"--request-log", path("requests.log")});
    const QString channel = QString::fromStdString(simulator.url());
    // Counts the logged requests of one method since the previous call. Emptying the log after
    // reading gives each count a fresh start, so a count must be taken after every run that is to
    // be told apart.
    const auto requests = [&](const char* method) {
        QFile log(path("requests.log"));
        // Opened for reading and writing because the same handle empties the file afterwards.
        EXPECT_TRUE(log.open(QIODevice::ReadWrite));
        const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        EXPECT_TRUE(log.resize(0));  // the simulator appends to it
        return lines.filter(method).size();
    };
    // A precharge the device is not given: the settings printed are those it reports.
    const QString settings =
        R"({"sampling_rate":100000,"internal_resistance":200.0,"max_voltage":2.0,)"
        R"("probe_signal_frequency":1000,"precharge_delay":3.0})";
    const CliRun json =
        run({"measure", "--channel", channel, "--settings", settings, "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const Json printed = Json::parse(json.out.toStdString())["measurement_settings"];
    // Printing the requested settings instead of those read back from the device would leave this
    // key in.
    EXPECT_FALSE(printed.contains("precharge_delay")) << printed.dump();
    // A setting that the device did take is still printed, so the missing key above is not the
    // result of empty settings.
    EXPECT_EQ(printed["internal_resistance"], 200.0);
    // One opening (the host check) sets the defaults, the command sets the given settings.
    EXPECT_EQ(requests("orla.set_settings"), 2);
    // Each request may take a second and more on a real network; the device was opened three
    // times for one curve. Measuring with its own settings sets none.
    const CliRun own = run({"measure", "--channel", channel});
    ASSERT_EQ(own.status, 0) << own.err.toStdString();
    // The log was emptied by the count above, so this is the second run alone: the opening sets
    // the defaults and nothing follows.
    EXPECT_EQ(requests("orla.set_settings"), 1);
}

TEST_F(Cli, MeasuresThroughTheNetworkMeasurer) {
    // The simulator must outlive the runs that use its address, and it is stopped on purpose
    // further down.
    tarvel::test::OrlaSimulator simulator;
    const QString channel = QString::fromStdString(simulator.url());
    const CliRun csv = run({"measure", "--channel", channel});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    EXPECT_TRUE(csv.out.startsWith(HEADER_1 + "\n"));
    // One period of the simulated 0.1 uF capacitor at 100 Hz, sampled at 12254 Hz.
    EXPECT_EQ(csv_points(csv.out).size(), 122u);

    const QString settings =
        R"({"sampling_rate":100000,"internal_resistance":200.0,"max_voltage":2.0,)"
        R"("probe_signal_frequency":1000})";
    const CliRun json = run({"measure", "--channel", channel, "--settings", settings, "--format",
                             "json", "--count", "2"});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const Json measurements = Json::parse(json.out.toStdString());
    ASSERT_EQ(measurements.size(), 2u);
    // The settings are compared as a whole object with what was sent, so the device must have
    // taken every field unchanged.
    EXPECT_EQ(measurements[0]["measurement_settings"], Json::parse(settings.toStdString()));

    // Not allowed together on this measurer: the table's message, nothing measured.
    expect_failure(run({"measure", "--channel", channel, "--settings",
                        R"({"sampling_rate":10000,"internal_resistance":4750.0,)"
                        R"("max_voltage":5.0,"probe_signal_frequency":100})"}),
                   "Invalid value of internal resistance 4750 Ohm");
    // A curve that the measurer could not read (1 point in a period) and replaced by its
    // default curve is no measurement.
    expect_failure(run({"measure", "--channel", channel, "--settings",
                        R"({"sampling_rate":1000,"internal_resistance":1000.0,)"
                        R"("max_voltage":5.0,"probe_signal_frequency":1000})"}),
                   channel +
                       ": curve #1 was not read, the measurer logged: Curve was not "
                       "received. Something went wrong: Getting IV-curve failed");
    // From here on the address is still well formed but nobody answers, so the failure comes from
    // the first request.
    simulator.kill();
    // The error line says why, on which device.
    for (const char* command : {"measure", "search"}) {
        // The expected text ends with the line end, so nothing may follow the reason on the error
        // line. Both commands must report the lost device alike.
        expect_failure(run({command, "--channel", channel}),
                       "tarvel-cli: error: RuntimeError: SetSettings failed on ORLA device " +
                           channel + ": -6 (device not reachable)\n");
    }
    // The port stands after a path here, so the address itself is refused and no connection is
    // needed to find out.
    expect_failure(run({"measure", "--channel", "xmlrpc://127.0.0.1/x:1"}),
                   "Wrong address for ORLA measurer");
}

TEST_F(Cli, ADeviceLostWhileMeasuringKeepsTheCurvesMeasuredBefore) {
    tarvel::test::OrlaSimulator simulator;
    const QString channel = QString::fromStdString(simulator.url());
    // The process is driven directly, because the simulator has to be killed between two curves
    // while the command is still running.
    QProcess cli;
    cli.setWorkingDirectory(work_.path());
    cli.start(tarvel::test::build_root() + "/tarvel-cli",
              {"measure", "--channel", channel, "--count", "50"});
    // Waiting for new data applies to the selected channel. The progress lines come on standard
    // error, so without this the loop would wait on standard output.
    cli.setReadChannel(QProcess::StandardError);
    QString err;
    // Text arrives in pieces of any size, so it is gathered until the whole progress line is
    // there. From that line on, at least two curves are complete.
    while (!err.contains("tarvel-cli: curve 2 of 50 measured")) {
        ASSERT_TRUE(cli.waitForReadyRead(30000)) << err.toStdString();
        err += QString::fromUtf8(cli.readAllStandardError());
    }
    simulator.kill();
    ASSERT_TRUE(cli.waitForFinished(30000));
    // Adds what was written after the kill, the error line among it, to the text already taken out
    // of the buffer.
    err += QString::fromUtf8(cli.readAllStandardError());
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());

    EXPECT_EQ(cli.exitCode(), 1);
    const QString header = out.section('\n', 0, 0);
    // Each curve contributes one voltage title to the header, so counting the titles gives the
    // number of curves printed.
    const int measured = header.count("Voltage, V");
    // The exact number depends on how far the command got before the kill. It is bounded by the
    // two curves awaited and the 50 asked for, and the error line must state the same number.
    EXPECT_GE(measured, 2) << header.toStdString();
    EXPECT_LT(measured, 50);
    // The rows must be complete although the run was cut short: the same 122 points as in an
    // undisturbed measurement.
    EXPECT_EQ(data_rows(out).size(), 122);
    EXPECT_EQ(err.count("tarvel-cli: error: "), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("tarvel-cli: error: measuring stopped after %1 of 50 "
                                            "curves (those are printed): ")
                                 .arg(measured)))
        << err.toStdString();
    EXPECT_TRUE(err.contains(channel)) << err.toStdString();
}

TEST_F(Cli, SearchProposesAnOpenLoopForTheSimulatedCapacitor) {
    tarvel::test::OrlaSimulator simulator;
    const QString channel = QString::fromStdString(simulator.url());
    const CliRun search = run({"search", "--channel", channel});
    ASSERT_EQ(search.status, 0) << search.err.toStdString();
    EXPECT_TRUE(search.err.contains("tarvel-cli: searching the settings on " + channel));
    const QStringList lines = search.out.split('\n');
    // Two lines of output and the empty item after the last line end: the proposed settings as
    // JSON, then three words for the modes.
    ASSERT_EQ(lines.size(), 3) << search.out.toStdString();
    const Json proposed = Json::parse(lines[0].toStdString());
    EXPECT_EQ(lines[1].split(' ').size(), 3);

    // The first line is passed on unchanged, which shows that search prints its settings in the
    // form measure accepts.
    const CliRun curve = run({"measure", "--channel", channel, "--settings", lines[0]});
    ASSERT_EQ(curve.status, 0) << curve.err.toStdString();
    const auto points = csv_points(curve.out);
    double area = 0;
    double v_max = 0;
    double i_max = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        // Sums voltage step times current around the closed curve; the remainder operation joins
        // the last point to the first. The sign depends on the direction of travel, so only the
        // magnitude is used below.
        area += (points[(k + 1) % points.size()].first - points[k].first) * points[k].second;
        v_max = std::max(v_max, std::fabs(points[k].first));
        i_max = std::max(i_max, std::fabs(points[k].second));
    }
    // An open ellipse fills pi/4 of its rectangle; a line nothing.
    EXPECT_GT(std::fabs(area) / (4 * v_max * i_max), 0.3) << proposed.dump();
}

TEST_F(Cli, SearchesTheVirtualChannelWithTheOperatorsModes) {
    const CliRun search = run({"search", "--channel", "virtual", "--max-voltage", "4V"});
    ASSERT_EQ(search.status, 0) << search.err.toStdString();
    const QStringList lines = search.out.split('\n');
    ASSERT_EQ(lines.size(), 3) << search.out.toStdString();
    const Json proposed = Json::parse(lines[0].toStdString());
    // The proposal must stay within the limit given as 4V; the unit is optional, as the next
    // search shows.
    EXPECT_LE(proposed["max_voltage"].get<double>(), 4);
    for (const QString& mode : lines[1].split(' ')) {
        // On the virtual channel each of the three proposed settings has to match a mode the
        // operator can choose, so no place may hold a dash.
        EXPECT_NE(mode, "-") << lines[1].toStdString();
    }

    // Below every voltage option (1.2 V is the lowest): the measurer's own settings, said so.
    const CliRun none = run({"search", "--channel", "virtual", "--max-voltage", "1"});
    ASSERT_EQ(none.status, 0) << none.err.toStdString();
    // The 5 V shown lie above the limit of 1 V, because they are the settings already in force and
    // not a proposal. The message must say so, and the run still counts as a success.
    EXPECT_EQ(Json::parse(none.out.section('\n', 0, 0).toStdString())["max_voltage"], 5.0);
    EXPECT_TRUE(
        none.err.contains("tarvel-cli: no voltage option is within the limit of 1 V: the "
                          "current settings of virtual are shown, nothing was measured"))
        << none.err.toStdString();
    EXPECT_FALSE(none.err.contains("measurements")) << none.err.toStdString();

    // The document parses, but its option lists are empty or missing, so it is refused by
    // validation before a search begins.
    write("options.json", R"({"options": {"frequency": [], "voltage": []}})");
    expect_failure(run({"search", "--channel", "virtual", "--options", path("options.json")}),
                   "Validation error: ");
}

}  // namespace

// Multiplexer scans: a RAVO10 on line A of a tvmux multiplexer, whose channels hold resistors
// of distinct values.
class CliScan : public Cli {
  protected:
    // The two addresses tie the tables together: the multiplexer's entry names METER as the device
    // on its line A.
    static constexpr const char* MUX = "com:///dev/ttyMUX1";
    static constexpr const char* METER = "com:///dev/ttyMETER1";

    // The base class goes first, as it puts the compatibility file in place. Every test then
    // starts from the same fault-free pair of devices: two modules in the chain, four resistors,
    // and a meter that answers at once.
    void SetUp() override {
        Cli::SetUp();
        Json channels = Json::object();
        for (const auto& [channel, ohms] : RESISTORS) {
            // The key has the form module:channel, so "1:64" is channel 64 of module 1.
            channels[channel] = {{"type", "resistor"}, {"value", ohms}};
        }
        muxes.set_devices({{MUX,
                            {{"product_name", "tvmux"},
                             {"serial_number", 31},
                             {"chain", {1, 2}},
                             {"line_a", METER},
                             {"channels", channels}}}});
        Json meter = tarvel::test::table_device("RAVO10");
        meter["instant"] = true;
        meters.set_devices({{METER, meter}});
    }

    static tarvel::core::Pin wired_pin(int module, int channel) {
        // The arguments change places: this helper takes the module first, while MultiplexerOutput
        // takes the channel first.
        return tarvel::core::Pin(1.0, 2.0, std::nullopt, {},
                                 tarvel::core::MultiplexerOutput(channel, module));
    }

    // Elements R (three pins) and C (one pin), each pin on a resistor of its own.
    static tarvel::core::Board wired_board() {
        using tarvel::core::Element;
        // The pins follow the order of RESISTORS, so the pin at index i of the whole board must
        // show resistor i. Tests that compare by index depend on it.
        return tarvel::core::Board(
            {Element({wired_pin(1, 1), wired_pin(1, 2), wired_pin(1, 64)}, std::string("R")),
             Element({wired_pin(2, 5)}, std::string("C"))});
    }

    // The start of the error line of a scan whose multiplexer fails at switching to `pin`.
    static QString switching_failure(int pin) {
        // The pin number is used both for the board and within the element, which holds only for
        // the three pins of element R. The failing call is one higher than the pin, since reading
        // the chain is call 1: pin 2 fails at call 3.
        return QStringLiteral(
                   "tarvel-cli: error: RuntimeError: pin %1 (R, pin %1): "
                   "XcallDeviceUndefinedError: tvmux_set_channel_for_line_a on %2 returned -1 "
                   "(device undefined); the library says: tvmux_set_channel_for_line_a: call %3 "
                   "on %2 fails (simulated fault); ")
            .arg(pin)
            .arg(MUX)
            .arg(pin + 1);
    }

    // The resistance a stored curve shows: the largest voltage over the largest current.
    static double resistance(const tarvel::core::Measurement& measurement) {
        // Taking the largest magnitudes makes the result independent of sign and phase. It fits
        // the resistors used here, where both peaks fall on the same point.
        double voltage = 0.0;
        double current = 0.0;
        for (std::size_t i = 0; i < measurement.ivc.voltages.size(); ++i) {
            voltage = std::max(voltage, std::abs(measurement.ivc.voltages[i]));
            current = std::max(current, std::abs(measurement.ivc.currents[i]));
        }
        return voltage / current;
    }

    // The values lie at least a factor of four apart, so a curve stored on the wrong pin falls far
    // outside the 5% tolerance.
    const std::vector<std::pair<std::string, double>> RESISTORS = {
        {"1:1", 100.0}, {"1:2", 470.0}, {"1:64", 2200.0}, {"2:5", 10000.0}};
    tarvel::test::DeviceTableFile muxes{"TARVEL_TVMUX_DEVICES"};
    tarvel::test::DeviceTableFile meters{"TARVEL_RAVO10_DEVICES"};
};

TEST_F(CliScan, ShowsAndSwitchesAMultiplexer) {
    const CliRun info = run({"mux", "info", MUX});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    const Json shown = Json::parse(info.out.toStdString());
    // The codes 1 and 2 in the table's chain come back as the names of the module types, in chain
    // order.
    EXPECT_EQ(shown["chain"], Json::parse(R"(["MODULE_TYPE_A", "MODULE_TYPE_AB"])"));
    EXPECT_EQ(shown["identity"]["serial_number"], 31);
    EXPECT_EQ(shown["identity"]["product_name"], "tvmux");
    // Nothing has been switched yet, and that is shown as an explicit null rather than a missing
    // key.
    EXPECT_EQ(shown["connected_channel"], nullptr);

    // The command takes the module first and then the channel, so this is channel 64 of module 2,
    // the last one of the chain.
    const CliRun switched = run({"mux", "switch", MUX, "2", "64"});
    ASSERT_EQ(switched.status, 0) << switched.err.toStdString();
    EXPECT_EQ(Json::parse(switched.out.toStdString()),
              Json::parse(R"({"channel_number": 64, "module_number": 2})"));
    // The chain has two modules, so module 3 is refused, and the message states the allowed range
    // along with the numbers given.
    expect_failure(run({"mux", "switch", MUX, "3", "1"}),
                   "Invalid module or channel number: module 3, channel 1; the multiplexer "
                   "com:///dev/ttyMUX1 has 2 modules of channels 1 to 64");
    expect_failure(run({"mux", "switch", MUX, "1", "65"}), "Invalid module or channel number");
    // A negative number is a value, not an unknown option.
    expect_failure(run({"mux", "switch", MUX, "-1", "3"}), "Invalid module or channel number");
    expect_failure(run({"mux", "info", "com:///dev/ttyNONE"}),
                   "No multiplexer answers on com:///dev/ttyNONE");
    expect_failure(run({"mux", "info", "/dev/ttyNONE"}), "No multiplexer for the URL");
    // A word in place of a number is a malformed command line with status 2; a number out of
    // range, as above, is a failed run with status 1.
    EXPECT_EQ(run({"mux", "switch", MUX, "one", "1"}).status, 2);

    // The error itself says why, not only the library's log line above it.
    muxes.update_device(MUX, {{"chain", std::vector<int>(17, 1)}});
    const CliRun long_chain = run({"mux", "info", MUX});
    expect_failure(long_chain, "No multiplexer answers on com:///dev/ttyMUX1");
    EXPECT_TRUE(error_line(long_chain).contains("chain of 17 modules is longer than 16"))
        << long_chain.err.toStdString();
    EXPECT_EQ(run({"mux", "info", "virtual"}).status, 0);
    for (const QStringList& command : {QStringList{"mux"}, QStringList{"mux", "info"},
                                       QStringList{"mux", "switch"}, QStringList{"plan", "scan"}}) {
        EXPECT_EQ(run(command + QStringList{"-h"}).status, 0) << command.join(' ').toStdString();
    }
}

TEST_F(CliScan, GivesEveryPinTheCurveOfItsOwnComponent) {
    tarvel::core::Board plan = wired_board();
    // A good board's curve learnt on the last pin, which every scan keeps.
    const tarvel::core::Measurement learnt(
        tarvel::appcore::settings_from_modes(tarvel::appcore::Frequency::FREQUENCY_100HZ,
                                             tarvel::appcore::Voltage::VOLTAGE_5V,
                                             tarvel::appcore::Current::CURRENT_2_5MA),
        tarvel::core::IVCurve({0.0, 1e-3, 0.0}, {0.0, 1.0, 0.0}));
    // The sample goes on the last pin, the one whose curves are also examined after the test scan.
    plan.elements[1].pins[0].learnt_samples = {learnt};
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), plan);
    // Checks a written plan: all pins in board order, each with a reference near its own resistor.
    // The ASSERTs leave only the lambda, so the scans after it still run.
    const auto expect_own_components = [&](const QString& file) {
        const tarvel::core::Board scanned = tarvel::core::load_board_from_duza(file.toStdString());
        std::vector<const tarvel::core::Pin*> pins;
        for (const auto& element : scanned.elements) {
            for (const auto& pin : element.pins) {
                pins.push_back(&pin);
            }
        }
        ASSERT_EQ(pins.size(), RESISTORS.size());
        for (std::size_t i = 0; i < pins.size(); ++i) {
            const auto reference = pins[i]->get_reference_measurement();
            ASSERT_TRUE(reference) << "pin " << i + 1;
            // The tolerance is relative: 23.5 Ohm for the 470 Ohm resistor, 500 Ohm for the one of
            // 10000.
            EXPECT_NEAR(resistance(*reference), RESISTORS[i].second, RESISTORS[i].second * 0.05)
                << "pin " << i + 1 << " on " << RESISTORS[i].first;
            // Without --test a scan fills the references only, so a main measurement here would
            // mean the curve went to the wrong place.
            EXPECT_FALSE(pins[i]->get_main_measurement());
        }
    };
    const CliRun scan = run({"plan", "scan", path("plan.uzf"), "--channel", METER, "--mux", MUX,
                             "-o", path("out.uzf")});
    ASSERT_EQ(scan.status, 0) << scan.err.toStdString();
    EXPECT_EQ(scan.out, path("out.uzf") + "\n");
    // Progress gives the position in the scan, then the pin's number on the board, then its place
    // within the element. For the last pin these are 4, 4 and 1.
    EXPECT_TRUE(scan.err.contains("pin 1 of 4: pin 1 (R, pin 1)")) << scan.err.toStdString();
    EXPECT_TRUE(scan.err.contains("pin 4 of 4: pin 4 (C, pin 1)")) << scan.err.toStdString();
    expect_own_components(path("out.uzf"));

    // Device-paced, the meter taking its own two periods: the same curves.
    meters.update_device(METER, {{"instant", false}});
    const CliRun paced = run({"plan", "scan", path("plan.uzf"), "--channel", METER, "--mux", MUX,
                              "--frequency", "1kHz", "--poll-ms", "2", "-o", path("paced.uzf")});
    ASSERT_EQ(paced.status, 0) << paced.err.toStdString();
    expect_own_components(path("paced.uzf"));

    // A test scan keeps the references and measures with their settings.
    const CliRun test = run({"plan", "scan", path("out.uzf"), "--channel", METER, "--mux", MUX,
                             "--test", "--voltage", "12V", "-o", path("tested.uzf")});
    ASSERT_EQ(test.status, 0) << test.err.toStdString();
    const tarvel::core::Board tested =
        tarvel::core::load_board_from_duza(path("tested.uzf").toStdString());
    const auto& last = tested.elements[1].pins[0];
    ASSERT_TRUE(last.get_main_measurement());
    EXPECT_EQ(last.get_main_measurement()->settings, last.get_reference_measurement()->settings);
    EXPECT_NEAR(resistance(*last.get_main_measurement()), 10000.0, 500.0);
    // The learnt curve has now passed through two scans and must be the same and still the only
    // one.
    EXPECT_EQ(last.learnt_samples, std::vector<tarvel::core::Measurement>{learnt});
}

TEST_F(CliScan, NamesAndSkipsPinsWithoutAUsableOutput) {
    tarvel::core::Board board = wired_board();
    // Two different reasons to skip: pin 2 has no output at all, and pin 4 points to channel 1 of
    // module 3, beyond the two modules of the chain.
    board.elements[0].pins[1].multiplexer_output.reset();
    board.elements[1].pins[0].multiplexer_output = tarvel::core::MultiplexerOutput(1, 3);
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), board);
    const CliRun scan = run({"plan", "scan", path("plan.uzf"), "--channel", METER, "--mux", MUX,
                             "--test", "-o", path("out.uzf")});
    // Skipped pins make the run a failure, yet the message names the file, because the pins that
    // could be measured are still saved.
    expect_failure(scan,
                   "2 of 4 pins were not measured; the 2 pins measured are in " + path("out.uzf"));
    EXPECT_TRUE(err_lines(scan).contains(
        "tarvel-cli: warning: pin 2 (R, pin 2) skipped: it has no multiplexer output"))
        << scan.err.toStdString();
    EXPECT_TRUE(
        err_lines(scan).contains("tarvel-cli: warning: pin 4 (C, pin 1) skipped: the "
                                 "multiplexer has no module 3 channel 1"))
        << scan.err.toStdString();
    const tarvel::core::Board scanned =
        tarvel::core::load_board_from_duza(path("out.uzf").toStdString());
    EXPECT_TRUE(scanned.elements[0].pins[0].get_main_measurement());
    EXPECT_FALSE(scanned.elements[0].pins[1].get_main_measurement());
    EXPECT_TRUE(scanned.elements[0].pins[2].get_main_measurement());
    EXPECT_FALSE(scanned.elements[1].pins[0].get_main_measurement());

    // Pin 2 is wired again, now to channel 2 of module 1, which leaves pin 4 as the only one
    // skipped. This also checks the singular wording.
    board.elements[0].pins[1].multiplexer_output = tarvel::core::MultiplexerOutput(2, 1);
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), board);
    expect_failure(run({"plan", "scan", path("plan.uzf"), "--channel", METER, "--mux", MUX, "-o",
                        path("out.uzf")}),
                   "1 of 4 pins was not measured; the 3 pins measured are in " + path("out.uzf"));
}

TEST_F(CliScan, APinWithoutAFiniteCurveIsSkippedAndTheRestWritten) {
    // A negative resistance as large as the internal one: the stand-in divides by zero.
    muxes.update_device(MUX, {{"channels", {{"1:2", {{"type", "resistor"}, {"value", -4750}}}}}});
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), wired_board());
    const CliRun scan = run({"plan", "scan", path("plan.uzf"), "--channel", METER, "--mux", MUX,
                             "-o", path("out.uzf")});
    // The meter itself keeps working, so the scan goes on past the bad pin; a lost multiplexer, in
    // contrast, ends it.
    expect_failure(scan,
                   "1 of 4 pins was not measured; the 3 pins measured are in " + path("out.uzf"));
    EXPECT_TRUE(err_lines(scan).contains(
        "tarvel-cli: warning: pin 2 (R, pin 2) skipped: the device gave a curve with a value "
        "that is not a finite number (a device error)"))
        << scan.err.toStdString();
    const tarvel::core::Board scanned =
        tarvel::core::load_board_from_duza(path("out.uzf").toStdString());
    EXPECT_TRUE(scanned.elements[0].pins[0].get_reference_measurement());
    // The skipped pin stays without a reference instead of keeping a curve with unusable values.
    EXPECT_FALSE(scanned.elements[0].pins[1].get_reference_measurement());
    EXPECT_TRUE(scanned.elements[0].pins[2].get_reference_measurement());
    EXPECT_TRUE(scanned.elements[1].pins[0].get_reference_measurement());
}

TEST_F(CliScan, AMultiplexerLostMidScanKeepsThePinsMeasuredBefore) {
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), wired_board());
    struct Case {
        int failing_pin;  // from 1
        const char* kept;
    };
    // Two positions are needed to check both wordings of the message, one pin and several.
    for (const Case& c : {Case{2, "the 1 pin measured before it is in "},
                          Case{3, "the 2 pins measured before it are in "}}) {
        SCOPED_TRACE(c.failing_pin);
        // Opening reads the chain (call 1); each pin is one switching.
        muxes.update_device(MUX, {{"fail_from_call", c.failing_pin + 1}, {"fail_code", -1}});
        const QString output = path(QStringLiteral("out%1.uzf").arg(c.failing_pin));
        const CliRun scan =
            run({"plan", "scan", path("plan.uzf"), "--channel", METER, "--mux", MUX, "-o", output});
        expect_failure(scan, QString());
        // The line is compared whole: the fault with the pin it happened on, then how many pins
        // were kept and in which file.
        EXPECT_EQ(error_line(scan), switching_failure(c.failing_pin) + c.kept + output);
        const tarvel::core::Board scanned =
            tarvel::core::load_board_from_duza(output.toStdString());
        const auto& pins = scanned.elements[0].pins;
        for (int pin = 0; pin < 3; ++pin) {
            // The index counts from 0 and failing_pin from 1. With a failure at pin 3, indices 0
            // and 1 have a curve and index 2 has none.
            EXPECT_EQ(pins[pin].get_reference_measurement().has_value(), pin + 1 < c.failing_pin)
                << "pin " << pin + 1;
        }
        EXPECT_FALSE(scanned.elements[1].pins[0].get_reference_measurement());
    }

    EXPECT_EQ(
        run({"plan", "scan", path("plan.uzf"), "--channel", METER, "-o", path("o.uzf")}).status, 2)
        << "--mux is required";
    // Reference and test scans exclude each other, so giving both is refused while the command
    // line is read.
    EXPECT_EQ(run({"plan", "scan", path("plan.uzf"), "--channel", METER, "--mux", MUX,
                   "--reference", "--test", "-o", path("o.uzf")})
                  .status,
              2);
    // Flags take no value: the plan may follow them.
    muxes.update_device(MUX, {{"fail_from_call", 0}});
    const CliRun flags_first =
        run({"plan", "scan", "--force-modes", "--reference", path("plan.uzf"), "--channel", METER,
             "--mux", MUX, "-o", path("o.uzf")});
    EXPECT_EQ(flags_first.status, 0) << flags_first.err.toStdString();
}

// Each measurement of the meter takes most of a second, so that a test can act while a pin is
// being measured.
class CliSlowScan : public CliScan {
  protected:
    void SetUp() override {
        CliScan::SetUp();
        // The delay is long enough for a test to react to a progress line while that pin is still
        // being measured. It comes after the base SetUp, which creates the entry it changes.
        meters.update_device(METER, {{"instant", false}, {"ready_delay", 0.8}});
        tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), wired_board());
    }

    // Only the output differs between the scans of these tests, so the rest of the command is kept
    // in one place.
    QStringList scan_to(const QString& output) const {
        return {"plan", "scan", path("plan.uzf"), "--channel", METER, "--mux", MUX, "-o", output};
    }
};

TEST_F(CliSlowScan, FindsAnUnusableOutputBeforeMeasuring) {
    ASSERT_TRUE(QDir(work_.path()).mkdir("taken.uzf"));
    // Three outputs that cannot be written for different reasons: the directory is missing, the
    // directory exists but takes no new entries, and the target itself is a directory.
    const std::pair<QString, QString> cases[] = {
        {"/nonexistent/dir/o.uzf", "FileNotFoundError: No such directory: '/nonexistent/dir'"},
        {"/proc/o.uzf", "OSError: Cannot create a temporary directory in '/proc'"},
        {path("taken.uzf"), "OSError: Is a directory: '" + path("taken.uzf") + "'"},
    };
    for (const auto& [output, error] : cases) {
        const CliRun scan = run(scan_to(output));
        expect_failure(scan, error);
        // The refusal has to come before the first pin, so that nobody waits for a long scan whose
        // result cannot be kept.
        EXPECT_FALSE(scan.err.contains("pin 1 of 4")) << "nothing is measured";
    }
}

TEST_F(CliSlowScan, AFaultIsReportedAlsoWhenThePlanCannotBeWritten) {
    // Call 4 is the switching to pin 3, so two pins are measured by the time the fault occurs.
    muxes.update_device(MUX, {{"fail_from_call", 4}, {"fail_code", -1}});
    ASSERT_TRUE(QDir(work_.path()).mkdir("out"));
    // The directory must exist at the start to get past the early output check. It is removed
    // while pin 2 is measured, so that writing after the fault at pin 3 fails too.
    const CliRun scan = run_acting(scan_to(path("out/o.uzf")), "pin 2 of 4",
                                   [&](qint64) { QDir(path("out")).removeRecursively(); });
    expect_failure(scan, QString());
    // Both troubles share one error line, the device fault first. A failed write must not hide why
    // the scan stopped.
    EXPECT_EQ(error_line(scan), switching_failure(3) +
                                    "the 2 pins measured before it could not be written: "
                                    "FileNotFoundError: No such directory: '" +
                                    path("out") + "'");
}

TEST_F(CliSlowScan, ASignalStopsTheScanAfterThePinBeingMeasured) {
    struct Case {
        int signal;
        const char* awaited;
        int status;
        const char* stopped;
        int measured;
    };
    // The statuses follow the shell's convention of 128 plus the signal number: SIGINT is 2 and
    // gives 130, SIGTERM is 15 and gives 143. A signal during pin 1 lets that pin finish, so one
    // pin is kept and the scan stops before pin 2.
    const Case cases[] = {
        {SIGINT, "pin 1 of 4", 130,
         "stopped by SIGINT before pin 2 of 4; the 1 pin measured is in ", 1},
        {SIGTERM, "pin 2 of 4", 143,
         "stopped by SIGTERM before pin 3 of 4; the 2 pins measured are in ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        // The signal number in the name gives each case its own file, so the second cannot pass on
        // the plan written by the first.
        const QString output = path(QStringLiteral("stopped%1.uzf").arg(c.signal));
        const CliRun scan = run_acting(scan_to(output), c.awaited, [&](qint64 pid) {
            ::kill(static_cast<pid_t>(pid), c.signal);
        });
        expect_failure(scan, "tarvel-cli: error: " + QString(c.stopped) + output + "\n", c.status);
        const tarvel::core::Board scanned =
            tarvel::core::load_board_from_duza(output.toStdString());
        const auto& pins = scanned.elements[0].pins;
        for (int pin = 0; pin < 3; ++pin) {
            // Index 0 alone has a curve after SIGINT, indices 0 and 1 after SIGTERM. This shows
            // that the pin in progress was completed and saved.
            EXPECT_EQ(pins[pin].get_reference_measurement().has_value(), pin < c.measured)
                << "pin " << pin + 1;
        }
    }
}

TEST_F(CliScan, ATestScanIsRecordedAgainstThePlansReferenceCurves) {
    // The user's data directory, where results go by default, is the test's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), wired_board());
    // A first scan gives every pin its reference. The test scans below start from this output, as
    // the wired plan alone has nothing to compare with.
    ASSERT_EQ(run({"plan", "scan", path("plan.uzf"), "--channel", METER, "--mux", MUX, "-o",
                   path("out.uzf")})
                  .status,
              0);
    // The second resistor is now ten times its value.
    Json channels = Json::object();
    for (const auto& [channel, ohms] : RESISTORS) {
        // Channel 1:2 goes from 470 to 4700 Ohm while the others keep their values, so exactly one
        // pin should fail.
        channels[channel] = {{"type", "resistor"}, {"value", channel == "1:2" ? ohms * 10 : ohms}};
    }
    // A scan that cannot reach every pin writes what it measured but records nothing.
    muxes.update_device(MUX, {{"channels", channels}, {"chain", {1}}});
    const CliRun short_scan = run({"plan", "scan", path("out.uzf"), "--channel", METER, "--mux",
                                   MUX, "--test", "--record", "-o", path("tested.uzf")});
    EXPECT_EQ(short_scan.status, 1);
    EXPECT_FALSE(short_scan.err.contains("recorded as board test")) << short_scan.err.toStdString();

    // Only the chain is restored; the changed resistor stays in the table for the scan that is to
    // be recorded.
    muxes.update_device(MUX, {{"chain", {1, 2}}});
    const CliRun recorded =
        run({"plan", "scan", path("out.uzf"), "--channel", METER, "--mux", MUX, "--test",
             "--record", "--board", "B-17", "-o", path("tested.uzf")});
    ASSERT_EQ(recorded.status, 0) << recorded.err.toStdString();
    // The number 1 also shows that the incomplete scan before it took no entry.
    EXPECT_TRUE(recorded.err.contains("recorded as board test 1")) << recorded.err.toStdString();
    const CliRun listed = run({"results", "list", "--format", "json"});
    const Json boards = Json::parse(listed.out.toStdString());
    ASSERT_EQ(boards.size(), 1u) << listed.out.toStdString();
    // The plan is recorded by its file name without the directory, although the full path was
    // given.
    EXPECT_EQ(boards[0]["plan"], "out.uzf");
    EXPECT_EQ(boards[0]["board"], "B-17");
    EXPECT_EQ(boards[0]["verdict"], "failed");
    // One failed pin out of four is enough for the verdict of the whole board.
    EXPECT_EQ(boards[0]["failed_pins"], 1);
    EXPECT_EQ(boards[0]["pins"], 4);
    // The variable belongs to the whole test process, so it is taken back for the tests that run
    // after this one.
    qunsetenv("XDG_DATA_HOME");
}
