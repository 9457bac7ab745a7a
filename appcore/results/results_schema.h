#pragma once

// The tables of the results database and their version. Opening a database brings an older
// version forward, step by step, each step in the transaction that records it; a newer version
// than this program knows is refused and left as it is.

#include "appcore/results/results_connection.h"

namespace tarvel::appcore::results {

// The version this program writes.
int current_schema_version();

// The stored version; 0 for a database without the results tables.
int schema_version(ResultsConnection& connection);

// Brings the database to the current version. ResultsError for a newer version, or when a
// step cannot be written (a read-only file, say): nothing of that step is kept.
void migrate(ResultsConnection& connection);

}  // namespace tarvel::appcore::results
