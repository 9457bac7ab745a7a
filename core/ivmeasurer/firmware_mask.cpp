/*
 * Decides whether a firmware version fits a mask by parsing both into comparable versions. The
 * firmware is parsed first, and if that fails no mask matches. A mask without a hyphen is then
 * compared for equality, one with a hyphen as an inclusive range.
 */
#include "core/ivmeasurer/firmware_mask.h"

#include <array>
#include <optional>
#include <tuple>

namespace tarvel::core {
namespace {

struct Version {
    std::array<unsigned long long, 3> numbers{};
    // 0 alpha, 1 beta, 2 final release
    int stage = 2;
    unsigned long long pre_release = 0;

    // Compares field by field in this order, so the stage matters only between equal numbers:
    // 1.2.0a3 < 1.2.0b1 < 1.2.0 < 1.2.1a1.
    auto key() const { return std::tie(numbers, stage, pre_release); }
    bool operator<=(const Version& other) const { return key() <= other.key(); }
    bool operator==(const Version& other) const { return key() == other.key(); }
};

// Reads the decimal number at text[pos], moving pos past it; absent when there is none or it
// is longer than any version number (and than 64 bits).
std::optional<unsigned long long> read_number(const std::string& text, std::size_t& pos) {
    const std::size_t begin = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        ++pos;
    }
    // Eighteen digits always fit in 64 bits, so stoull below cannot overflow.
    if (pos == begin || pos - begin > 18) {
        return std::nullopt;
    }
    return std::stoull(text.substr(begin, pos - begin));
}

// major.minor[.bugfix][(a|b)number], nothing else.
std::optional<Version> parse_version(const std::string& text) {
    Version version;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.') {
                // Only the third number may be missing. It stays 0, so "1.2" equals "1.2.0".
                if (i == 2) {
                    break;
                }
                return std::nullopt;
            }
            ++pos;
        }
        const auto number = read_number(text, pos);
        if (!number) {
            return std::nullopt;
        }
        version.numbers[i] = *number;
    }
    if (pos < text.size() && (text[pos] == 'a' || text[pos] == 'b')) {
        version.stage = text[pos] == 'a' ? 0 : 1;
        ++pos;
        const auto number = read_number(text, pos);
        if (!number) {
            return std::nullopt;
        }
        version.pre_release = *number;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return version;
}

}  // namespace

bool firmware_matches_mask(const std::string& firmware_version, const std::string& mask) {
    const auto firmware = parse_version(firmware_version);
    if (!firmware) {
        return false;
    }
    const auto hyphen = mask.find('-');
    if (hyphen == std::string::npos) {
        const auto version = parse_version(mask);
        return version && *version == *firmware;
    }
    if (mask.find('-', hyphen + 1) != std::string::npos) {
        return false;
    }
    const auto low = parse_version(mask.substr(0, hyphen));
    const auto high = parse_version(mask.substr(hyphen + 1));
    // A range with its ends reversed, such as "2.0-1.0", matches nothing.
    return low && high && *low <= *firmware && *firmware <= *high;
}

}  // namespace tarvel::core
