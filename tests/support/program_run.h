#pragma once

// Runs a built program as a user or a script would and keeps what it left: exit status and
// both output streams. A program that does not end within a minute is killed and the run is
// a test failure.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarvel::test {

struct ProgramRun {
    int status = -1;  // -1 when the program crashed or had to be killed
    QString out;
    QString err;
};

// Standard streams led elsewhere than the pipes: the output into a file (such as /dev/full,
// ProgramRun::out then stays empty), the input from bytes.
struct Redirection {
    QString output_file;
    std::optional<QByteArray> input;
};

// `program` is a path below the build root, such as "tarvel-cli". An empty working directory
// keeps the test's own.
ProgramRun run_program(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& working_directory = {}, const Redirection& redirection = {});

// As run_program, and once the program's standard error holds `awaited`, `act` is called with
// its process id: to signal the program, or change its world, while it runs. A program that
// ends without writing `awaited` is a test failure.
ProgramRun run_program_acting(
    const QString& program, const QStringList& arguments, const QString& awaited,
    const std::function<void(qint64 pid)>& act,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& working_directory = {});

}  // namespace tarvel::test
