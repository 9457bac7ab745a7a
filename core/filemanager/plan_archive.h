#pragma once

// The zip archives of test plans, through libzip: reading the members a plan needs and
// writing of stored (uncompressed) members.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct zip;

namespace tarvel::core {

// A member name reduced to a path inside the archive's directory: drive, leading
// separators, "." and ".." steps dropped, "\" taken as a separator. Empty when nothing is left.
std::string reduce_member_name(const std::string& name);

// The most members a board archive may hold; a plan needs two.
inline constexpr std::int64_t MAX_ARCHIVE_MEMBERS = 1000;

// A board archive open for reading. Only the members that loading asks for are unpacked, into
// memory and each within its own bound; nothing is written to the drive, so no name or member
// of an archive can make a valid plan unloadable.
class PlanArchive {
  public:
    // A missing archive is a FileNotFoundError; not a zip archive, more than MAX_ARCHIVE_MEMBERS
    // members, or two members whose reduced names are the same a ValueError naming the archive.
    explicit PlanArchive(std::string path);
    ~PlanArchive();
    PlanArchive(const PlanArchive&) = delete;
    PlanArchive& operator=(const PlanArchive&) = delete;

    const std::string& path() const { return path_; }
    // The reduced names of the files (not the directories), in archive order.
    std::vector<std::string> member_names() const;
    // The reduced name of the first member whose name ends in ".json"; empty when none does.
    const std::string& document_name() const { return document_name_; }
    // The content of the member of the reduced name, with room for a parser's padding after
    // it. A ValueError naming the archive and the member when it is broken, declares more than
    // max_size bytes or unpacks to another size than its headers declare.
    std::string read(const std::string& name, std::int64_t max_size) const;

  private:
    struct Member {
        std::uint64_t index;
        std::string name;
        std::string reduced;
        std::uint64_t size;
        bool size_known;
    };
    struct Closer {
        void operator()(zip* archive) const;
    };

    std::string path_;
    std::unique_ptr<zip, Closer> archive_;
    std::vector<Member> members_;
    std::string document_name_;
};

// A member's name and its content, in pieces.
struct ArchiveMember {
    std::string name;
    std::vector<std::string_view> content;
};

// Creates a new archive (the path must not exist yet) holding the members, stored and in
// the order given, straight from memory. An OSError on failure, naming the archive as shown_as
// (when given: the plan that a work file is to become).
void write_stored_archive(const std::string& archive_path,
                          const std::vector<ArchiveMember>& members,
                          const std::string& shown_as = {});

}  // namespace tarvel::core
