#pragma once

// Directories of unfinished work (the files of a save beside the plan, the place of a loaded
// archive's document), named "<prefix><process id>-XXXXXX". A process killed midway leaves its
// directory behind; the next one of the same prefix removes it, so that they never pile up
// on a flash drive or in the temporary directory.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tarvel::core {

// Removes the directories of the prefix in parent that no running process of this program
// owns (or older than a day); a directory that cannot be listed is left alone.
void remove_stale_work_directories(const QString& parent, const QString& prefix);

// Removes the stale directories of the prefix in parent (those of a process that no longer
// runs, or older than a day) and creates a new one there. An OSError when it cannot be made.
std::unique_ptr<QTemporaryDir> make_work_directory(const QString& parent, const QString& prefix);

}  // namespace tarvel::core
