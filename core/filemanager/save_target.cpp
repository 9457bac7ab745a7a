/*
 * Decides from the type of file at a path what a save writes to: the path itself, the file a link
 * leads to, or a special node written in place. Other cases end in an OSError, which
 * is_replaceable_file turns into false. The answer holds for the moment of the call, as nothing is
 * opened or locked.
 */
#include "core/filemanager/save_target.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "core/errors.h"

namespace tarvel::core {
namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw OSError("Cannot write '" + path + "': " + why + "; only a regular file is replaced");
}

const char* kind_of(mode_t mode) {
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    return S_ISSOCK(mode) ? "a socket" : "not a regular file";
}

// The regular file in the link's own directory that the link leads to, through any chain.
std::string followed_link(const std::string& path) {
    const QFileInfo link(QString::fromStdString(path));
    const std::string target = link.symLinkTarget().toStdString();
    // The canonical path of a dangling link is empty, so the existence test below fails for it.
    const QFileInfo final_file(link.canonicalFilePath());
    if (!final_file.exists()) {
        refuse(path, "it is a symbolic link to '" + target + "', which does not exist");
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        refuse(path, "it is a symbolic link to '" + target + "', which is not a regular file");
    }
    // Both sides are canonical, so a directory that is itself reached through a link still
    // matches. A link /a/x to /a/b/y is refused, as /a/b is not /a.
    if (final_file.absolutePath() != QDir(link.absolutePath()).canonicalPath()) {
        refuse(path, "it is a symbolic link to '" + target + "', outside its own directory");
    }
    return final_file.filePath().toStdString();
}

}  // namespace

SaveTarget save_target(const std::string& path, SpecialFiles special) {
    struct stat info {};
    // lstat sees the link itself; stat would report its target, and the link branch would never be
    // reached.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return {path, false};
        }
        throw OSError("Cannot look at '" + path + "': " + std::strerror(errno));
    }
    if (S_ISREG(info.st_mode)) {
        return {path, false};
    }
    if (S_ISLNK(info.st_mode)) {
        return {followed_link(path), false};
    }
    if (S_ISDIR(info.st_mode)) {
        throw OSError("Is a directory: '" + path + "'");
    }
    if (special == SpecialFiles::WRITE_IN_PLACE &&
        (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
        return {path, true};
    }
    refuse(path, std::string("it is ") + kind_of(info.st_mode));
}

bool is_replaceable_file(const std::string& path) {
    try {
        // Existence is tested first because save_target also accepts a name that is still free.
        return QFileInfo::exists(QString::fromStdString(path)) && !save_target(path).in_place;
    } catch (const OSError&) {
        return false;
    }
}

}  // namespace tarvel::core
