#pragma once

// A strict reader of INI files (the device-compatibility file): sections in square brackets,
// case-sensitive; "key = value" or "key: value" on a line of its own, keys without regard to
// case, values trimmed; whole-line comments starting with "#" or ";"; the keys of a section
// named DEFAULT count in every section. A duplicate section or key, a key before any section or
// a line that is none of these is an IniFormatError naming the file and line.

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace tarvel::core {

TARVEL_DERIVED_ERROR(IniFormatError, ValueError);

class IniFile {
  public:
    using Item = std::pair<std::string, std::string>;  // lower-case key, value

    // Reads a UTF-8 file; OSError when it cannot be read.
    static IniFile read(const QString& path);
    // source names the text in error messages.
    static IniFile parse(const std::string& text, const std::string& source);

    // DEFAULT is not a section of its own here.
    bool has_section(const std::string& section) const;
    // The value of a key of a section (or of DEFAULT); absent when either is missing.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    // Every key of a section in file order, followed by the DEFAULT keys it does not have.
    std::vector<Item> items(const std::string& section) const;

  private:
    struct Section {
        std::string name;
        std::vector<Item> items;
    };
    const Section* find(const std::string& section) const;

    std::vector<Section> sections_;  // DEFAULT included, when present
};

}  // namespace tarvel::core
