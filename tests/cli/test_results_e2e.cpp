// tarvel-cli recording board tests and reading them back, as a repair shop's script would:
// which boards were tested, which failed on which pins, and the report of one of them again.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "core/filemanager/board_files.h"
#include "tests/appcore/report/report_fixtures.h"
#include "tests/support/program_run.h"

namespace {

namespace fx = tarvel::test;
using Json = nlohmann::ordered_json;
using tarvel::core::Board;

class ResultsCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        const Board reference =
            fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                          {fx::reference_measurement(fx::diode_curve(0.6))},
                          {fx::reference_measurement(fx::resistor_curve(2000))}});
        tarvel::core::save_board_to_duza(path("ref.uzf").toStdString(), reference);
        for (const auto& [name, third] : {std::pair{"good.uzf", 2000.0}, {"bad.uzf", 8000.0}}) {
            const Board tested =
                fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                              {fx::reference_measurement(fx::diode_curve(0.6))},
                              {fx::reference_measurement(fx::resistor_curve(third))}});
            tarvel::core::save_board_to_duza(path(name).toStdString(), tested);
        }
    }

    QString path(const QString& name) const { return work_.filePath(name); }

    QByteArray read(const QString& name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    // The user's data directory, where the results go by default, is the test's own.
    fx::ProgramRun run(const QStringList& arguments) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        return fx::run_program(QStringLiteral("tarvel-cli"), arguments, environment, work_.path());
    }

    Json json_of(const QStringList& arguments) const {
        const fx::ProgramRun result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        return Json::parse(result.out.toStdString());
    }

    QTemporaryDir work_;
};

TEST_F(ResultsCommands, ARecordedBoardIsListedCountedAndReportedAgain) {
    const fx::ProgramRun bad =
        run({"plan", "compare", path("ref.uzf"), path("bad.uzf"), "--record", "--board", "4711",
             "--instrument", "line 3", "--csv", path("compare.csv")});
    EXPECT_EQ(bad.status, 3) << bad.err.toStdString();
    EXPECT_EQ(bad.out, "2 passed, 1 failed, 0 not comparable (pass below 15%)\n");
    EXPECT_TRUE(bad.err.contains("tarvel-cli: recorded as board test 1 in sqlite:" +
                                 path("data/tarvel-k/results.sqlite")))
        << bad.err.toStdString();
    // A board without a label is recorded too.
    EXPECT_EQ(run({"plan", "compare", path("ref.uzf"), path("good.uzf"), "--record"}).status, 0);

    const Json listed = json_of({"results", "list", "--format", "json"});
    ASSERT_EQ(listed.size(), 2u) << listed.dump();
    EXPECT_EQ(listed[0]["id"], 2);  // newest first
    EXPECT_EQ(listed[0]["verdict"], "passed");
    EXPECT_EQ(listed[0]["board"], "");
    EXPECT_EQ(listed[1]["id"], 1);
    EXPECT_EQ(listed[1]["plan"], "ref.uzf");
    EXPECT_EQ(listed[1]["board"], "4711");
    EXPECT_EQ(listed[1]["instrument"], "line 3");
    EXPECT_NE(listed[0]["instrument"], "");  // the host's name
    EXPECT_EQ(listed[1]["verdict"], "failed");
    EXPECT_EQ(listed[1]["failed_pins"], 1);
    EXPECT_EQ(json_of({"results", "list", "--format", "json", "--board", "4711"}).size(), 1u);
    const Json newest = json_of({"results", "list", "--format", "json", "--limit", "1"});
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0]["id"], 2);
    EXPECT_EQ(json_of({"results", "list", "--format", "json", "--since", "2999-01-01"}).size(), 0u);
    EXPECT_TRUE(run({"results", "list", "--format", "csv"}).out.startsWith("id,plan,board,"));

    // The report of board 4711 again, made from the recorded curves: the same rows.
    const fx::ProgramRun shown =
        run({"results", "show", "1", "--csv", path("again.csv"), "--html", path("again.html")});
    ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
    EXPECT_TRUE(shown.out.contains("element 1, pin 3: failed")) << shown.out.toStdString();
    EXPECT_EQ(read("again.csv"), read("compare.csv"));
    // A report on standard output, the pin table on standard error.
    const fx::ProgramRun piped = run({"results", "show", "1", "--csv", "-"});
    EXPECT_EQ(piped.out.toUtf8(), read("compare.csv"));
    EXPECT_TRUE(piped.err.contains("tarvel-cli: element 1, pin 3: failed"))
        << piped.err.toStdString();
    const QString page = QString::fromUtf8(read("again.html"));
    EXPECT_TRUE(page.contains("<figure id=\"plot-pin-1-3\" class=\"failed\">"));
    EXPECT_TRUE(page.contains("4711"));

    const Json stats =
        json_of({"results", "stats", "--format", "json", "--html", path("stats.html")});
    EXPECT_EQ(stats["boards"], 2);
    EXPECT_EQ(stats["passed"], 1);
    EXPECT_EQ(stats["failed"], 1);
    EXPECT_EQ(stats["yield"], 0.5);
    ASSERT_EQ(stats["pins"].size(), 1u);
    EXPECT_EQ(stats["pins"][0]["element"], 1);
    EXPECT_EQ(stats["pins"][0]["pin"], 3);
    EXPECT_EQ(stats["pins"][0]["failures"], 1);
    EXPECT_TRUE(QString::fromUtf8(read("stats.html")).contains("Pins that fail most"));
}

TEST_F(ResultsCommands, ABoardTestThatCannotBeKeptFailsAfterItsSummary) {
    QFile file(path("broken.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("not a database at all\n").repeated(100));
    file.close();
    const QByteArray before = read("broken.sqlite");
    const fx::ProgramRun result = run({"plan", "compare", path("ref.uzf"), path("bad.uzf"),
                                       "--record", "--results", "sqlite:" + path("broken.sqlite")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "2 passed, 1 failed, 0 not comparable (pass below 15%)\n");
    EXPECT_TRUE(result.err.contains("tarvel-cli: error: the board test was not recorded: "))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("file is not a database")) << result.err.toStdString();
    EXPECT_EQ(read("broken.sqlite"), before);
}

TEST_F(ResultsCommands, RefusesMalformedCommandLinesWithoutShowingSecrets) {
    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{"plan", "compare", "ref.uzf", "bad.uzf", "--board", "4711"},
         "argument --board: only with --record"},
        {{"plan", "compare", "ref.uzf", "bad.uzf", "--record", "--results",
          "postgresql://line:secret@127.0.0.1/results"},
         "a password must not be written in the URL"},
        {{"plan", "scan", "ref.uzf", "--channel", "virtual", "--mux", "virtual", "-o", "o.uzf",
          "--record"},
         "argument --record: only with --test"},
        {{"results", "show", "one"}, "argument ID: invalid id: 'one'"},
        {{"results", "list", "--format", "xml"}, "argument --format: invalid choice: 'xml'"},
        {{"results", "list", "--limit", "0"}, "argument --limit: a number of at least 1"},
        {{"results", "stats", "--since", "yesterday"}, "argument --since: invalid date"},
        {{"results", "list", "--results", "results.sqlite"}, "give \"sqlite:PATH\""},
    };
    for (const auto& [arguments, error] : cases) {
        const fx::ProgramRun result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains(error)) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains("secret")) << result.err.toStdString();
    }
    EXPECT_EQ(run({"results", "show", "7"}).status, 1);
}

}  // namespace
