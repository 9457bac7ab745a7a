#pragma once

// JSON documents on disk, with a size limit so that no file can exhaust memory.

#include <cstdint>
#include <string>

#include "core/elements/json_convertible.h"

namespace tarvel::core {

// The largest board document: a 10000-pin plan with a 100-point reference curve on every pin
// is written in about 60 MiB, with a test curve as well in twice that.
// Saving refuses a board whose document would be larger (plan_bounds.h).
inline constexpr std::int64_t MAX_PLAN_DOCUMENT_SIZE = std::int64_t{128} << 20;

// The text of a document file. A missing file is a FileNotFoundError, a file above
// MAX_PLAN_DOCUMENT_SIZE a ValueError naming the file (as shown_as, when given), a read failure
// an OSError.
std::string read_document_text(const std::string& path, const std::string& shown_as = {});

// The same for any file of at most max_size bytes; `kind` names what it is ("a curve file") in
// the refusal of a larger one.
std::string read_bounded_text(const std::string& path, const std::string& shown_as,
                              std::int64_t max_size, const std::string& kind);

// The text of a document file as a tree; invalid JSON is a ValueError naming the file.
Json parse_document_text(const char* begin, const char* end, const std::string& shown_as);

// A missing file is a FileNotFoundError, a file above MAX_PLAN_DOCUMENT_SIZE or invalid JSON
// (nesting too deep included) a ValueError naming the file (as shown_as, when given: the
// archive a document came from), a read failure an OSError.
Json read_json_file(const std::string& path, const std::string& shown_as = {});

}  // namespace tarvel::core
