/*
 * Gives the build and source roots fixed at compile time, and runs an action with descriptor 2
 * turned to a temporary file to read back what it wrote.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <QTemporaryFile>
#include <cstdio>

namespace tarvel::test {

QString build_root() {
    return QStringLiteral(TARVEL_BUILD_ROOT);
}
QString source_root() {
    return QStringLiteral(TARVEL_SOURCE_ROOT);
}

QString capture_stderr(const std::function<void()>& action) {
    QTemporaryFile file;
    if (!file.open()) {
        action();
        return {};
    }
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    try {
        action();
    } catch (...) {
        // Buffered text must reach the file before the descriptor goes back.
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        throw;
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

}  // namespace tarvel::test
