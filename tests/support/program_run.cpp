/*
 * Starts a program from the build root with QProcess, collects its output and turns a run past the
 * time limit into a test failure. Both entry points share `start` and `finish`; the acting one
 * polls the streams in between until the awaited text appears, then passes what it has read to
 * `finish`, which appends the rest.
 */
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include "tests/support/test_support.h"

namespace tarvel::test {
namespace {

constexpr int TIME_LIMIT_MS = 60000;

void start(QProcess& process, const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment, const QString& working_directory) {
    process.setProcessEnvironment(environment);
    if (!working_directory.isEmpty()) {
        process.setWorkingDirectory(working_directory);
    }
    process.start(build_root() + "/" + program, arguments);
}

// Waits for the end of the program; `run` already holds what it wrote before.
ProgramRun finish(QProcess& process, const QString& program, const QStringList& arguments,
                  ProgramRun run) {
    if (!process.waitForFinished(TIME_LIMIT_MS)) {
        // The second wait lets the killed process be reaped before its QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString()
                      << " did not end: " << arguments.join(' ').toStdString();
        return ProgramRun{};
    }
    // The exit code means something only after a normal exit: a program returning 3 gives 3, one
    // ended by a signal gives -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out += QString::fromUtf8(process.readAllStandardOutput());
    run.err += QString::fromUtf8(process.readAllStandardError());
    return run;
}

}  // namespace

ProgramRun run_program(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, const QString& working_directory,
                       const Redirection& redirection) {
    QProcess process;
    // Must come before the start, since QProcess applies the redirection when it launches the
    // program.
    if (!redirection.output_file.isEmpty()) {
        process.setStandardOutputFile(redirection.output_file);
    }
    start(process, program, arguments, environment, working_directory);
    if (redirection.input) {
        process.write(*redirection.input);
        // Gives the program its end of input; without it, one that reads to the end would wait
        // until the time limit. Present but empty input still closes the channel.
        process.closeWriteChannel();
    }
    return finish(process, program, arguments, {});
}

ProgramRun run_program_acting(const QString& program, const QStringList& arguments,
                              const QString& awaited, const std::function<void(qint64 pid)>& act,
                              const QProcessEnvironment& environment,
                              const QString& working_directory) {
    QProcess process;
    start(process, program, arguments, environment, working_directory);
    ProgramRun run;
    QElapsedTimer clock;
    clock.start();
    // Standard output is read on the way too, so that a full pipe cannot stall the program.
    while (!run.err.contains(awaited) && process.state() != QProcess::NotRunning &&
           clock.elapsed() < TIME_LIMIT_MS) {
        // This waits on standard output, so the short timeout bounds how late text on standard
        // error is noticed.
        process.waitForReadyRead(20);
        run.out += QString::fromUtf8(process.readAllStandardOutput());
        // Appending lets the search find an awaited text split over two reads, such as "rea" and
        // then "dy".
        run.err += QString::fromUtf8(process.readAllStandardError());
    }
    if (run.err.contains(awaited)) {
        act(process.processId());
    } else {
        ADD_FAILURE() << program.toStdString() << " never wrote \"" << awaited.toStdString()
                      << "\": " << run.err.toStdString();
    }
    return finish(process, program, arguments, std::move(run));
}

}  // namespace tarvel::test
