/*
 * Decides whether two paths name one file by asking the file system first, which recognises hard
 * links, and then comparing the resolved paths, which also covers files not yet created.
 */
#include "cli/same_file.h"

#include <QFile>
#include <filesystem>

namespace tarvel::cli {
namespace {

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    // An unreadable directory on the way: compare what the path says.
    return error ? absolute.lexically_normal() : canonical;
}

}  // namespace

bool same_file(const QString& a, const QString& b) {
    const std::filesystem::path first(QFile::encodeName(a).toStdString());
    const std::filesystem::path second(QFile::encodeName(b).toStdString());
    std::error_code error;
    // With an error_code, a missing file yields false instead of an exception, and the comparison
    // below decides.
    if (std::filesystem::equivalent(first, second, error)) {
        return true;
    }
    return resolved(first) == resolved(second);
}

}  // namespace tarvel::cli
