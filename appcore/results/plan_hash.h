#pragma once

// What makes a plan the same plan: a hash of its reference content (elements, pins and their
// reference curves). Test curves stored in the plan and its photograph take no part, so a plan
// scanned again as a test is still its plan, and a plan whose reference changed is another.

#include <QString>

#include "core/elements/board.h"

namespace tarvel::appcore::results {

// SHA-256 in hexadecimal.
QString plan_hash(const core::Board& plan);

}  // namespace tarvel::appcore::results
