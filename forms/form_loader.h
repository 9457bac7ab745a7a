#pragma once

// Designer forms loaded at run time onto an existing window (a QMainWindow, a QDialog or a
// plain QWidget): the form's title, layouts, central widget and children become the
// window's own. Code finds the widgets it needs by object name; a form that lacks one is a
// FormError naming the form and the widget, raised where the form is loaded, never a null
// pointer at the first touch.

#include <QObject>
#include <QString>
#include <QWidget>

#include "core/errors.h"

namespace tarvel::forms {

TARVEL_DERIVED_ERROR(FormError, RuntimeError);

// Loads the form file `form_path` onto `window`. Images named in the form are found relative
// to the form's directory. Raises FormError when the file cannot be read or is no form.
void load_form_onto(QWidget* window, const QString& form_path);

// The form file that was last loaded onto `window`, for error texts; empty when none was.
QString loaded_form_path(const QWidget* window);

// Raises FormError naming the form of `window` and `name`, expecting `type`.
[[noreturn]] void raise_missing_child(const QWidget* window, const QString& name, const char* type);

// The descendant of `window` (widget, layout or other object) named `name` and of type T;
// raises FormError naming the form and the child when there is none.
template <typename T>
T* required_child(const QWidget* window, const QString& name) {
    T* child = window->findChild<T*>(name);
    if (child == nullptr) {
        raise_missing_child(window, name, T::staticMetaObject.className());
    }
    return child;
}

}  // namespace tarvel::forms
