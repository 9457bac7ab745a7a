/*
 * Sets up what the fuzz targets share: one temporary directory for the process, created on first
 * use, and an initializer that builds the Qt application object and sets the program directory.
 */
#include "fuzz/fuzz_input.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/program_dir.h"

namespace tarvel::fuzz {
namespace {

QTemporaryDir& input_directory() {
    static QTemporaryDir directory;
    if (!directory.isValid()) {
        std::abort();
    }
    return directory;
}

}  // namespace

std::string input_path(const std::string& name) {
    return input_directory().filePath(QString::fromStdString(name)).toStdString();
}

std::string write_input(const std::uint8_t* data, std::size_t size, const std::string& name) {
    const QString path = QString::fromStdString(input_path(name));
    QFile file(path);
    // A short write counts as a failure too, so a target never reads a truncated input as if it
    // were the whole one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::abort();
    }
    return path.toStdString();
}

}  // namespace tarvel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // QCoreApplication refers to argc and argv for its whole life, so they are static like the
    // application itself.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    tarvel::core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    return 0;
}
