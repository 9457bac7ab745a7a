/*
 * Loads a file into memory under a size limit and turns document text into a Json tree. File
 * access goes through read_bounded_text, while parsing is a separate step on a range of
 * characters; read_json_file runs the two in turn and keeps the text alive until the tree is
 * built.
 */
#include "core/filemanager/json_file.h"

#include <QFile>
#include <QFileInfo>

#include "core/elements/json_document.h"
#include "core/errors.h"
#include "core/json_text.h"

namespace tarvel::core {

std::string read_document_text(const std::string& path, const std::string& shown_as) {
    return read_bounded_text(path, shown_as, MAX_PLAN_DOCUMENT_SIZE, "a board document");
}

std::string read_bounded_text(const std::string& path, const std::string& shown_as,
                              std::int64_t max_size, const std::string& kind) {
    const std::string& name = shown_as.empty() ? path : shown_as;
    QFile file(QString::fromStdString(path));
    if (!QFileInfo(file).isFile()) {
        throw FileNotFoundError("No such file: '" + path + "'");
    }
    // The limit is inclusive and tested before the buffer is allocated, so an oversized file is
    // refused without claiming its memory.
    if (file.size() > max_size) {
        throw ValueError("File '" + name + "' is too large to be " + kind);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw OSError("Cannot read file '" + path + "': " + file.errorString().toStdString());
    }
    // Read in place, with room for the parser's padding, so the text is never copied.
    const auto size = static_cast<std::size_t>(file.size());
    std::string text = JsonDocument::text_buffer(size);
    text.resize(size);
    // The read asks for no more than the size just taken. If the file has shrunk since, fewer
    // bytes arrive and the last resize cuts off the unused tail.
    const qint64 read = file.read(text.data(), static_cast<qint64>(size));
    if (read < 0 || file.error() != QFileDevice::NoError) {
        throw OSError("Cannot read file '" + path + "': " + file.errorString().toStdString());
    }
    text.resize(static_cast<std::size_t>(read));
    return text;
}

Json parse_document_text(const char* begin, const char* end, const std::string& shown_as) {
    return parse_json_text(begin, end, "File '" + shown_as + "' is not valid JSON");
}

Json read_json_file(const std::string& path, const std::string& shown_as) {
    const std::string text = read_document_text(path, shown_as);
    return parse_document_text(text.data(), text.data() + text.size(),
                               shown_as.empty() ? path : shown_as);
}

}  // namespace tarvel::core
