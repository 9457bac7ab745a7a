#include "core/ivmeasurer/firmware_mask.h"

#include <array>
#include <optional>
#include <regex>
#include <tuple>

namespace tarvel::core {
namespace {

struct Version {
    std::array<unsigned long long, 3> numbers{};
    // 0 alpha, 1 beta, 2 final release
    int stage = 2;
    unsigned long long pre_release = 0;

    auto key() const { return std::tie(numbers, stage, pre_release); }
    bool operator<=(const Version& other) const { return key() <= other.key(); }
    bool operator==(const Version& other) const { return key() == other.key(); }
};

std::optional<unsigned long long> number_of(const std::string& digits) {
    if (digits.size() > 18) {  // beyond any version, and beyond 64 bits
        return std::nullopt;
    }
    return std::stoull(digits);
}

std::optional<Version> parse_version(const std::string& text) {
    static const std::regex pattern(R"(([0-9]+)\.([0-9]+)(?:\.([0-9]+))?(?:([ab])([0-9]+))?)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) {
        return std::nullopt;
    }
    Version version;
    for (int i = 0; i < 3; ++i) {
        if (match[i + 1].matched) {
            const auto number = number_of(match[i + 1].str());
            if (!number) {
                return std::nullopt;
            }
            version.numbers[static_cast<std::size_t>(i)] = *number;
        }
    }
    if (match[4].matched) {
        const auto number = number_of(match[5].str());
        if (!number) {
            return std::nullopt;
        }
        version.stage = match[4].str() == "a" ? 0 : 1;
        version.pre_release = *number;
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
    return low && high && *low <= *firmware && *firmware <= *high;
}

}  // namespace tarvel::core
