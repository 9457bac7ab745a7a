/*
 * Reads members of a zip archive into memory and writes new archives with uncompressed members.
 * Constructing a PlanArchive lists the files once, under reduced names that must be unique; read
 * looks a member up in that list, checks its declared size and has read_member unpack it by index
 * through the open handle. Writing does not use the class: members are queued on a new archive,
 * and zip_close then produces the output. Ownership of libzip handles and sources moves at certain
 * calls, which decides who frees them on each error path.
 */
#include "core/filemanager/plan_archive.h"

#include <zip.h>

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <set>

#include "core/elements/json_document.h"
#include "core/errors.h"
#include "core/filemanager/archive_file.h"

namespace tarvel::core {
namespace {

// A failed zip_open leaves only a code and no handle to ask for a message. The text is copied
// before zip_error_fini, which may free the string.
std::string zip_error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Discarding frees the handle without writing, so an exception before zip_close drops the queued
// members.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct MemberCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

ArchivePtr open_for_reading(const std::string& path) {
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        throw FileNotFoundError("No such file: '" + path + "'");
    }
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        // The file can vanish between the isFile test and zip_open, so a missing file is handled
        // here as well.
        if (code == ZIP_ER_NOENT) {
            throw FileNotFoundError("No such file: '" + path + "'");
        }
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ) {
            throw OSError("Cannot read archive '" + path + "': " + zip_error_text(code));
        }
        throw ValueError("File '" + path +
                         "' is not a valid board archive: " + zip_error_text(code));
    }
    return ArchivePtr(archive);
}

// The member's content, with room for a parser's padding after it. The declared size is
// checked against the limit before, and the content against the declared size: a member
// that unpacks to more than its headers say is read no further than one byte beyond.
std::string read_member(zip_t* archive, const std::string& archive_path, zip_uint64_t index,
                        const std::string& name, zip_uint64_t declared_size) {
    std::unique_ptr<zip_file_t, MemberCloser> member(zip_fopen_index(archive, index, 0));
    if (!member) {
        throw ValueError("Cannot read member '" + name + "' of archive '" + archive_path +
                         "': " + zip_strerror(archive));
    }
    // The extra byte shows up a member that is longer than declared. With 100 bytes declared, 101
    // are asked for: a correct member stops at 100, a longer one reaches 101 and a truncated one
    // stays below 100, and the last two fail the comparison after the loop. An empty member asks
    // for one byte, gets none and yields an empty string.
    const auto wanted = static_cast<std::size_t>(declared_size) + 1;
    std::string content = JsonDocument::text_buffer(wanted);
    content.resize(wanted);
    std::size_t at = 0;
    while (at < wanted) {
        const zip_int64_t n = zip_fread(member.get(), content.data() + at, wanted - at);
        if (n < 0) {
            throw ValueError("Cannot read member '" + name + "' of archive '" + archive_path +
                             "': " + zip_file_strerror(member.get()));
        }
        if (n == 0) {
            break;
        }
        at += static_cast<std::size_t>(n);
    }
    if (at != declared_size) {
        throw ValueError("Member '" + name + "' of archive '" + archive_path +
                         "' does not unpack to the size its headers declare");
    }
    content.resize(at);
    return content;
}

}  // namespace

// Steps are dropped, not resolved: "C:\plans\..\a.json" loses its drive, splits into "plans", ".."
// and "a.json", and becomes "plans/a.json".
std::string reduce_member_name(const std::string& name) {
    QString text = QString::fromStdString(name);
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.size() >= 2 && text[1] == QLatin1Char(':') && text[0].isLetter()) {
        text.remove(0, 2);
    }
    QStringList kept;
    for (const QString& step : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step != QLatin1String(".") && step != QLatin1String("..")) {
            kept.push_back(step);
        }
    }
    return kept.join(QLatin1Char('/')).toStdString();
}

void PlanArchive::Closer::operator()(zip_t* archive) const {
    zip_discard(archive);
}

// path_ must stay declared before archive_: the argument has been moved away by then, and the
// archive is opened through path_.
PlanArchive::PlanArchive(std::string path)
    : path_(std::move(path)), archive_(open_for_reading(path_).release()) {
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    if (count > MAX_ARCHIVE_MEMBERS) {
        throw ValueError("Archive '" + path_ + "' has " + std::to_string(count) +
                         " members, too many for a board plan");
    }
    std::set<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip_stat_index(archive_.get(), index, ZIP_FL_ENC_GUESS, &stat) != 0 ||
            (stat.valid & ZIP_STAT_NAME) == 0) {
            throw ValueError("Cannot read archive '" + path_ +
                             "': " + zip_strerror(archive_.get()));
        }
        const std::string name = stat.name;
        std::string reduced = reduce_member_name(name);
        // The raw name is tested because reducing it removes the trailing separator that marks a
        // directory. Skipping comes before the duplicate check, so directories never count as
        // duplicates.
        if (reduced.empty() || ends_with(name, "/") || ends_with(name, "\\")) {
            continue;
        }
        // Lookups go by reduced name, so "a.json" and "./a.json" in one archive would be
        // ambiguous.
        if (!names.insert(reduced).second) {
            throw ValueError("Archive '" + path_ + "' holds two members named '" + reduced + "'");
        }
        if (document_name_.empty() && ends_with(name, ".json")) {
            document_name_ = reduced;
        }
        // An unknown size is only recorded here; the archive still opens, and an error arises only
        // if that member is read.
        const bool size_known = (stat.valid & ZIP_STAT_SIZE) != 0;
        members_.push_back(
            {index, name, std::move(reduced), size_known ? stat.size : 0, size_known});
    }
}

PlanArchive::~PlanArchive() = default;

std::vector<std::string> PlanArchive::member_names() const {
    std::vector<std::string> names;
    names.reserve(members_.size());
    for (const Member& member : members_) {
        names.push_back(member.reduced);
    }
    return names;
}

std::string PlanArchive::read(const std::string& name, std::int64_t max_size) const {
    const auto member = std::find_if(members_.begin(), members_.end(),
                                     [&](const Member& m) { return m.reduced == name; });
    if (member == members_.end()) {
        throw ValueError("Archive '" + path_ + "' holds no member '" + name + "'");
    }
    // This check has to precede the size limit, because an undeclared size is stored as 0 and
    // would pass it. The limit itself is inclusive, and max_size must not be negative, as it is
    // compared unsigned.
    if (!member->size_known) {
        throw ValueError("Member '" + member->name + "' of archive '" + path_ +
                         "' declares no size");
    }
    if (member->size > static_cast<std::uint64_t>(max_size)) {
        throw ValueError("Member '" + member->name + "' of archive '" + path_ + "' is too large (" +
                         std::to_string(member->size) + " bytes, at most " +
                         std::to_string(max_size) + ")");
    }
    return read_member(archive_.get(), path_, member->index, member->name, member->size);
}

void write_stored_archive(const std::string& archive_path,
                          const std::vector<ArchiveMember>& members, const std::string& shown_as) {
    const std::string& shown = shown_as.empty() ? archive_path : shown_as;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* file = new_archive_file_source(archive_path, &error);
    zip_t* opened =
        file != nullptr ? zip_open_from_source(file, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    // zip_open_from_source takes over the source only on success, so after a failure it is freed
    // here, unless creating it was what failed.
    if (opened == nullptr) {
        if (file != nullptr) {
            zip_source_free(file);
        }
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw OSError("Cannot create archive '" + shown + "': " + text);
    }
    zip_error_fini(&error);
    ArchivePtr archive(opened);
    for (const auto& [name, content] : members) {
        // The contents outlive zip_close, which is when libzip reads them; it only reads them.
        std::vector<zip_buffer_fragment_t> fragments;
        // libzip copies this list of fragments but not the bytes they point to, so the vector may
        // end with each round.
        for (const std::string_view piece : content) {
            fragments.push_back(
                {reinterpret_cast<zip_uint8_t*>(const_cast<char*>(piece.data())), piece.size()});
        }
        zip_source_t* source =
            zip_source_buffer_fragment(archive.get(), fragments.data(), fragments.size(), 0);
        if (source == nullptr) {
            throw OSError("Cannot add '" + name +
                          "' to the archive: " + zip_strerror(archive.get()));
        }
        const zip_int64_t index =
            zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // As above, a failed add leaves the source with the caller; after a successful one the
        // archive owns it, and later errors must not free it.
        if (index < 0) {
            zip_source_free(source);
            throw OSError("Cannot add '" + name +
                          "' to the archive: " + zip_strerror(archive.get()));
        }
        // Without this call libzip would compress the member with its default method.
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE,
                                     0) != 0) {
            throw OSError("Cannot store '" + name +
                          "' in the archive: " + zip_strerror(archive.get()));
        }
    }
    // A failed zip_close leaves the handle allocated, so archive still has to discard it. Only
    // success frees it, hence the release afterwards, which prevents a second free.
    if (zip_close(archive.get()) != 0) {
        throw OSError("Cannot write archive '" + shown + "': " + zip_strerror(archive.get()));
    }
    archive.release();  // closed and freed by zip_close
}

}  // namespace tarvel::core
