#pragma once

// The zip archives of test plans, through libzip: safe extraction of every member and
// writing of stored (uncompressed) members.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/filemanager/json_file.h"

namespace tarvel::core {

// A member name reduced to a path inside the extraction directory: drive, leading
// separators, "." and ".." steps dropped, "\" taken as a separator. Empty when nothing is left.
std::string reduce_member_name(const std::string& name);

// Extracts every member of the archive below directory (which must exist) and returns the
// extracted path of the first member whose name ends in ".json", or an empty text when there
// is none. A missing archive is a FileNotFoundError; not a zip archive, a broken member or
// content above max_size bytes a ValueError; a failure to write an OSError.
std::string extract_archive(const std::string& archive_path, const std::string& directory,
                            std::int64_t max_size = MAX_PLAN_FILE_SIZE);

// (member name, path of the file holding its content)
using ArchiveMember = std::pair<std::string, std::string>;

// Creates a new archive (the path must not exist yet) holding the members, stored and in
// the order given. An OSError on failure.
void write_stored_archive(const std::string& archive_path,
                          const std::vector<ArchiveMember>& members);

}  // namespace tarvel::core
