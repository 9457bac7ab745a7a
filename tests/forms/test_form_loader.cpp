/*
 * Writes small Qt Designer forms into a temporary directory and loads them onto windows that
 * already exist. `write_form` builds the XML for a given root class, and `expect_loaded_onto` runs
 * the same checks for each window type: title and children come from the form, the object name
 * stays the window's own. The remaining tests cover failures, where a FormError has to contain the
 * path of the form, both when loading fails and when a child is looked up later.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "forms/form_loader.h"

namespace tarvel::forms::test {
namespace {

// A form whose root is `root_class`, holding a label "label_status" and a layout "main_layout".
QString write_form(const QTemporaryDir& dir, const QString& root_class) {
    // A QMainWindow manages its own layout and shows its content through a central widget, so for
    // that root the layout is wrapped in one. Other roots hold the layout directly.
    const bool main_window = root_class == QLatin1String("QMainWindow");
    const QString children = QStringLiteral(
        "<layout class=\"QVBoxLayout\" name=\"main_layout\"><item>"
        "<widget class=\"QLabel\" name=\"label_status\"><property name=\"text\">"
        "<string>Ready</string></property></widget></item></layout>");
    const QString body =
        main_window ? "<widget class=\"QWidget\" name=\"central\">" + children + "</widget>"
                    : children;
    const QString path = dir.filePath(root_class + ".ui");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\">"
                              "<class>Form</class><widget class=\"%1\" name=\"Form\">"
                              "<property name=\"windowTitle\"><string>Loaded</string></property>"
                              "%2</widget></ui>")
                   .arg(root_class, body)
                   .toUtf8());
    // The QFile is destroyed on return, which flushes and closes it, so the caller can load the
    // complete form at once.
    return path;
}

template <typename Window>
void expect_loaded_onto(const QString& root_class) {
    QTemporaryDir dir;
    Window window;
    // The form calls its root "Form". Setting another name before loading shows whether the loader
    // leaves the window's name alone.
    window.setObjectName(QStringLiteral("my_window"));
    load_form_onto(&window, write_form(dir, root_class));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Loaded")) << root_class.toStdString();
    EXPECT_EQ(window.objectName(), QStringLiteral("my_window"));
    EXPECT_EQ(required_child<QLabel>(&window, QStringLiteral("label_status"))->text(),
              QStringLiteral("Ready"));
    // A layout is a QObject but no widget, so this checks that the lookup is not limited to
    // widgets.
    EXPECT_NE(required_child<QVBoxLayout>(&window, QStringLiteral("main_layout")), nullptr);
}

TEST(FormLoader, LoadsOntoDialogsMainWindowsAndPlainWidgets) {
    expect_loaded_onto<QDialog>(QStringLiteral("QDialog"));
    expect_loaded_onto<QWidget>(QStringLiteral("QWidget"));
    expect_loaded_onto<QMainWindow>(QStringLiteral("QMainWindow"));
    // The shared checks would also pass if the central widget were merely some child, so this one
    // asks the window itself for it.
    QMainWindow window;
    QTemporaryDir dir;
    load_form_onto(&window, write_form(dir, QStringLiteral("QMainWindow")));
    EXPECT_EQ(window.centralWidget()->objectName(), QStringLiteral("central"));
}

TEST(FormLoader, AMissingOrMistypedWidgetNamesTheFormAndTheWidget) {
    QTemporaryDir dir;
    QDialog dialog;
    const QString form = write_form(dir, QStringLiteral("QDialog"));
    load_form_onto(&dialog, form);
    // The first name is not in the form at all; the second exists but is a QLabel, so asking for a
    // QPushButton has to fail as well. Each lambda has its own type, and the std::function
    // wrappers give the list a single one.
    for (const auto& lookup :
         {std::function<void()>(
              [&] { required_child<QPushButton>(&dialog, QStringLiteral("btn_ok")); }),
          std::function<void()>(
              [&] { required_child<QPushButton>(&dialog, QStringLiteral("label_status")); })}) {
        try {
            lookup();
            ADD_FAILURE() << "no error";
        } catch (const FormError& e) {
            const QString message = QString::fromStdString(e.message());
            // The lookup is given only the dialog and a name, so the form's path has to be kept
            // from the time of loading.
            EXPECT_TRUE(message.contains(form)) << e.what();
            EXPECT_TRUE(message.contains(QStringLiteral("QPushButton"))) << e.what();
        }
    }
}

TEST(FormLoader, AnUnreadableOrBrokenFormIsAnErrorNamingIt) {
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.ui"));
    QFile file(broken);
    file.open(QIODevice::WriteOnly);
    // The text ends inside a tag, so the file opens and reads normally and the failure has to come
    // from parsing. The other path fails earlier, at opening.
    file.write("<ui version=\"4.0\"><widget");
    file.close();
    for (const QString& path : {dir.filePath(QStringLiteral("missing.ui")), broken}) {
        QWidget widget;
        try {
            load_form_onto(&widget, path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const FormError& e) {
            EXPECT_TRUE(QString::fromStdString(e.message()).contains(path)) << e.what();
        }
    }
}

}  // namespace
}  // namespace tarvel::forms::test
