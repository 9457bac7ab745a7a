#pragma once

// JSON documents on disk, with a size limit so that no file can exhaust memory.

#include <cstdint>
#include <string>

#include "core/elements/json_convertible.h"

namespace tarvel::core {

// The largest document, archive member or archive content read as a plan.
inline constexpr std::int64_t MAX_PLAN_FILE_SIZE = std::int64_t{1} << 30;

// A missing file is a FileNotFoundError, a file above MAX_PLAN_FILE_SIZE or invalid JSON a
// ValueError, a read failure an OSError.
Json read_json_file(const std::string& path);

}  // namespace tarvel::core
