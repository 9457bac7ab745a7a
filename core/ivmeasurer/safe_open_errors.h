#pragma once

// Errors of the safe device opening. Each keeps its arguments; description() shows the error
// as its class name with its arguments, as the opening's log line gives it.

#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"

namespace tarvel::core {

class SafeOpenError : public Error {
  public:
    // "BadConfig('Library version 9.9.9 not found in config')"
    const std::string& description() const { return description_; }

  protected:
    SafeOpenError(const std::string& message, std::string description)
        : Error(message), description_(std::move(description)) {}

  private:
    std::string description_;
};

class ConfigError : public SafeOpenError {
  protected:
    using SafeOpenError::SafeOpenError;
};

class ConfigNotFound : public ConfigError {
  public:
    explicit ConfigNotFound(std::string path);
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class BadConfig : public ConfigError {
  public:
    explicit BadConfig(const std::string& message);
};

class OpenDeviceError : public SafeOpenError {
  public:
    // "Device can not be opened", followed by what the opening raised.
    explicit OpenDeviceError(const std::string& cause = {});
};

class GINFError : public SafeOpenError {
  public:
    explicit GINFError(const std::string& message);
};

// What a device-mismatch error carries, in this order.
struct DeviceFacts {
    std::string controller_name;
    std::string library_version;
    std::string firmware_version;
    std::vector<std::string> firmware_masks;
};

class BadControllerName : public SafeOpenError {
  public:
    explicit BadControllerName(DeviceFacts facts);
    const std::string& controller_name() const { return facts_.controller_name; }
    const std::string& library_version() const { return facts_.library_version; }
    const std::string& firmware_version() const { return facts_.firmware_version; }
    const std::vector<std::string>& firmware_masks() const { return facts_.firmware_masks; }

  private:
    DeviceFacts facts_;
};

class BadFirmwareVersion : public SafeOpenError {
  public:
    explicit BadFirmwareVersion(DeviceFacts facts);
    const std::string& controller_name() const { return facts_.controller_name; }
    const std::string& library_version() const { return facts_.library_version; }
    const std::string& firmware_version() const { return facts_.firmware_version; }
    const std::vector<std::string>& firmware_masks() const { return facts_.firmware_masks; }

  private:
    DeviceFacts facts_;
};

}  // namespace tarvel::core
