// tarvel-cli plan compare run as a test script would: two small plans written by the
// program, one pin changed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "core/filemanager/board_files.h"
#include "tests/appcore/report/report_fixtures.h"
#include "tests/support/device_table_file.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fx = tarvel::test;
using tarvel::core::Board;

class PlanCompare : public ::testing::Test {
  protected:
    void SetUp() override {
        Board reference = fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                                        {fx::reference_measurement(fx::diode_curve(0.6))},
                                        {fx::reference_measurement(fx::resistor_curve(2000))}});
        QImage photo(400, 200, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        reference.image = photo;
        // Set on the reference plan alone, so finding this text in a report shows that pin
        // comments are taken from there.
        reference.elements[0].pins[1].comment = "D1 anode";
        save("ref.uzf", reference);
        save("same.uzf", plan_on_board_under_test(fx::resistor_curve(2000)));
        // The third resistor goes from 2000 to 8000, four times the reference, which is where the
        // "resistance 4." expected in the reports comes from.
        save("changed.uzf", plan_on_board_under_test(fx::resistor_curve(8000)));
    }

    // A plan written on the board under test: its curves are reference measurements.
    static Board plan_on_board_under_test(const tarvel::core::IVCurve& third) {
        return fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                             {fx::reference_measurement(fx::diode_curve(0.6))},
                             {fx::reference_measurement(third)}});
    }

    void save(const QString& name, const Board& board) const {
        tarvel::core::save_board_to_duza(path(name).toStdString(), board);
    }

    QString path(const QString& name) const { return work_.filePath(name); }

    QString read(const QString& name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll());
    }

    tarvel::test::ProgramRun run(const QStringList& arguments,
                                 const tarvel::test::Redirection& redirection = {}) const {
        return tarvel::test::run_program(
            QStringLiteral("tarvel-cli"), QStringList{"plan", "compare"} + arguments,
            QProcessEnvironment::systemEnvironment(), work_.path(), redirection);
    }

    // Deleted with its contents when the fixture goes, so no test sees plans or reports of
    // another.
    QTemporaryDir work_;
};

TEST_F(PlanCompare, FindsScoresAndExplainsTheChangedPinInBothReports) {
    const tarvel::test::ProgramRun result =
        run({path("ref.uzf"), path("changed.uzf"), "--csv", "r.csv", "--html", "r.html"});
    EXPECT_EQ(result.status, 3) << result.err.toStdString();
    EXPECT_EQ(result.out, "2 passed, 1 failed, 0 not comparable (pass below 15%)\n");

    const QStringList rows = read("r.csv").split('\n');
    ASSERT_EQ(rows.size(), 5) << read("r.csv").toStdString();
    EXPECT_TRUE(rows[1].startsWith("1,\"\",1,\"\",100Hz 5V 2.5mA,0.0,0,passed,") &&
                rows[1].contains(",1,1,coordinates,"))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith("1,\"\",2,\"D1 anode\",100Hz 5V 2.5mA,") &&
                rows[2].contains(",1,2,coordinates,"))
        << rows[2].toStdString();
    EXPECT_TRUE(rows[3].contains(",failed,\"resistance 4.")) << rows[3].toStdString();

    const QString page = read("r.html");
    EXPECT_TRUE(page.contains("<figure id=\"plot-pin-1-3\" class=\"failed\">"));
    EXPECT_EQ(page.count("<figure "), 1);
    EXPECT_TRUE(page.contains("<image href=\"data:image/jpeg;base64,"));
    EXPECT_TRUE(page.contains("resistance 4."));
}

TEST_F(PlanCompare, ExitStatusTellsPassFromFailFromNotCompared) {
    EXPECT_EQ(run({path("ref.uzf"), path("same.uzf")}).status, 0);
    // A flag takes no value: the plans may follow it.
    EXPECT_EQ(run({"--all-plots", path("ref.uzf"), path("same.uzf")}).status, 0);
    EXPECT_EQ(run({path("ref.uzf"), path("changed.uzf"), "--threshold", "100%"}).status, 0);
    save("drifted.uzf", plan_on_board_under_test(fx::resistor_curve(3000)));
    const tarvel::test::ProgramRun drifted = run({path("ref.uzf"), path("drifted.uzf")});
    EXPECT_EQ(drifted.status, 0) << "a pass with a difference is still a pass";
    EXPECT_EQ(drifted.out,
              "3 passed (1 with a difference), 0 failed, 0 not comparable (pass below 15%)\n");
    Board fewer = plan_on_board_under_test(fx::resistor_curve(2000));
    fewer.elements[0].pins.pop_back();
    fewer.elements[0].name = "\x1b[2J";  // a terminal command
    save("fewer.uzf", fewer);
    const tarvel::test::ProgramRun missing = run({path("ref.uzf"), path("fewer.uzf")});
    EXPECT_EQ(missing.status, 4);
    EXPECT_EQ(missing.out,
              "2 passed, 0 failed, 1 not comparable (pass below 15%)\n"
              "note: element 1 is paired by order with element 1 ([2J) of the test plan, as one "
              "of them has no name\n"
              "note: element 1 has 3 pins in the reference plan, 2 pins in the test plan\n");
}

TEST_F(PlanCompare, BadInputIsAClearErrorAndWritesNoReport) {
    QFile corrupt(path("corrupt.uzf"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // These four leading bytes are the zip signature, so the file looks like an archive at first
    // and fails on its contents.
    corrupt.write("PK\x03\x04 not really an archive");
    corrupt.close();
    struct Case {
        QStringList arguments;
        int status;
        QString error;
    };
    for (const Case& c : {
             Case{{path("ref.uzf"), path("corrupt.uzf"), "--csv", "r.csv"},
                  1,
                  "tarvel-cli: error: "},
             Case{
                 {path("ref.uzf"), path("absent.uzf"), "--csv", "r.csv"}, 1, "tarvel-cli: error: "},
             Case{{path("ref.uzf"), path("same.uzf"), "--threshold", "150", "--csv", "r.csv"},
                  2,
                  "argument --threshold: invalid percentage: '150'"},
             Case{{path("ref.uzf")}, 2, "error: "},
         }) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const tarvel::test::ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(c.error)) << result.err.toStdString();
        // Holds in every case because the relative name r.csv would land in the working directory;
        // an error must not leave a partial report there.
        EXPECT_FALSE(QFile::exists(path("r.csv")));
    }
}

TEST_F(PlanCompare, NeverWritesAReportOverAPlanNorBothReportsIntoOneFile) {
    // A second name for the reference plan: comparing path strings would not notice that writing
    // to link.uzf overwrites ref.uzf.
    ASSERT_TRUE(QFile::link(path("ref.uzf"), path("link.uzf")));
    // Both plans are read before any run, to compare with their contents after each refused
    // command.
    const QString reference = read("ref.uzf");
    const QString test = read("changed.uzf");
    struct Case {
        QStringList reports;
        QString error;
    };
    for (const Case& c : {
             Case{{"--csv", path("ref.uzf")},
                  "--csv '" + path("ref.uzf") +
                      "' is the reference plan; the report would "
                      "overwrite it"},
             Case{{"--html", "changed.uzf"},
                  "--html 'changed.uzf' is the test plan; the report would overwrite it"},
             Case{{"--csv", "absent/../ref.uzf"},
                  "--csv 'absent/../ref.uzf' is the reference plan; the report would overwrite "
                  "it"},
             Case{{"--csv", "r.csv", "--html", "link.uzf"},
                  "--html 'link.uzf' is the reference plan; the report would overwrite it"},
             Case{{"--csv", "r.out", "--html", "./r.out"},
                  "--csv and --html name the same file './r.out'"},
         }) {
        SCOPED_TRACE(c.reports.join(' ').toStdString());
        const tarvel::test::ProgramRun result =
            run(QStringList{path("ref.uzf"), path("changed.uzf")} + c.reports);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_EQ(result.err, "tarvel-cli: error: ValueError: " + c.error + "\n");
        EXPECT_EQ(read("ref.uzf"), reference);
        EXPECT_EQ(read("changed.uzf"), test);
        EXPECT_FALSE(QFile::exists(path("r.csv")));
        EXPECT_FALSE(QFile::exists(path("r.out")));
    }
}

TEST_F(PlanCompare, AReportIsReplacedOnlyAsARegularFile) {
    // "-" is standard output; the summary then goes to standard error.
    const tarvel::test::ProgramRun piped =
        run({path("ref.uzf"), path("changed.uzf"), "--csv", "-"});
    EXPECT_EQ(piped.status, 3) << piped.err.toStdString();
    EXPECT_TRUE(piped.out.startsWith("element,")) << piped.out.toStdString();
    EXPECT_EQ(piped.out.count('\n'), 4);
    EXPECT_TRUE(piped.err.contains("tarvel-cli: 2 passed, 1 failed")) << piped.err.toStdString();

    // A FIFO (as a device) is written through, never renamed over. Opened here for reading
    // first, so that the program's opening for writing does not wait.
    ASSERT_EQ(::mkfifo(path("fifo").toUtf8().constData(), 0600), 0);
    const int reader = ::open(path("fifo").toUtf8().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const tarvel::test::ProgramRun through =
        run({path("ref.uzf"), path("changed.uzf"), "--csv", "fifo"});
    EXPECT_EQ(through.status, 3) << through.err.toStdString();
    char received[64] = {};
    EXPECT_GT(::read(reader, received, sizeof received - 1), 0);
    ::close(reader);
    EXPECT_TRUE(QByteArray(received).startsWith("element,")) << received;
    struct stat info {};
    ASSERT_EQ(::lstat(path("fifo").toUtf8().constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A link out of its directory is refused, and what it names stays.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
    file.close();
    ASSERT_TRUE(QFile::link(victim, path("evil.csv")));
    const tarvel::test::ProgramRun evil =
        run({path("ref.uzf"), path("changed.uzf"), "--csv", "evil.csv"});
    EXPECT_EQ(evil.status, 1);
    EXPECT_TRUE(evil.err.contains("outside its own directory")) << evil.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
}

TEST_F(PlanCompare, AResultThatCannotBeWrittenIsAFailure) {
    for (const QStringList& reports : {QStringList{}, QStringList{"--csv", "-"}}) {
        SCOPED_TRACE(reports.join(' ').toStdString());
        const tarvel::test::ProgramRun full =
            run(QStringList{path("ref.uzf"), path("same.uzf")} + reports, {"/dev/full", {}});
        EXPECT_EQ(full.status, 1) << full.err.toStdString();
        EXPECT_TRUE(
            full.err.contains("tarvel-cli: error: OSError: Cannot write the results to "
                              "standard output: No space left on device"))
            << full.err.toStdString();
    }
}

TEST_F(PlanCompare, SaysWhenOnePlanFileIsComparedWithItsOwnReferenceCurves) {
    // One pin with both a reference and a test curve, so comparing this file with itself sets two
    // separate measurements against each other.
    save("walked.uzf", fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000)),
                                      fx::test_measurement(fx::resistor_curve(1000))}}));
    const QString note =
        "note: the reference and test plans are the same file and its reference curves were "
        "compared with themselves: a pass means nothing\n";
    struct Case {
        QString reference;
        QString test;
        bool noted;
    };
    for (const Case& c : {
             Case{path("ref.uzf"), path("ref.uzf"), true},
             Case{path("ref.uzf"), "ref.uzf", true},
             Case{path("ref.uzf"), path("same.uzf"), false},
             Case{path("walked.uzf"), path("walked.uzf"), false},
         }) {
        SCOPED_TRACE((c.reference + " " + c.test).toStdString());
        const tarvel::test::ProgramRun result = run({c.reference, c.test, "--html", "r.html"});
        // The note is a remark, not a failure: the status stays 0 whether or not it is printed.
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(result.out.contains(note), c.noted) << result.out.toStdString();
        EXPECT_EQ(read("r.html").contains("a pass means nothing"), c.noted);
    }
}

// Both boards scanned through the multiplexer stand-in as a repair shop would, all pins at one
// spot of the board image: the board under test has two parts swapped and its plan lacks the
// pin in the middle. Each pin is still compared with its own reference.
TEST_F(PlanCompare, PinsScannedThroughTheMultiplexerPairByTheirOutputs) {
    const std::string meter = "com:///dev/ttyMETER1";
    const std::string mux = "com:///dev/ttyMUX1";
    ASSERT_TRUE(QFile::copy(tarvel::test::build_root() + "/cur.ini", path("cur.ini")));
    tarvel::test::DeviceTableFile meters{"TARVEL_RAVO10_DEVICES"};
    tarvel::test::DeviceTableFile muxes{"TARVEL_TVMUX_DEVICES"};
    nlohmann::json device = tarvel::test::table_device("RAVO10");
    device["instant"] = true;
    meters.set_devices({{meter, device}});
    const auto wire = [&](const std::vector<double>& ohms) {
        nlohmann::json channels = nlohmann::json::object();
        for (std::size_t k = 0; k < ohms.size(); ++k) {
            channels["1:" + std::to_string(k + 1)] = {
                {"type", "resistor"}, {"value", ohms[k]}, {"noise", 0.01}};
        }
        muxes.set_devices({{mux,
                            {{"product_name", "tvmux"},
                             {"chain", {1}},
                             {"line_a", meter},
                             {"channels", channels}}}});
    };
    std::vector<tarvel::core::Pin> pins;
    for (int channel = 1; channel <= 5; ++channel) {
        pins.emplace_back(1.0, 2.0, std::nullopt, std::vector<tarvel::core::Measurement>{},
                          tarvel::core::MultiplexerOutput(channel, 1));
    }
    save("plan.uzf", Board({tarvel::core::Element(pins, std::string("U1"))}));
    pins.erase(pins.begin() + 2);
    save("short.uzf", Board({tarvel::core::Element(pins, std::string("U1"))}));
    const QStringList devices = {"--channel", QString::fromStdString(meter), "--mux",
                                 QString::fromStdString(mux)};

    const auto scan = [&](const QStringList& arguments) {
        return tarvel::test::run_program(QStringLiteral("tarvel-cli"),
                                         QStringList{"plan", "scan"} + arguments + devices,
                                         QProcessEnvironment::systemEnvironment(), work_.path());
    };
    wire({220, 1000, 220, 4700, 2200});
    ASSERT_EQ(scan({path("plan.uzf"), "-o", path("golden.uzf")}).status, 0);
    wire({220, 4700, 220, 1000, 2200});
    ASSERT_EQ(scan({path("short.uzf"), "--test", "-o", path("board.uzf")}).status, 0);
    const tarvel::test::ProgramRun result =
        run({path("golden.uzf"), path("board.uzf"), "--csv", "r.csv"});
    EXPECT_EQ(result.status, 3) << result.err.toStdString();
    EXPECT_EQ(result.out,
              "2 passed, 2 failed, 1 not comparable (pass below 15%)\n"
              "note: element 1 (U1) has 5 pins in the reference plan, 4 pins in the test plan\n");
    const QStringList rows = read("r.csv").split('\n');
    ASSERT_EQ(rows.size(), 7) << read("r.csv").toStdString();
    // Each row: its reference pin first, its test pin and pairing after the explanation.
    const QList<QPair<QString, QString>> expected = {
        {"1,\"U1\",1,\"\",100Hz 5V 2.5mA,", ",1,1,multiplexer output,"},
        {"1,\"U1\",2,", ",1,2,multiplexer output,"},
        {"1,\"U1\",3,\"\",100Hz 5V 2.5mA,,,not comparable,\"pin missing from the test plan\"",
         "\",1,,,"},
        {"1,\"U1\",4,", ",1,3,multiplexer output,"},
        {"1,\"U1\",5,\"\",100Hz 5V 2.5mA,", ",1,4,multiplexer output,"}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(rows[k + 1].startsWith(expected[k].first) &&
                    rows[k + 1].contains(expected[k].second))
            << rows[k + 1].toStdString();
    }
    EXPECT_TRUE(rows[2].contains(",failed,\"matches the reference of pin 4 "))
        << rows[2].toStdString();
    EXPECT_TRUE(rows[4].contains(",failed,\"matches the reference of pin 2 "))
        << rows[4].toStdString();
    EXPECT_TRUE(rows[5].contains(",passed,\"no difference found\"")) << rows[5].toStdString();
}

}  // namespace
