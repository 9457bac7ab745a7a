#pragma once

// Numbered default file names in one directory of a storage device (board_0.uzf,
// screen_12.png, ...), so that files can be saved without asking for a name. Holds nothing
// between requests beyond its construction arguments.

#include <optional>
#include <string>

#include "core/errors.h"

namespace tarvel::core {

TARVEL_DERIVED_ERROR(DefaultPathError, OSError);

class DefaultPathManager {
  public:
    // Nothing is checked or created here. postfix is the extension without its dot.
    explicit DefaultPathManager(std::string device, std::string subdir = {},
                                std::string prefix = "board", std::string postfix = "uzf");

    // The path of the next file: one past the highest number in use, 0 when none is.
    std::string save_file_path() const;
    // The path of the highest-numbered existing file.
    std::optional<std::string> open_file_path() const;
    // Whether the device path names an existing directory.
    bool is_default_path_available() const;

  private:
    // The directory, created when missing; a DefaultPathError when the device is missing or
    // the directory cannot be created.
    std::string prepare_directory() const;
    // (file name, number in decimal without leading zeros) of the highest-numbered file.
    std::optional<std::pair<std::string, std::string>> find_last_file(
        const std::string& directory) const;

    std::string device_;
    std::string subdir_;
    std::string prefix_;
    std::string postfix_;
};

}  // namespace tarvel::core
