#pragma once

// Writes that survive a pulled drive or a crash: flushed to the device and put in place by
// one rename, so the old file or the new one is there, never a broken one.

#include <string>

namespace tarvel::core {

// Flushes the file's data to its device. An OSError on failure.
void flush_file_to_device(const std::string& path);

// Renames source over target (both in the same directory) and flushes the directory entry.
// The target is untouched when this fails with an OSError.
void replace_file(const std::string& source, const std::string& target);

// The system-wide file-system flush.
void flush_file_systems();

}  // namespace tarvel::core
