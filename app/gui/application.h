#pragma once

// The program's toolkit application object. Its construction reads the command line and
// loads the translation before any window exists; errors that escape an event handler are
// routed to the error window and the program goes on.

#include <QApplication>
#include <QString>
#include <QTranslator>

#include "app/command_line.h"
#include "app/configuration.h"

namespace tarvel::app {

class Application : public QApplication {
    Q_OBJECT

  public:
    // `argc` and `argv` must outlive the object, as for any QApplication. Raises
    // appcore::OptionParserExit for -h/--help and malformed command lines, and an Error when the
    // window type is unknown.
    Application(int& argc, char** argv);

    // The program's run; its exit status.
    int start_app();

    bool notify(QObject* receiver, QEvent* event) override;

    const DerivedSettings& settings() const { return settings_; }
    const Configuration& configuration() const { return config_; }
    // The directory of the application's icon and translation.
    const QString& gui_dir() const { return gui_dir_; }

  private:
    void load_translation();
    void check_window_type() const;

    Configuration config_;
    DerivedSettings settings_;
    QString gui_dir_;
    QTranslator translator_;
};

}  // namespace tarvel::app
