/*
 * Swaps a widget's cursor shape for Qt's blank one.
 */
#include "app/gui/boarddialog/hide_cursor.h"

#include <QCursor>

namespace tarvel::app {

void hide_cursor_on_widget(QWidget* widget) {
    widget->setCursor(QCursor(Qt::BlankCursor));
}

}  // namespace tarvel::app
