#pragma once

// Writes that survive a pulled drive or a crash: flushed to the device and put in place by
// one rename, so the old file or the new one is there, never a broken one.

#include <string>

namespace tarvel::core {

// Flushes the file's data to its device. An OSError on failure, naming the file as shown_as
// (when given: the file the operator knows of a work file).
void flush_file_to_device(const std::string& path, const std::string& shown_as = {});

// Renames source over target (both in the same directory) and flushes the directory entry to
// the device; an existing target's permission bits pass to the new file. The target is
// untouched when this fails with an OSError.
void replace_file(const std::string& source, const std::string& target);

}  // namespace tarvel::core
