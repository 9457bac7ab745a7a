/*
 * Replaces a leading "~" or "~/" with the home directory; "~name/x" and a "~" further in stay
 * unchanged.
 */
#include "app/filemanager/user_path.h"

#include <QDir>

namespace tarvel::app {

QString expand_user(const QString& path) {
    if (path == QLatin1String("~")) {
        return QDir::homePath();
    }
    if (path.startsWith(QLatin1String("~/"))) {
        return QDir::homePath() + path.mid(1);
    }
    return path;
}

}  // namespace tarvel::app
