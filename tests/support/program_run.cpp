#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "tests/support/test_support.h"

namespace tarvel::test {

ProgramRun run_program(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, const QString& working_directory) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!working_directory.isEmpty()) {
        process.setWorkingDirectory(working_directory);
    }
    process.start(build_root() + "/" + program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString()
                      << " did not end: " << arguments.join(' ').toStdString();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

}  // namespace tarvel::test
