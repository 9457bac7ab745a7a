/*
 * Chooses numbered file names in a subdirectory of the device: one above the highest number for
 * saving, the highest one present for opening. Both requests first call prepare_directory, which
 * may create the subdirectory, and then scan it with find_last_file. No number is remembered or
 * reserved, so repeated calls for a save path give the same name until a file is written there.
 */
#include "core/filemanager/default_path_manager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tarvel::core {
namespace fs = std::filesystem;
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Numbers may be longer than any integer type: they are kept as digit strings without
// leading zeros, compared by length and then by digits.
bool number_less(const std::string& a, const std::string& b) {
    // Right only without leading zeros: "9" is less than "10" because it is shorter, and "12" less
    // than "13" by its digits.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Carries from the last digit: "199" becomes "200". When all digits are nines they turn to zeros
// and a 1 goes in front, so "99" becomes "100".
std::string increment(std::string number) {
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return number;
        }
        *it = '0';
    }
    return "1" + number;
}

fs::path to_path(const std::string& utf8) {
    return fs::u8path(utf8);
}

std::string to_text(const fs::path& path) {
    return path.u8string();
}

}  // namespace

DefaultPathManager::DefaultPathManager(std::string device, std::string subdir, std::string prefix,
                                       std::string postfix)
    : device_(std::move(device)),
      subdir_(std::move(subdir)),
      prefix_(std::move(prefix)),
      postfix_(std::move(postfix)) {}

bool DefaultPathManager::is_default_path_available() const {
    std::error_code error;
    return fs::is_directory(to_path(device_), error);
}

std::string DefaultPathManager::prepare_directory() const {
    if (!is_default_path_available()) {
        throw DefaultPathError("Directory " + device_ + " does not exists");
    }
    // The subdirectory must be relative, as an absolute one would replace the device in the join.
    const fs::path directory = to_path(device_) / to_path(subdir_);
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        fs::create_directories(directory, error);
        // A failure is ignored when the directory exists after all, for example because another
        // program has just made it.
        if (error && !fs::is_directory(directory)) {
            throw DefaultPathError("Cannot create directory " + to_text(directory) + ": " +
                                   error.message());
        }
    }
    return to_text(directory);
}

std::optional<std::pair<std::string, std::string>> DefaultPathManager::find_last_file(
    const std::string& directory) const {
    std::vector<std::pair<std::string, std::string>> found;  // (name, number), listing order
    std::error_code error;
    for (fs::directory_iterator it(to_path(directory), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = to_text(it->path().filename());
        // prefix "_" digits "." postfix, from the first character; the rest is not examined.
        if (name.compare(0, prefix_.size(), prefix_) != 0 || name.size() <= prefix_.size() ||
            name[prefix_.size()] != '_') {
            continue;
        }
        const std::size_t digits_begin = prefix_.size() + 1;
        std::size_t digits_end = digits_begin;
        while (digits_end < name.size() && is_digit(name[digits_end])) {
            ++digits_end;
        }
        // With the prefix "p" and the postfix "uzf", "p_7.uzf" and "p_7.uzf.bak" both count, while
        // "p_.uzf" and "p_7a.uzf" are skipped. The length test comes before the character after
        // the digits is read.
        if (digits_end == digits_begin || digits_end >= name.size() || name[digits_end] != '.' ||
            name.compare(digits_end + 1, postfix_.size(), postfix_) != 0) {
            continue;
        }
        std::string number = name.substr(digits_begin, digits_end - digits_begin);
        // Keeps at least one digit: "007" becomes "7" and "000" becomes "0". The check above
        // ensures that number is not empty, so size() - 1 cannot wrap.
        number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
        found.emplace_back(name, std::move(number));
    }
    // A listing that broke off may lack the highest number, and a save path made from it could
    // name an existing file.
    if (error) {
        throw OSError("Cannot list directory " + directory + ": " + error.message());
    }
    if (found.empty()) {
        return std::nullopt;
    }
    // Among equal numbers, such as "p_7.uzf" and "p_07.uzf", the stable sort lets the later one in
    // the listing win.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return number_less(a.second, b.second); });
    return found.back();
}

std::string DefaultPathManager::save_file_path() const {
    const std::string directory = prepare_directory();
    const auto last = find_last_file(directory);
    // Gaps are not filled: after 0 and 5 comes 6. Numbering starts at 0 in a directory without
    // matching files.
    const std::string next = last ? increment(last->second) : std::string("0");
    return to_text(to_path(directory) / to_path(prefix_ + "_" + next + "." + postfix_));
}

std::optional<std::string> DefaultPathManager::open_file_path() const {
    const std::string directory = prepare_directory();
    const auto last = find_last_file(directory);
    if (!last) {
        return std::nullopt;
    }
    // Uses the name as found, since one rebuilt from the number would lose leading zeros.
    return to_text(to_path(directory) / to_path(last->first));
}

}  // namespace tarvel::core
