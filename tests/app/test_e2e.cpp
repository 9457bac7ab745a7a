// Runs the built tarvel-k as a user would and checks exit statuses and output.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

namespace {

using tarvel::test::ProgramRun;

// `autoclose_error_window` lets the program's modal error window close itself; without it, a
// window would block the run and the run would not finish.
ProgramRun run_program(const QStringList& arguments, bool autoclose_error_window = false) {
    // Changes go into a copy that is handed to the child, so the test process keeps its own
    // environment and one run cannot affect the next.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Removed before the optional insert, so that a value inherited from the caller's shell cannot
    // close the window in a run that did not ask for it.
    environment.remove("TARVEL_ERROR_WINDOW_AUTOCLOSE_MS");
    if (autoclose_error_window) {
        environment.insert("TARVEL_ERROR_WINDOW_AUTOCLOSE_MS", "50");
    }
    return tarvel::test::run_program("tarvel-k", arguments, environment);
}

// Runs the program until `line` appears in its log (or `timeout_ms` passes), then asks it to
// end as a service manager would.
ProgramRun run_until_logged(const QStringList& arguments, const QString& line,
                            int timeout_ms = 20000) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(tarvel::test::build_root() + "/tarvel-k", arguments);
    ProgramRun run;
    QElapsedTimer clock;
    clock.start();
    // The wait ends in three ways: the line appeared, the time ran out, or the program stopped by
    // itself. None is reported here, so a test that needs the line has to check `err`. Standard
    // output is not collected, and `out` is left as it was.
    while (!run.err.contains(line) && clock.elapsed() < timeout_ms &&
           process.state() != QProcess::NotRunning) {
        // The short wait lets the time limit and the process state be looked at about ten times a
        // second even while the program logs nothing.
        process.waitForReadyRead(100);
        // Output is appended and the whole text searched, so a line that arrives in two pieces is
        // still found.
        run.err += QString::fromLocal8Bit(process.readAllStandardError());
    }
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "tarvel-k did not end after SIGTERM";
        return run;
    }
    // Picks up what was written after the last read in the loop; shutdown lines such as
    // "Termination signal received" arrive this late.
    run.err += QString::fromLocal8Bit(process.readAllStandardError());
    // A crash, or death by an unhandled signal, gives -1 and so cannot pass for an exit code of
    // the program.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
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
        // With the flag left off, an error window would keep the run from finishing, so ending
        // with status 2 also shows that none opened.
        const ProgramRun run = run_program(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("usage: tarvel-k [-h]")) << run.err.toStdString();
        EXPECT_EQ(run.err.count("tarvel-k: error: "), 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.contains("translation installed"));
    }
}

// Both forms get past the command line parser, which would give status 2, and fail later as an
// exception, which gives status 1.
TEST(EndToEnd, UnknownWindowTypeEndsInTheErrorWindowWithStatusOne) {
    for (const QStringList& arguments :
         {QStringList{"--window", "tablet"}, QStringList{"--window"}}) {
        const ProgramRun run = run_program(arguments, true);
        EXPECT_EQ(run.status, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("tarvel::ValueError: ")) << run.err.toStdString();
    }
    EXPECT_TRUE(run_program({"--window", "tablet"}, true).err.contains("\"tablet\""));
}

TEST(EndToEnd, TheInstrumentWindowDrawsLiveCurves) {
    // The type is written in capitals although the help page lists it in small letters, so this
    // run also covers matching without regard to case.
    const ProgramRun run = run_until_logged({"--window", "EMBEDDED", "--en", "-a", "virtual", "-b",
                                             "virtual", "--no-sound", "--full-screen"},
                                            "First curve pair drawn");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("English translation installed\n")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("First curve pair drawn"));
    EXPECT_FALSE(run.err.contains("did not end"));
}

TEST(EndToEnd, DrawsPairsOfTwoSimulatedChannelsAndQuitsCleanly) {
    const ProgramRun run = run_until_logged(
        {"-a", "virtual", "-b", "virtual", "--no-sound", "--en"}, "First curve pair drawn");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The text from " - INFO - " to the newline fixes the level, the source and the end of the
    // message; what precedes the level is left open.
    EXPECT_TRUE(run.err.contains(" - INFO - application.handle_curves: First curve pair drawn\n"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Termination signal received"));
    EXPECT_FALSE(run.err.contains("did not end"));
}

TEST(EndToEnd, ADevicePacedLiveViewDrawsPairsNoFasterThanTheScreen) {
    const ProgramRun run =
        run_until_logged({"-a", "virtual", "-b", "virtual", "--no-sound", "--poll-ms", "2"},
                         "First curve pair drawn");
    // A frame at 60 Hz lasts 1000000 / 60 = 16666.7 us, which the expected line gives as 16666.
    // Polling every 2 ms therefore does not raise the rate at which pairs are drawn.
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The offscreen screen refreshes at 60 Hz.
    EXPECT_TRUE(
        run.err.contains("Readiness polled every 2 ms from the time the device should be "
                         "ready; at most one pair every 16666 us\n"))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("did not end"));
}

TEST(EndToEnd, TheToolkitsOwnOptionsAreNotTheProgramsErrors) {
    // No language is chosen here, so the awaited text leaves out the language's name and matches
    // either one.
    const ProgramRun run = run_until_logged(
        {"--platform", "offscreen", "-style=fusion", "--reverse", "--no-sound", "-a", "virtual"},
        "translation installed", 5000);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("error:"));
}

}  // namespace
