#include "core/filemanager/plan_archive.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "core/elements/json_document.h"
#include "core/errors.h"
#include "core/filemanager/archive_file.h"

namespace tarvel::core {
namespace {

std::string zip_error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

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

void write_file(const QString& target, const std::string& content) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(content.data(), static_cast<qint64>(content.size())) !=
            static_cast<qint64>(content.size()) ||
        !out.flush()) {
        throw OSError("Cannot write '" + target.toStdString() +
                      "': " + out.errorString().toStdString());
    }
}

bool is_image_name(const std::string& name) {
    const QString text = QString::fromStdString(name);
    for (const char* extension : {".png", ".jpg", ".jpeg", ".bmp"}) {
        if (text.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

struct Wanted {
    zip_uint64_t index;
    std::string name;
    std::string reduced;
    zip_uint64_t size;
    bool is_document;
};

}  // namespace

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

ExtractedPlan extract_archive(const std::string& archive_path, const std::string& directory) {
    ArchivePtr archive = open_for_reading(archive_path);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count > MAX_ARCHIVE_MEMBERS) {
        throw ValueError("Archive '" + archive_path + "' has " + std::to_string(count) +
                         " members, too many for a board plan");
    }

    // Chosen and checked before anything is written.
    std::vector<Wanted> wanted;
    std::set<std::string> names;
    bool document_found = false;
    std::int64_t declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_GUESS, &stat) != 0 ||
            (stat.valid & ZIP_STAT_NAME) == 0) {
            throw ValueError("Cannot read archive '" + archive_path +
                             "': " + zip_strerror(archive.get()));
        }
        const std::string name = stat.name;
        const std::string reduced = reduce_member_name(name);
        if (reduced.empty() || ends_with(name, "/") || ends_with(name, "\\")) {
            continue;
        }
        if (!names.insert(reduced).second) {
            throw ValueError("Archive '" + archive_path + "' holds two members named '" + reduced +
                             "'");
        }
        const bool is_document = !document_found && ends_with(name, ".json");
        if (!is_document && !is_image_name(name)) {
            continue;
        }
        document_found = document_found || is_document;
        if ((stat.valid & ZIP_STAT_SIZE) == 0) {
            throw ValueError("Member '" + name + "' of archive '" + archive_path +
                             "' declares no size");
        }
        const std::int64_t limit = is_document ? MAX_PLAN_DOCUMENT_SIZE : MAX_BOARD_IMAGE_FILE_SIZE;
        if (stat.size > static_cast<zip_uint64_t>(limit) ||
            stat.size > static_cast<zip_uint64_t>(MAX_ARCHIVE_CONTENT - declared)) {
            throw ValueError("Member '" + name + "' of archive '" + archive_path +
                             "' is too large to be " +
                             (is_document ? "a board document" : "a board photograph"));
        }
        declared += static_cast<std::int64_t>(stat.size);
        wanted.push_back({index, name, reduced, stat.size, is_document});
    }

    const QDir root(QString::fromStdString(directory));
    ExtractedPlan plan;
    for (const Wanted& member : wanted) {
        const QString target = root.filePath(QString::fromStdString(member.reduced));
        const QString parent = QFileInfo(target).path();
        if (!QDir().mkpath(parent)) {
            throw OSError("Cannot create directory '" + parent.toStdString() + "'");
        }
        std::string content =
            read_member(archive.get(), archive_path, member.index, member.name, member.size);
        if (member.is_document) {
            plan.document_path = target.toStdString();
            plan.document_text = std::move(content);
        } else {
            write_file(target, content);
        }
    }
    return plan;
}

void write_stored_archive(const std::string& archive_path,
                          const std::vector<ArchiveMember>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* file = new_archive_file_source(archive_path, &error);
    zip_t* opened =
        file != nullptr ? zip_open_from_source(file, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (opened == nullptr) {
        if (file != nullptr) {
            zip_source_free(file);
        }
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw OSError("Cannot create archive '" + archive_path + "': " + text);
    }
    zip_error_fini(&error);
    ArchivePtr archive(opened);
    for (const auto& [name, content] : members) {
        // The contents outlive zip_close, which is when libzip reads them; it only reads them.
        std::vector<zip_buffer_fragment_t> fragments;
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
        if (index < 0) {
            zip_source_free(source);
            throw OSError("Cannot add '" + name +
                          "' to the archive: " + zip_strerror(archive.get()));
        }
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE,
                                     0) != 0) {
            throw OSError("Cannot store '" + name +
                          "' in the archive: " + zip_strerror(archive.get()));
        }
    }
    if (zip_close(archive.get()) != 0) {
        throw OSError("Cannot write archive '" + archive_path +
                      "': " + zip_strerror(archive.get()));
    }
    archive.release();  // closed and freed by zip_close
}

}  // namespace tarvel::core
