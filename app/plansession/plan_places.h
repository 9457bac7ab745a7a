#pragma once

// Where the plan files are, as the program's storage tells the plan session: kept apart so
// that the session needs nothing of the storage's own classes.

#include <QString>
#include <functional>
#include <optional>

namespace tarvel::app {

struct PlanPlaces {
    // The plan location now: the plan directory (placed plans) or the last plan file chosen
    // in a dialog; absent when there is none.
    std::function<std::optional<QString>()> reference_path;
    // Records the plan location that later calls of reference_path give.
    std::function<void(const std::optional<QString>&)> remember_path;
    // Plans are chosen in file dialogs (desktop) rather than placed in a directory.
    bool save_as_dialog = true;
    // With the dialogs, the directory of the default plan while none was chosen.
    QString default_dir;
};

}  // namespace tarvel::app
