#include "app/operator_question.h"

#include <QApplication>
#include <QWidget>

#include "app/running_error_window.h"

namespace tarvel::app {

bool a_question_is_open() {
    const QWidget* error_window = running_error_window().box();
    // Every modal window, not only the top one: a question may lie under the error window.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window != error_window && window->isVisible() && window->isModal()) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvel::app
