/*
 * Registers --poll-ms on a parser and turns the parsed value into a readiness pace, both through
 * one shared destination name.
 */
#include "appcore/poll_option.h"

namespace tarvel::appcore {
namespace {

const QString DEST = QStringLiteral("poll_ms");

}  // namespace

void add_poll_ms_option(OptionParser& parser) {
    parser.add_integer_in_range(
        {QStringLiteral("--poll-ms")}, DEST, QStringLiteral("N"),
        QStringLiteral("readiness poll interval in ms, %1 to %2 (default %2, the device makers' "
                       "timing); below %2 the first poll comes when the device should be ready "
                       "by its settings, for measurers that answer quickly")
            .arg(core::ReadinessPace::MIN_INTERVAL_MS)
            .arg(core::ReadinessPace::MAX_INTERVAL_MS),
        core::ReadinessPace::MIN_INTERVAL_MS, core::ReadinessPace::MAX_INTERVAL_MS,
        core::ReadinessPace::MAX_INTERVAL_MS);
}

// Needs options from a parser that add_poll_ms_option has set up: its default then fills the
// destination, so the optional dereferenced here holds a value.
core::ReadinessPace poll_ms_pace(const ParsedOptions& options) {
    return core::ReadinessPace(std::chrono::milliseconds(*options.integer(DEST)));
}

}  // namespace tarvel::appcore
