/*
 * Finds a free default name by counting up, and fits long names to a length by cutting out their
 * middle.
 */
#include "app/gui/boarddialog/board_names.h"

namespace tarvel::app {

QString get_default_board_name(const QStringList& boards) {
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("board %1").arg(i);
        if (!boards.contains(name + QStringLiteral(".uzf"))) {
            return name;
        }
    }
}

QString get_shortened_name(const QString& name, int max_length) {
    constexpr int TAIL = 5;
    constexpr int HEAD_CUT = 8;  // the "..." and the tail
    if (name.size() <= max_length) {
        return name;
    }
    // With max_length 60, a 70-character name keeps 52 + 3 + 5 = 60 characters.
    return name.left(max_length - HEAD_CUT) + QStringLiteral("...") + name.right(TAIL);
}

}  // namespace tarvel::app
