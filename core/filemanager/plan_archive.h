#pragma once

// The zip archives of test plans, through libzip: safe extraction of the members a plan
// needs and writing of stored (uncompressed) members.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/elements/board_image.h"
#include "core/filemanager/json_file.h"

namespace tarvel::core {

// A member name reduced to a path inside the extraction directory: drive, leading
// separators, "." and ".." steps dropped, "\" taken as a separator. Empty when nothing is left.
std::string reduce_member_name(const std::string& name);

// The most members a board archive may hold; a plan needs two.
inline constexpr std::int64_t MAX_ARCHIVE_MEMBERS = 1000;
// The most all extracted members together may unpack to: a document and an image.
inline constexpr std::int64_t MAX_ARCHIVE_CONTENT =
    MAX_PLAN_DOCUMENT_SIZE + MAX_BOARD_IMAGE_FILE_SIZE;

// The document of an archive, read into memory, and where it lies among the extracted images
// (its directory is created; the document itself is not written).
struct ExtractedPlan {
    std::string document_path;  // empty when the archive holds no document
    std::string document_text;
};

// Extracts what loading needs below directory (which must exist): the first member whose name
// ends in ".json", into memory, and the members named as images (".png", ".jpg", ".jpeg",
// ".bmp" in any letter case), as files. A missing archive is a FileNotFoundError; not a zip
// archive, a broken member, more than MAX_ARCHIVE_MEMBERS members, two members whose reduced names
// are the same, a document above MAX_PLAN_DOCUMENT_SIZE, an image above MAX_BOARD_IMAGE_FILE_SIZE
// or a member that unpacks to another size than its headers declare a ValueError; a failure to
// write an OSError.
ExtractedPlan extract_archive(const std::string& archive_path, const std::string& directory);

// A member's name and its content, in pieces.
struct ArchiveMember {
    std::string name;
    std::vector<std::string_view> content;
};

// Creates a new archive (the path must not exist yet) holding the members, stored and in
// the order given, straight from memory. An OSError on failure.
void write_stored_archive(const std::string& archive_path,
                          const std::vector<ArchiveMember>& members);

}  // namespace tarvel::core
