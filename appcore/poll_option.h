#pragma once

// The --poll-ms option of tarvel-k and of tarvel-cli's measuring commands: how often a
// started measurement is asked whether it is ready.

#include "appcore/option_parser.h"
#include "core/ivmeasurer/readiness_pace.h"

namespace tarvel::appcore {

void add_poll_ms_option(OptionParser& parser);

// The pace the parsed --poll-ms gives; the parser has kept it within 1 to 50.
core::ReadinessPace poll_ms_pace(const ParsedOptions& options);

}  // namespace tarvel::appcore
