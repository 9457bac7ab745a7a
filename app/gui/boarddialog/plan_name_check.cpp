/*
 * Tests a plan name character by character and refuses it at the first bad one.
 */
#include "app/gui/boarddialog/plan_name_check.h"

namespace tarvel::app {

bool is_valid_plan_name(const QString& name) {
    static const QString REFUSED = QStringLiteral("<>:\"/\\|?*");
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || REFUSED.contains(c)) {
            return false;
        }
    }
    // An empty name meets none of the refusals and is accepted.
    return true;
}

}  // namespace tarvel::app
