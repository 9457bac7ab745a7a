// Test main of every GoogleTest program: a Qt application object (so signals, timers and
// event loops work), the program directory pointed at the build root, the program's logger.

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/program_dir.h"

#ifdef TARVEL_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tarvel::core::set_logger();
    TestApplication app(argc, argv);
    tarvel::core::set_program_dir(QStringLiteral(TARVEL_BUILD_ROOT));
    return RUN_ALL_TESTS();
}
