#pragma once

// Archives made in the tests, with any member names and contents.

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tarvel::test {

inline bool write_zip(const std::string& path,
                      const std::vector<std::pair<std::string, QByteArray>>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    for (const auto& [name, content] : members) {
        // The contents outlive zip_close, which is when libzip reads them.
        zip_source_t* source = zip_source_buffer(archive, content.constData(),
                                                 static_cast<zip_uint64_t>(content.size()), 0);
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, 0) < 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// Makes the headers of the first member of the archive declare another unpacked size.
inline bool declare_size(const std::string& path, quint32 size) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    const int local = bytes.indexOf("PK\x03\x04");
    const int central = bytes.indexOf("PK\x01\x02");
    if (local < 0 || central < 0) {
        return false;
    }
    const QByteArray little{reinterpret_cast<const char*>(&size), 4};
    bytes.replace(local + 22, 4, little);
    bytes.replace(central + 24, 4, little);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// A member's name, compression method and content.
using ZipMember = std::tuple<std::string, int, std::string>;

// The members of an archive, checked for consistency; none when it cannot be opened.
inline std::vector<ZipMember> read_zip(const std::string& path) {
    std::vector<ZipMember> members;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, nullptr);
    if (archive == nullptr) {
        return members;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file == nullptr || zip_fread(file, content.data(), content.size()) !=
                                   static_cast<zip_int64_t>(content.size())) {
            content = "<unreadable>";
        }
        if (file != nullptr) {
            zip_fclose(file);
        }
        members.emplace_back(stat.name, stat.comp_method, std::move(content));
    }
    zip_discard(archive);
    return members;
}

}  // namespace tarvel::test
