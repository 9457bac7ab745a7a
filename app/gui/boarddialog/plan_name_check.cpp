/*
 * Vets a typed plan name before it becomes a file name, characters first and length second, so a
 * name with both faults is reported for its characters.
 */
#include "app/gui/boarddialog/plan_name_check.h"

namespace tarvel::app {

namespace {

bool has_bad_characters(const QString& name) {
    static const QString REFUSED = QStringLiteral("<>:\"/\\|?*");
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        return true;
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || REFUSED.contains(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString with_plan_extension(const QString& name) {
    return name.endsWith(QLatin1String(".uzf"), Qt::CaseInsensitive)
               ? name
               : name + QStringLiteral(".uzf");
}

PlanNameVerdict check_plan_name(const QString& name) {
    if (has_bad_characters(name)) {
        return PlanNameVerdict::BAD_CHARACTERS;
    }
    // The limit is on UTF-8 bytes with the extension: 125 Cyrillic letters take 250 + 4 = 254 and
    // pass, 126 take 256 and do not.
    if (with_plan_extension(name).toUtf8().size() > MAX_PLAN_FILE_NAME_BYTES) {
        return PlanNameVerdict::TOO_LONG;
    }
    return PlanNameVerdict::VALID;
}

}  // namespace tarvel::app
