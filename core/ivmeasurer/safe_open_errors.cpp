/*
 * Builds the errors of the safe device opening. Each constructor hands its base class two texts: a
 * message in plain words and a description shaped like a constructor call with quoted arguments.
 * The helpers above the constructors format these texts.
 */
#include "core/ivmeasurer/safe_open_errors.h"

namespace tarvel::core {
namespace {

// Puts a backslash before quotes and backslashes so the end of the text stays unambiguous: it's
// becomes 'it\'s'. Other characters, line breaks included, pass unchanged.
std::string quote_text(const std::string& text) {
    std::string result = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            result += '\\';
        }
        result += c;
    }
    return result + "'";
}

// Items 1.0 and 1.1 give ['1.0', '1.1'], and an empty list gives [].
std::string listed(const std::vector<std::string>& items) {
    std::string result = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        result += (i > 0 ? ", " : "") + quote_text(items[i]);
    }
    return result + "]";
}

// Unquoted variant for the readable message; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        result += (i > 0 ? ", " : "") + items[i];
    }
    return result;
}

// The argument order is controller, library version, firmware version, masks.
std::string facts_description(const char* name, const DeviceFacts& facts) {
    return std::string(name) + "(" + quote_text(facts.controller_name) + ", " +
           quote_text(facts.library_version) + ", " + quote_text(facts.firmware_version) + ", " +
           listed(facts.firmware_masks) + ")";
}

}  // namespace

// The base class is initialised first and still reads path, so the move has to wait for path_.
ConfigNotFound::ConfigNotFound(std::string path)
    : ConfigError("Device compatibility file not found: " + path,
                  "ConfigNotFound(" + quote_text(path) + ")"),
      path_(std::move(path)) {}

BadConfig::BadConfig(const std::string& message)
    : ConfigError(message, "BadConfig(" + quote_text(message) + ")") {}

// The cause shows up only in the message; the description is the same for every cause.
OpenDeviceError::OpenDeviceError(const std::string& cause)
    : SafeOpenError(
          cause.empty() ? "Device can not be opened" : "Device can not be opened: " + cause,
          "OpenDeviceError()") {}

GINFError::GINFError(const std::string& message)
    : SafeOpenError(message, "GINFError(" + quote_text(message) + ")") {}

BadControllerName::BadControllerName(DeviceFacts facts)
    : SafeOpenError("Device " + facts.controller_name + " is not the model that library version " +
                        facts.library_version + " is configured for",
                    facts_description("BadControllerName", facts)),
      facts_(std::move(facts)) {}

// The masks are listed bare in the message and quoted in the description. Both are built before
// facts is moved.
BadFirmwareVersion::BadFirmwareVersion(DeviceFacts facts)
    : SafeOpenError("Firmware " + facts.firmware_version + " of device " + facts.controller_name +
                        " does not fit library version " + facts.library_version +
                        " (compatible firmware: " + joined(facts.firmware_masks) + ")",
                    facts_description("BadFirmwareVersion", facts)),
      facts_(std::move(facts)) {}

}  // namespace tarvel::core
