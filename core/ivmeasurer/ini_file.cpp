/*
 * Parses INI text line by line into a list of sections, each with its items in file order, and
 * answers lookups from that list. Parsing stops at the first bad line with an exception, so a
 * returned object holds unique section names and unique keys within each section. DEFAULT is
 * stored like any other section but hidden from callers; items merges its keys into the section
 * asked for, and value searches that merged list.
 */
#include "core/ivmeasurer/ini_file.h"

#include <QFile>
#include <QStringList>

namespace tarvel::core {
namespace {

const char* const DEFAULT_SECTION = "DEFAULT";

// Applied both when a key is stored and when it is looked up, which is what makes keys match in
// any case.
std::string lower_key(const QString& key) {
    return key.toLower().toStdString();
}

}  // namespace

IniFile IniFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw OSError("Can not read " + path.toStdString() + ": " +
                      file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    return parse(bytes.toStdString(), path.toStdString());
}

IniFile IniFile::parse(const std::string& text, const std::string& source) {
    QString content = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    if (content.startsWith(QChar(0xFEFF))) {  // a byte-order mark from Windows editors
        content.remove(0, 1);
    }
    IniFile ini;
    // The section that takes the following keys; null until the first header.
    Section* current = nullptr;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        // Always throws, so the code after each call can rely on the condition it tested.
        const auto fail = [&](const std::string& what) {
            throw IniFormatError("File " + source + ", line " + std::to_string(index + 1) + ": " +
                                 what);
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        // Tested before the search for a separator, so "[a=b]" is a section named "a=b" and not a
        // key.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const std::string name = line.mid(1, line.size() - 2).toStdString();
            if (name.empty()) {
                fail("empty section name");
            }
            if (ini.find(name) != nullptr) {
                fail("section [" + name + "] occurs twice");
            }
            ini.sections_.push_back(Section{name, {}});
            // push_back may move the sections, so the pointer is taken anew after each one.
            current = &ini.sections_.back();
            continue;
        }
        // The first separator of either kind ends the key: "a:b=c" gives key "a" and value "b=c".
        int split = -1;
        for (int i = 0; i < line.size(); ++i) {
            if (line[i] == QLatin1Char('=') || line[i] == QLatin1Char(':')) {
                split = i;
                break;
            }
        }
        if (split < 0) {
            fail("not a section, a key or a comment: " + line.toStdString());
        }
        const std::string key = lower_key(line.left(split).trimmed());
        if (key.empty()) {
            fail("a value without a key: " + line.toStdString());
        }
        if (current == nullptr) {
            fail("key " + key + " before any section");
        }
        for (const Item& item : current->items) {
            if (item.first == key) {
                fail("key " + key + " occurs twice in section [" + current->name + "]");
            }
        }
        // The value may be empty, as in "key =", which differs from an absent key.
        current->items.emplace_back(key, line.mid(split + 1).trimmed().toStdString());
    }
    return ini;
}

const IniFile::Section* IniFile::find(const std::string& section) const {
    for (const Section& s : sections_) {
        if (s.name == section) {
            return &s;
        }
    }
    return nullptr;
}

bool IniFile::has_section(const std::string& section) const {
    // DEFAULT is refused even when the file has it, so items reaches it through find instead.
    return section != DEFAULT_SECTION && find(section) != nullptr;
}

std::optional<std::string> IniFile::value(const std::string& section,
                                          const std::string& key) const {
    if (!has_section(section)) {
        return std::nullopt;
    }
    const std::string wanted = lower_key(QString::fromStdString(key));
    for (const Item& item : items(section)) {
        if (item.first == wanted) {
            return item.second;
        }
    }
    return std::nullopt;
}

std::vector<IniFile::Item> IniFile::items(const std::string& section) const {
    std::vector<Item> result;
    if (!has_section(section)) {
        return result;
    }
    result = find(section)->items;
    if (const Section* defaults = find(DEFAULT_SECTION)) {
        for (const Item& item : defaults->items) {
            bool overridden = false;
            for (const Item& own : result) {
                // A key of the section itself hides the DEFAULT one, even if its own value is
                // empty.
                overridden = overridden || own.first == item.first;
            }
            if (!overridden) {
                result.push_back(item);
            }
        }
    }
    return result;
}

}  // namespace tarvel::core
