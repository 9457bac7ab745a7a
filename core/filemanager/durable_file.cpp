/*
 * Flushes a file's data through a descriptor, and swaps a finished file into place by rename. The
 * swap does not flush the source's data by an fsync of its own, so a caller that needs the new
 * content durable flushes the source first. A failed open, fsync, chmod or rename of these files
 * becomes an OSError with the errno text.
 */
#include "core/filemanager/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/errors.h"

namespace tarvel::core {
namespace {

std::string system_error_text() {
    return std::strerror(errno);
}

void fsync_path(const std::string& path, int flags, const std::string& shown_as) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        throw OSError("Cannot open '" + shown_as + "': " + system_error_text());
    }
    const bool ok = ::fsync(fd) == 0;
    // Taken before close, which may overwrite errno.
    const std::string error = ok ? std::string() : system_error_text();
    ::close(fd);
    if (!ok) {
        throw OSError("Cannot flush '" + shown_as + "' to its device: " + error);
    }
}

}  // namespace

void flush_file_to_device(const std::string& path, const std::string& shown_as) {
    fsync_path(path, O_RDONLY, shown_as.empty() ? path : shown_as);
}

void replace_file(const std::string& source, const std::string& target) {
    struct stat old;
    // The mode is set before the rename, so the new file never appears under the target's name
    // with other permissions. The mask drops the file type bits: 0100644 becomes 0644.
    if (::stat(target.c_str(), &old) == 0 && ::chmod(source.c_str(), old.st_mode & 07777) != 0) {
        throw OSError("Cannot keep the mode of '" + target + "': " + system_error_text());
    }
    if (std::rename(source.c_str(), target.c_str()) != 0) {
        throw OSError("Cannot replace '" + target + "': " + system_error_text());
    }
    // The directory entry must reach the device too. Some file systems refuse to flush a
    // directory; there the system-wide flush stands in, slower but as durable.
    const std::string dir = QFileInfo(QString::fromStdString(target)).absolutePath().toStdString();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!flushed) {
        ::sync();
    }
}

}  // namespace tarvel::core
