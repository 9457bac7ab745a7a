// The start routine of tarvel-k.

#include <QApplication>
#include <memory>
#include <vector>

#include "app/command_line.h"
#include "app/error_window.h"
#include "app/gui/application.h"
#include "app/toolkit_arguments.h"
#include "appcore/option_parser.h"
#include "core/log.h"

int main(int argc, char** argv) {
    using namespace tarvel::app;
    tarvel::core::set_logger();
    // QApplication takes its own arguments out of argv; a fall-back application object for
    // the error window gets the full list again.
    std::vector<char*> all_arguments(argv, argv + argc + 1);
    int all_count = argc;

    // Help and usage errors are answered before the toolkit starts, so they need no display
    // and open nothing; the application object parses the same options again.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    try {
        parse_command_line(without_toolkit_arguments(arguments), Configuration{});
    } catch (const tarvel::appcore::OptionParserExit& exit) {
        return exit.print();
    }

    std::unique_ptr<Application> application;
    try {
        application = std::make_unique<Application>(argc, argv);
        return application->start_app();
    } catch (const tarvel::appcore::OptionParserExit& exit) {
        return exit.print();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        std::unique_ptr<QApplication> fallback;
        if (!application) {
            fallback = std::make_unique<QApplication>(all_count, all_arguments.data());
        }
        show_error_window(error);
        return 1;
    }
}
