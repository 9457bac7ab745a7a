// Runs the built tarvel-k as a user would and checks exit statuses and output.

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

namespace {

using tarvel::test::ProgramRun;

// `autoclose_error_window` lets the program's modal error window close itself; without it, a
// window would block the run and the run would not finish.
ProgramRun run_program(const QStringList& arguments, bool autoclose_error_window = false) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("TARVEL_ERROR_WINDOW_AUTOCLOSE_MS");
    if (autoclose_error_window) {
        environment.insert("TARVEL_ERROR_WINDOW_AUTOCLOSE_MS", "50");
    }
    return tarvel::test::run_program("tarvel-k", arguments, environment);
}

TEST(EndToEnd, HelpPrintsTheHelpPage) {
    const ProgramRun run = run_program({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("usage: tarvel-k [-h]"));
    EXPECT_TRUE(run.out.contains("\nTarvel K\n"));
    EXPECT_TRUE(run.out.contains("--window [TYPE]       Window type (\"pc\" or \"embedded\")"));
    EXPECT_FALSE(run.err.contains("tarvel-k: error"));
}

TEST(EndToEnd, MalformedCommandLinesExitWithStatusTwoAndNoWindow) {
    for (const QStringList& arguments : {QStringList{"--bogus"}, QStringList{"--s"},
                                         QStringList{"--freeze-gpio", "x"}, QStringList{"-a"}}) {
        const ProgramRun run = run_program(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("usage: tarvel-k [-h]")) << run.err.toStdString();
        EXPECT_EQ(run.err.count("tarvel-k: error: "), 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.contains("translation installed"));
    }
}

TEST(EndToEnd, UnknownWindowTypeEndsInTheErrorWindowWithStatusOne) {
    for (const QStringList& arguments :
         {QStringList{"--window", "tablet"}, QStringList{"--window"}}) {
        const ProgramRun run = run_program(arguments, true);
        EXPECT_EQ(run.status, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("tarvel::ValueError: ")) << run.err.toStdString();
    }
    EXPECT_TRUE(run_program({"--window", "tablet"}, true).err.contains("\"tablet\""));
}

TEST(EndToEnd, StartsWithKnownWindowTypes) {
    const ProgramRun run = run_program({"--window", "EMBEDDED", "--en", "-a", "virtual"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(" - INFO - application.load_translation: English translation "
                         "installed\n"))
        << run.err.toStdString();
}

TEST(EndToEnd, TheToolkitsOwnOptionsAreNotTheProgramsErrors) {
    const ProgramRun run = run_program({"--platform", "offscreen", "-style=fusion", "--reverse"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
}

}  // namespace
