#pragma once

// A results database that cannot be opened, read or written: the message names the database
// (a file, or a server without any password) and the reason its driver gave.

#include "core/errors.h"

namespace tarvel::appcore::results {

TARVEL_DERIVED_ERROR(ResultsError, OSError);

}  // namespace tarvel::appcore::results
