// Runs the built tarvel-cli as a script would: exit statuses, results on standard output,
// failures as one line on standard error.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "app/product/modes.h"
#include "core/elements/board.h"
#include "core/elements/measurement.h"
#include "core/filemanager/duza.h"
#include "tests/platform/device_table_file.h"
#include "tests/support/test_support.h"

namespace {

using tarvel::core::Json;

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

class Cli : public ::testing::Test {
  protected:
    // Runs in the test's own working directory, which holds the compatibility file.
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(tarvel::test::build_root() + "/cur.ini", path("cur.ini")));
    }

    CliRun run(const QStringList& arguments) const {
        QProcess process;
        process.setWorkingDirectory(work_.path());
        process.start(tarvel::test::build_root() + "/tarvel-cli", arguments);
        CliRun result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "tarvel-cli did not end: " << arguments.join(' ').toStdString();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QString path(const QString& name) const { return work_.filePath(name); }

    void write(const QString& name, const QByteArray& content) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A failed run: status 1, nothing on standard output, one error line among the logs.
    static void expect_failure(const CliRun& result, const QString& text) {
        EXPECT_EQ(result.status, 1) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_EQ(result.err.count("tarvel-cli: error: "), 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(text)) << result.err.toStdString();
    }

    QTemporaryDir work_;
};

QStringList data_rows(const QString& csv) {
    QStringList lines = csv.split('\n');
    EXPECT_EQ(lines.takeLast(), "");  // the text ends with a line end
    lines.removeFirst();
    return lines;
}

const QString HEADER_1 = R"("curve #1 Voltage, V","curve #1 Current, A")";

TEST_F(Cli, MeasuresAVirtualChannelAsCsv) {
    const CliRun one = run({"measure", "--channel", "virtual"});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_TRUE(one.out.startsWith(HEADER_1 + "\n"));
    const QStringList rows = data_rows(one.out);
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

    const CliRun two = run({"measure", "--channel", "virtual", "--count", "2", "--format", "CSV"});
    ASSERT_EQ(two.status, 0) << two.err.toStdString();
    EXPECT_TRUE(two.out.startsWith(HEADER_1 + R"(,"curve #2 Voltage, V","curve #2 Current, A")"
                                              "\n"));
    EXPECT_EQ(data_rows(two.out).size(), 100);
}

TEST_F(Cli, MeasuresAVirtualChannelAsJsonWithTheModesInForce) {
    using namespace tarvel::app;
    const CliRun one = run({"measure", "--channel", "virtual", "--format", "json", "--frequency",
                            "1kHz", "--voltage", "12V", "--current", "25mA"});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    const auto measurement =
        tarvel::core::Measurement::create_from_json(Json::parse(one.out.toStdString()));
    EXPECT_EQ(measurement.settings,
              settings_from_modes(Frequency::FREQUENCY_1KHZ, Voltage::VOLTAGE_12V,
                                  Current::CURRENT_25MA));
    EXPECT_EQ(measurement.ivc.voltages.size(), 100u);

    const CliRun three =
        run({"measure", "--channel", "virtual", "--format", "json", "--count", "3"});
    ASSERT_EQ(three.status, 0) << three.err.toStdString();
    const Json list = Json::parse(three.out.toStdString());
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(tarvel::core::Measurement::create_from_json(list[2]).settings,
              settings_from_modes(Frequency::FREQUENCY_100HZ, Voltage::VOLTAGE_5V,
                                  Current::CURRENT_2_5MA));
}

TEST_F(Cli, MeasuresADeviceOfTheStandInTable) {
    tarvel::test::DeviceTableFile table("TARVEL_RAVO10_DEVICES");
    table.set_devices({{"com:///dev/ttyACM7", tarvel::test::table_device("RAVO10")},
                       {"com:///dev/ttyACM8", tarvel::test::table_device("RAVO10", {2, 0, 0})}});
    const CliRun device = run({"measure", "--channel", "com:///dev/ttyACM7", "--voltage", "3.3V"});
    ASSERT_EQ(device.status, 0) << device.err.toStdString();
    EXPECT_TRUE(device.out.startsWith(HEADER_1 + "\n"));
    EXPECT_EQ(data_rows(device.out).size(), 100);

    expect_failure(run({"measure", "--channel", "com:///dev/ttyACM9"}), "");
    expect_failure(run({"measure", "--channel", "com:///dev/ttyACM8"}), "");
    expect_failure(run({"measure", "--channel", "/dev/ttyACM7"}), "No measurer for the channel");
    ASSERT_TRUE(QFile::remove(path("cur.ini")));
    expect_failure(run({"measure", "--channel", "com:///dev/ttyACM7"}), "cur.ini");
}

TEST_F(Cli, EveryDeviceFailureNamesItsKindCallAndDevice) {
    tarvel::test::DeviceTableFile table("TARVEL_RAVO10_DEVICES");
    const std::string uri = "com:///dev/ttyACM7";
    struct Case {
        const char* what;
        Json fields;
        QString text;
    };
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
        {"never ready",
         {{"never_ready", true}},
         "RuntimeError: com:///dev/ttyACM7 is not ready after 2.1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json device = tarvel::test::table_device("RAVO10");
        device.update(c.fields);
        table.set_devices({{uri, device}});
        expect_failure(run({"measure", "--channel", QString::fromStdString(uri)}), c.text);
    }
}

QByteArray csv_of(double resistance) {
    QByteArray text = R"("c Voltage, V","c Current, A")"
                      "\n";
    for (int i = 0; i < 100; ++i) {
        const double voltage = 5.0 * std::sin(2 * M_PI * i / 100.0);
        text += QByteArray::number(voltage, 'g', 7) + ',' +
                QByteArray::number(voltage / resistance, 'g', 7) + '\n';
    }
    return text;
}

TEST_F(Cli, CurvesWithoutAFinitePointHaveNoScore) {
    for (const QByteArray& value : {QByteArray("nan"), QByteArray("inf"), QByteArray("-inf")}) {
        SCOPED_TRACE(value.toStdString());
        QByteArray text = R"("c Voltage, V","c Current, A")"
                          "\n";
        for (int i = 0; i < 10; ++i) {
            text += value + ',' + value + '\n';
        }
        write("bad.csv", text);
        write("good.csv", csv_of(1000.0));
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
    EXPECT_EQ(same.out, "0.0 0%\n");

    const CliRun different = run({"compare", path("a.csv"), path("b.csv"), "--current", "25mA"});
    ASSERT_EQ(different.status, 0) << different.err.toStdString();
    const QStringList fields = different.out.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 2) << different.out.toStdString();
    const double score = fields[0].toDouble();
    EXPECT_GT(score, 0.0);
    EXPECT_LE(score, 1.0);
    EXPECT_EQ(fields[1], QString::number(static_cast<int>(100 * score)) + "%");

    // A measurement written by measure compares with the CSV of the same curve.
    const CliRun measured = run({"measure", "--channel", "virtual", "--format", "json"});
    write("m.json", measured.out.toUtf8());
    const CliRun json = run({"compare", path("m.json"), path("m.json")});
    EXPECT_EQ(json.out, "0.0 0%\n") << json.err.toStdString();

    expect_failure(run({"compare", path("a.csv"), path("missing.csv")}), "missing.csv");
    write("broken.json", "{\"voltages\": [1, 2]}");
    expect_failure(run({"compare", path("broken.json"), path("a.csv")}), "broken.json");
}

tarvel::core::Board sample_board() {
    using namespace tarvel::core;
    const Measurement reference(MeasurementSettings(100000, 475.0, 12.0, 1000),
                                IVCurve({0.0, 0.001, 0.002}, {0.0, 1.0, 2.0}), std::nullopt,
                                std::nullopt, true);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    return Board({Element({Pin(1.0, 2.0, std::string("VCC"), {reference}), Pin(3.0, 4.0)},
                          std::string("U1")),
                  Element({Pin(5.5, 6.5)})},
                 image);
}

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
    EXPECT_EQ(summary["pins"][0],
              Json::parse(R"({"element": 0, "pin": 0, "x": 1.0, "y": 2.0, "comment": "VCC",
                  "reference_settings": {"sampling_rate": 100000, "internal_resistance": 475.0,
                  "max_voltage": 12.0, "probe_signal_frequency": 1000}})"));
    EXPECT_EQ(summary["pins"][2], Json::parse(R"({"element": 1, "pin": 0, "x": 5.5, "y": 6.5})"));
    EXPECT_EQ(summary["has_image"], true);
    EXPECT_EQ(summary["image_size"], Json::parse(R"({"width": 40, "height": 30})"));
}

TEST_F(Cli, SummarisesAQ30Document) {
    write("elements.json", QByteArray::fromStdString(q30_document().dump()));
    const CliRun info = run({"plan", "info", path("elements.json")});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    const Json summary = Json::parse(info.out.toStdString());
    EXPECT_EQ(summary["format"], "NORMAL_Q30");
    EXPECT_EQ(summary["version"], "1.1.2");
    EXPECT_EQ(summary["pin_count"], 1);
    EXPECT_EQ(summary["pins"][0]["reference_settings"]["internal_resistance"], 4750.0);
    EXPECT_EQ(summary["has_image"], false);
    EXPECT_FALSE(summary.contains("image_size"));
    // The detection is logged in the program's format, apart from the result.
    EXPECT_TRUE(info.err.contains(" - INFO - ")) << info.err.toStdString();
}

TEST_F(Cli, ValidatesBoardFiles) {
    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), sample_board());
    const CliRun valid = run({"plan", "validate", path("plan.uzf")});
    EXPECT_EQ(valid.status, 0) << valid.err.toStdString();
    EXPECT_TRUE(valid.out.isEmpty());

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
    EXPECT_EQ(q30.out, path("converted.uzf") + "\n");
    EXPECT_EQ(tarvel::core::load_board_from_duza(path("converted.uzf").toStdString()),
              tarvel::core::load_board_from_duza(path("elements.json").toStdString()));

    tarvel::core::save_board_to_duza(path("plan.uzf").toStdString(), sample_board());
    const CliRun again = run({"plan", "convert", path("plan.uzf"), path("copy.uzf")});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(tarvel::core::load_board_from_duza(path("copy.uzf").toStdString()),
              tarvel::core::load_board_from_duza(path("plan.uzf").toStdString()));
}

TEST_F(Cli, ListsPortsWithoutMeasurers) {
    tarvel::test::DeviceTableFile table("TARVEL_RAVO10_DEVICES");
    const CliRun ports = run({"ports"});
    EXPECT_EQ(ports.status, 0) << ports.err.toStdString();
    // No device is listed, so every port that opens is refused on standard output.
    for (const QString& line : ports.out.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.endsWith(" is not KELVO controller")) << line.toStdString();
    }
}

TEST_F(Cli, EveryCommandHasHelp) {
    for (const QStringList& command :
         {QStringList{}, QStringList{"measure"}, QStringList{"compare"}, QStringList{"plan"},
          QStringList{"plan", "info"}, QStringList{"plan", "validate"},
          QStringList{"plan", "convert"}, QStringList{"ports"}}) {
        const CliRun help = run(command + QStringList{"-h"});
        EXPECT_EQ(help.status, 0) << command.join(' ').toStdString();
        const QString usage = "usage: " + (QStringList{"tarvel-cli"} + command).join(' ') + " [-h]";
        EXPECT_TRUE(help.out.startsWith(usage)) << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty());
    }
}

TEST_F(Cli, MalformedCommandLinesExitWithStatusTwo) {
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
         }) {
        const CliRun result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.startsWith("usage: tarvel-cli")) << result.err.toStdString();
        EXPECT_EQ(result.err.count(": error: "), 1) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

}  // namespace
