#pragma once

// Which pin of a test plan is measured against which pin of the reference plan, by identity
// rather than by position, so that a pin or an element missing in the middle shifts nothing:
// elements by name where both plans name them, pins by their multiplexer output where both
// have one, else by their board coordinates where both pins' places are their own (no other
// pin of their element within PLACE_TOLERANCE). Only what has neither is paired by order, and
// notes say so. A pin without a partner is its own pair, with the other side absent.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/elements/board.h"

namespace tarvel::appcore::report {

// Board coordinates closer than this on both axes are one place, in the board image's pixels.
constexpr double PLACE_TOLERANCE = 1.0;

// Where a pin sits in its plan, counted from 0.
struct PinPlace {
    std::size_t element;
    std::size_t pin;
};

enum class PairedBy { MULTIPLEXER_OUTPUT, COORDINATES, ORDER, UNPAIRED };

struct PinPair {
    std::optional<PinPlace> reference_place;  // absent when the pin is only in the test plan
    std::optional<PinPlace> test_place;       // absent when the test plan lacks the pin
    const core::Pin* reference = nullptr;     // the pins at those places, or nullptr
    const core::Pin* test = nullptr;
    // The row's element in each plan, also for a pin without partner in paired elements;
    // absent for an element that the plan lacks.
    std::optional<std::size_t> reference_element;
    std::optional<std::size_t> test_element;
    PairedBy paired_by = PairedBy::UNPAIRED;
};

struct PlanPairing {
    // In the reference plan's order, element by element and pin by pin; a test pin without a
    // partner follows the pins of its element, and an element only in the test plan comes last.
    std::vector<PinPair> pairs;
    QStringList shape_notes;  // one sentence per difference of shape or pairing by order
};

// The pairs point into the two boards, which must outlive them.
PlanPairing pair_pins(const core::Board& reference, const core::Board& test);

// "element 2 (U1)", counted from 1 as people count.
QString element_label(std::size_t element, const core::Element& record);

// "multiplexer output", "coordinates", "order", "" for a pin without a partner.
QString paired_by_name(PairedBy by);

}  // namespace tarvel::appcore::report
