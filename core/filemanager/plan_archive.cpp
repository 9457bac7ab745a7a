#include "core/filemanager/plan_archive.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "core/errors.h"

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

void extract_member(zip_t* archive, zip_uint64_t index, const std::string& name,
                    const QString& target, std::int64_t& budget) {
    std::unique_ptr<zip_file_t, MemberCloser> member(zip_fopen_index(archive, index, 0));
    if (!member) {
        throw ValueError("Cannot read archive member '" + name + "': " + zip_strerror(archive));
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw OSError("Cannot write '" + target.toStdString() +
                      "': " + out.errorString().toStdString());
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const zip_int64_t n = zip_fread(member.get(), buffer.data(), buffer.size());
        if (n < 0) {
            throw ValueError("Cannot read archive member '" + name +
                             "': " + zip_file_strerror(member.get()));
        }
        if (n == 0) {
            break;
        }
        // The declared sizes may lie: count what is really unpacked.
        budget -= n;
        if (budget < 0) {
            throw ValueError("Archive content is too large to be a board plan");
        }
        if (out.write(buffer.data(), n) != n) {
            throw OSError("Cannot write '" + target.toStdString() +
                          "': " + out.errorString().toStdString());
        }
    }
    if (!out.flush()) {
        throw OSError("Cannot write '" + target.toStdString() +
                      "': " + out.errorString().toStdString());
    }
}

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

std::string extract_archive(const std::string& archive_path, const std::string& directory,
                            std::int64_t max_size) {
    ArchivePtr archive = open_for_reading(archive_path);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);

    // Refuse oversized content before writing anything.
    std::int64_t declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            throw ValueError("Cannot read archive '" + archive_path +
                             "': " + zip_strerror(archive.get()));
        }
        if ((stat.valid & ZIP_STAT_SIZE) != 0) {
            if (stat.size > static_cast<zip_uint64_t>(max_size - declared)) {
                throw ValueError("Archive '" + archive_path + "' is too large to be a board plan");
            }
            declared += static_cast<std::int64_t>(stat.size);
        }
    }

    const QDir root(QString::fromStdString(directory));
    std::int64_t budget = max_size;
    std::string document;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw_name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (raw_name == nullptr) {
            throw ValueError("Cannot read archive '" + archive_path +
                             "': " + zip_strerror(archive.get()));
        }
        const std::string name = raw_name;
        const std::string reduced = reduce_member_name(name);
        if (reduced.empty()) {
            continue;
        }
        const QString target = root.filePath(QString::fromStdString(reduced));
        const bool is_directory = ends_with(name, "/") || ends_with(name, "\\");
        const QString parent = is_directory ? target : QFileInfo(target).path();
        if (!QDir().mkpath(parent)) {
            throw OSError("Cannot create directory '" + parent.toStdString() + "'");
        }
        if (is_directory) {
            continue;
        }
        extract_member(archive.get(), index, name, target, budget);
        if (document.empty() && ends_with(name, ".json")) {
            document = target.toStdString();
        }
    }
    return document;
}

void write_stored_archive(const std::string& archive_path,
                          const std::vector<ArchiveMember>& members) {
    int code = 0;
    ArchivePtr archive(zip_open(archive_path.c_str(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!archive) {
        throw OSError("Cannot create archive '" + archive_path + "': " + zip_error_text(code));
    }
    for (const auto& [name, file] : members) {
        zip_source_t* source = zip_source_file(archive.get(), file.c_str(), 0, 0);
        if (source == nullptr) {
            throw OSError("Cannot add '" + file +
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
