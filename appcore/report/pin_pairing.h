#pragma once

// Which pin of a test plan is measured against which pin of the reference plan: pins are
// matched by element order and pin order within their element, never guessed. Where the
// plans' shapes differ, the pairs say what is missing on which side and notes say how the
// shapes differ.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "core/elements/board.h"

namespace tarvel::appcore::report {

struct PinPair {
    std::size_t element;                  // counted from 0
    std::size_t pin;                      // counted from 0 within the element
    const core::Element* element_record;  // the reference plan's, else the test plan's
    const core::Pin* reference;           // absent when the pin is only in the test plan
    const core::Pin* test;                // absent when the test plan lacks the pin
};

struct PlanPairing {
    std::vector<PinPair> pairs;  // in plan order: element by element, pin by pin
    QStringList shape_notes;     // one sentence per difference of shape
};

// The pairs point into the two boards, which must outlive them.
PlanPairing pair_pins(const core::Board& reference, const core::Board& test);

// "element 2 (U1)", counted from 1 as people count.
QString element_label(std::size_t element, const core::Element& record);

}  // namespace tarvel::appcore::report
