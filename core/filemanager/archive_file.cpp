/*
 * Gives libzip a write-only target: a new file, filled through a 1 MiB buffer. libzip drives the
 * object through callback, one command at a time: begin, then writes and seeks, then commit or
 * rollback. The buffer goes to the file when it is full, when a write does not continue it, and at
 * commit. Failures are kept in error_, which libzip fetches with ZIP_SOURCE_ERROR.
 */
#include "core/filemanager/archive_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tarvel::core {
namespace {

constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 20;

class ArchiveFile {
  public:
    explicit ArchiveFile(std::string path) : path_(std::move(path)) { zip_error_init(&error_); }
    ~ArchiveFile() {
        close_file();
        zip_error_fini(&error_);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        auto* file = static_cast<ArchiveFile*>(state);
        // With this command libzip gives up the source, so the object ends here and must not be
        // used afterwards.
        if (command == ZIP_SOURCE_FREE) {
            delete file;
            return 0;
        }
        return file->handle(data, length, command);
    }

  private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_WRITABLE;
            case ZIP_SOURCE_STAT: {
                // Read as an empty file: the archive starts empty.
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->size = 0;
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_OPEN:
            case ZIP_SOURCE_READ:
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_SEEK:
            case ZIP_SOURCE_TELL:
                // A read that returns 0 means end of data, which agrees with the size 0 reported
                // by the stat command.
                return 0;
            case ZIP_SOURCE_BEGIN_WRITE:
                // O_EXCL makes a file that already exists at the path an error instead of
                // overwriting it.
                fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                return fd_ >= 0 ? 0 : fail(ZIP_ER_OPEN);
            case ZIP_SOURCE_WRITE:
                return write(static_cast<const char*>(data), length);
            case ZIP_SOURCE_SEEK_WRITE: {
                // Sets error_ itself when the target is invalid. A seek moves just position_; the
                // buffer stays until the next write finds that it no longer fits on.
                const zip_int64_t to =
                    zip_source_seek_compute_offset(position_, end_, data, length, &error_);
                if (to < 0) {
                    return -1;
                }
                position_ = static_cast<zip_uint64_t>(to);
                return 0;
            }
            case ZIP_SOURCE_TELL_WRITE:
                return static_cast<zip_int64_t>(position_);
            case ZIP_SOURCE_COMMIT_WRITE:
                // The rest of the buffer must be written before closing. A failed close fails the
                // commit too, since a write error may show up only there.
                if (!flush()) {
                    return -1;
                }
                return close_file() ? 0 : fail(ZIP_ER_WRITE);
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_REMOVE:
                close_file();
                ::unlink(path_.c_str());
                return 0;
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error_, data, length);
            default:
                zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    // Call it straight after the failed system call, because it picks up errno. Its -1 can be
    // returned to libzip as it is.
    zip_int64_t fail(int code) {
        zip_error_set(&error_, code, errno);
        return -1;
    }

    zip_int64_t write(const char* data, zip_uint64_t length) {
        // The buffer holds one unbroken stretch of the file. With 100 bytes held from offset 0, a
        // write at 100 continues it, while one at 30 flushes it first.
        if (position_ != buffered_at_ + buffer_.size() && !flush()) {
            return -1;
        }
        if (buffer_.empty()) {
            buffered_at_ = position_;
            buffer_.reserve(BUFFER_SIZE);
        }
        for (zip_uint64_t left = length; left > 0;) {
            // Takes what still fits: with 1,000,000 bytes held, 48,576 more fill the buffer, which
            // is flushed before the rest is copied.
            const std::size_t n = std::min<std::size_t>(left, BUFFER_SIZE - buffer_.size());
            buffer_.insert(buffer_.end(), data, data + n);
            data += n;
            left -= n;
            if (buffer_.size() == BUFFER_SIZE && !flush()) {
                return -1;
            }
        }
        position_ += length;
        // Rewriting an earlier part leaves the end where it was, so seeks relative to the end stay
        // right.
        end_ = std::max(end_, position_);
        return static_cast<zip_int64_t>(length);
    }

    // Writes the buffer at its place in the file and starts its writeback.
    bool flush() {
        for (std::size_t done = 0; done < buffer_.size();) {
            // pwrite may take just part of the data, so the loop goes on from done. It names the
            // offset itself, so the descriptor's own position plays no role.
            const ssize_t n = ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done,
                                       static_cast<off_t>(buffered_at_ + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // A write that takes nothing would never end: taken as a full drive.
                if (n == 0) {
                    errno = ENOSPC;
                }
                fail(ZIP_ER_WRITE);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        ::sync_file_range(fd_, static_cast<off_t>(buffered_at_), static_cast<off_t>(buffer_.size()),
                          SYNC_FILE_RANGE_WRITE);
        // Moved past the written bytes, so a write that continues there passes the test in write()
        // without another flush.
        buffered_at_ += buffer_.size();
        buffer_.clear();
        return true;
    }

    bool close_file() {
        // No open descriptor counts as success, so the destructor can call this again after a
        // commit or rollback.
        const bool ok = fd_ < 0 || ::close(fd_) == 0;
        // Reset even when close fails: Linux has released the number by then, and a second close
        // could hit a file opened since.
        fd_ = -1;
        return ok;
    }

    std::string path_;
    zip_error_t error_;
    int fd_ = -1;
    std::vector<char> buffer_;
    zip_uint64_t buffered_at_ = 0;  // where the buffer goes in the file
    // Where the next write goes, buffered bytes included.
    zip_uint64_t position_ = 0;
    zip_uint64_t end_ = 0;
};

}  // namespace

zip_source_t* new_archive_file_source(const std::string& path, zip_error_t* error) {
    auto* file = new ArchiveFile(path);
    // Once this succeeds, libzip owns the object and ends it with ZIP_SOURCE_FREE. On failure
    // nobody else holds it, so it is deleted here.
    zip_source_t* source = zip_source_function_create(&ArchiveFile::callback, file, error);
    if (source == nullptr) {
        delete file;
    }
    return source;
}

}  // namespace tarvel::core
