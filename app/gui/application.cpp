#include "app/gui/application.h"

#include "app/error_window.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/program_dir.h"

namespace tarvel::app {

namespace {

const QStringList WINDOW_TYPES = {QStringLiteral("pc"), QStringLiteral("embedded")};

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), gui_dir_(core::runtime_path(QStringLiteral("app/gui"))) {
    // QApplication has taken its own arguments (-platform and the like) out of the list.
    settings_ = parse_command_line(arguments().mid(1), config_);
    // The error window's language follows the command line, not the translation outcome.
    set_error_window_english(settings_.english);
    load_translation();
    check_window_type();
}

void Application::load_translation() {
    if (settings_.english) {
        const bool installed =
            translator_.load(gui_dir_ + QStringLiteral("/super_translate_en.qm")) &&
            installTranslator(&translator_);
        if (!installed) {
            TARVEL_LOG_ERROR(QStringLiteral("Can not install translation!"));
            settings_.english = false;
        }
    }
    TARVEL_LOG_INFO(
        QStringLiteral("%1 translation installed")
            .arg(settings_.english ? QStringLiteral("English") : QStringLiteral("Russian")));
    setProperty("language", settings_.english ? QStringLiteral("en") : QStringLiteral("ru"));
}

void Application::check_window_type() const {
    const QString expected = QStringLiteral("expected \"pc\" or \"embedded\"");
    if (!settings_.window_type) {
        throw ValueError(
            QStringLiteral("No window type given with --window; %1").arg(expected).toStdString());
    }
    if (!WINDOW_TYPES.contains(*settings_.window_type)) {
        throw ValueError(QStringLiteral("Unknown window type \"%1\"; %2")
                             .arg(*settings_.window_type, expected)
                             .toStdString());
    }
}

int Application::start_app() {
    // The main window and the workers come with their own components; until then the start
    // ends here.
    return 0;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        exception_hook(std::current_exception());
        return false;
    }
}

}  // namespace tarvel::app
