#pragma once

// The --frequency, --voltage and --current options that commands share.

#include <optional>

#include "appcore/modes.h"
#include "cli/command_parser.h"

namespace tarvel::cli {

void add_frequency_option(CommandParser& parser);
void add_voltage_option(CommandParser& parser);
void add_current_option(CommandParser& parser);

// A value that names no mode is a malformed command line.
appcore::Frequency frequency_option(const CommandParser& parser,
                                    const appcore::ParsedOptions& options);
appcore::Voltage voltage_option(const CommandParser& parser, const appcore::ParsedOptions& options);
appcore::Current current_option(const CommandParser& parser, const appcore::ParsedOptions& options);

// The spelling of the first mode option given on the command line ("--voltage"), absent when
// all three hold their defaults by being left out.
std::optional<QString> given_mode_option(const appcore::ParsedOptions& options);

}  // namespace tarvel::cli
