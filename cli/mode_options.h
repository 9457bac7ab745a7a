#pragma once

// The --frequency, --voltage and --current options that commands share.

#include "app/product/modes.h"
#include "cli/command_parser.h"

namespace tarvel::cli {

void add_frequency_option(CommandParser& parser);
void add_voltage_option(CommandParser& parser);
void add_current_option(CommandParser& parser);

// A value that names no mode is a malformed command line.
app::Frequency frequency_option(const CommandParser& parser, const app::ParsedOptions& options);
app::Voltage voltage_option(const CommandParser& parser, const app::ParsedOptions& options);
app::Current current_option(const CommandParser& parser, const app::ParsedOptions& options);

}  // namespace tarvel::cli
