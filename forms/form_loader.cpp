#include "forms/form_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUiLoader>
#include <QVariant>

namespace tarvel::forms {

namespace {

const char* const FORM_PROPERTY = "tarvel_form_path";

// Hands out the existing window when the loader asks for the form's root widget (the only
// one asked for without a parent), so that the form is built onto that window.
class OntoWindowLoader : public QUiLoader {
  public:
    explicit OntoWindowLoader(QWidget* window) : window_(window) {}

    QWidget* createWidget(const QString& class_name, QWidget* parent,
                          const QString& name) override {
        if (parent == nullptr && !root_given_) {
            root_given_ = true;
            return window_;
        }
        return QUiLoader::createWidget(class_name, parent, name);
    }

  private:
    QWidget* window_;
    bool root_given_ = false;
};

std::string describe(const QString& form_path, const QString& problem) {
    return QStringLiteral("Form %1: %2").arg(form_path, problem).toStdString();
}

}  // namespace

void load_form_onto(QWidget* window, const QString& form_path) {
    QFile file(form_path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FormError(describe(form_path, file.errorString()));
    }
    OntoWindowLoader loader(window);
    loader.setWorkingDirectory(QFileInfo(form_path).absoluteDir());
    const QString object_name = window->objectName();
    QWidget* root = loader.load(&file);
    if (root != window) {
        throw FormError(describe(form_path, loader.errorString().isEmpty()
                                                ? QStringLiteral("not a form")
                                                : loader.errorString()));
    }
    // The form's root name must not replace the name the code gave its window.
    if (!object_name.isEmpty()) {
        window->setObjectName(object_name);
    }
    window->setProperty(FORM_PROPERTY, form_path);
}

QString loaded_form_path(const QWidget* window) {
    return window->property(FORM_PROPERTY).toString();
}

void raise_missing_child(const QWidget* window, const QString& name, const char* type) {
    const QString form = loaded_form_path(window);
    throw FormError(describe(form.isEmpty() ? QStringLiteral("(none loaded)") : form,
                             QStringLiteral("no %1 named \"%2\"").arg(QLatin1String(type), name)));
}

}  // namespace tarvel::forms
