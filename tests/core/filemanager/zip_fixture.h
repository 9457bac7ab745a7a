#pragma once

// Archives made in the tests, with any member names and contents.

#include <zip.h>

#include <QByteArray>
#include <string>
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

}  // namespace tarvel::test
