#pragma once

#include <QWidget>

namespace tarvel::app {

// Gives the widget a blank mouse cursor (touch screens have no pointer to show).
void hide_cursor_on_widget(QWidget* widget);

}  // namespace tarvel::app
