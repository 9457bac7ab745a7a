#include "app/toolkit_arguments.h"

namespace tarvel::app {
namespace {

// Options of QGuiApplication, QApplication and the X11 platform that take a value, and those
// that do not.
const QStringList WITH_VALUE = {
    QStringLiteral("-platform"),
    QStringLiteral("-platformpluginpath"),
    QStringLiteral("-platformtheme"),
    QStringLiteral("-plugin"),
    QStringLiteral("-qwindowgeometry"),
    QStringLiteral("-qwindowicon"),
    QStringLiteral("-qwindowtitle"),
    QStringLiteral("-session"),
    QStringLiteral("-style"),
    QStringLiteral("-stylesheet"),
    QStringLiteral("-display"),
    QStringLiteral("-geometry"),
    QStringLiteral("-title"),
    QStringLiteral("-name"),
    QStringLiteral("-qmljsdebugger"),
    QStringLiteral("-visual"),
    QStringLiteral("-im"),
};
const QStringList WITHOUT_VALUE = {
    QStringLiteral("-reverse"), QStringLiteral("-widgetcount"), QStringLiteral("-nograb"),
    QStringLiteral("-dograb"),  QStringLiteral("-sync"),        QStringLiteral("-testability"),
};

}  // namespace

QStringList without_toolkit_arguments(const QStringList& arguments) {
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        // The toolkit takes "--platform" for "-platform" as well.
        const QString& given = arguments[i];
        const QString argument = given.startsWith(QLatin1String("--")) ? given.mid(1) : given;
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        if (WITHOUT_VALUE.contains(argument)) {
            continue;
        }
        if (WITH_VALUE.contains(name)) {
            if (name == argument) {
                ++i;  // the value is the next argument
            }
            continue;
        }
        kept << given;
    }
    return kept;
}

}  // namespace tarvel::app
