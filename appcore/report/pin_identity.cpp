#include "appcore/report/pin_identity.h"

#include <cmath>
#include <map>
#include <unordered_map>

namespace tarvel::appcore::report {
namespace {

std::optional<std::pair<int, int>> output_of(const core::Pin& pin) {
    const std::optional<core::MultiplexerOutput>& output = pin.multiplexer_output;
    if (output && output->module_number && output->channel_number) {
        return std::pair{*output->module_number, *output->channel_number};
    }
    return std::nullopt;
}

// The pins of one element on a grid of PLACE_TOLERANCE cells, to find neighbours without
// comparing every pin with every other.
class PlaceGrid {
  public:
    explicit PlaceGrid(const std::vector<core::Pin>& pins) : pins_(pins) {
        for (std::size_t k = 0; k < pins.size(); ++k) {
            if (placeable(pins[k].x, pins[k].y)) {
                cells_[cell(pins[k].x, pins[k].y)].push_back(k);
            }
        }
    }

    // The pins within the tolerance of (x, y) on both axes.
    template <typename Visit>
    void near(double x, double y, Visit visit) const {
        if (!placeable(x, y)) {
            return;
        }
        const auto [cx, cy] = cell(x, y);
        for (long dx = -1; dx <= 1; ++dx) {
            for (long dy = -1; dy <= 1; ++dy) {
                const auto found = cells_.find({cx + dx, cy + dy});
                if (found == cells_.end()) {
                    continue;
                }
                for (const std::size_t k : found->second) {
                    if (std::abs(pins_[k].x - x) <= PLACE_TOLERANCE &&
                        std::abs(pins_[k].y - y) <= PLACE_TOLERANCE) {
                        visit(k);
                    }
                }
            }
        }
    }

    // Whether no other pin of the element shares the pin's place.
    bool own_place(std::size_t pin) const {
        int at_place = 0;
        near(pins_[pin].x, pins_[pin].y, [&](std::size_t) { ++at_place; });
        return at_place == 1;
    }

  private:
    struct CellHash {
        std::size_t operator()(const std::pair<long, long>& c) const {
            return std::hash<long>()(c.first) * 31 + std::hash<long>()(c.second);
        }
    };
    // Coordinates no board image has (not finite, or beyond any cell number) are no place: the
    // pin has no place of its own.
    static bool placeable(double x, double y) {
        constexpr double FARTHEST = 1e15;
        return std::abs(x) < FARTHEST && std::abs(y) < FARTHEST;
    }
    static std::pair<long, long> cell(double x, double y) {
        return {static_cast<long>(std::floor(x / PLACE_TOLERANCE)),
                static_cast<long>(std::floor(y / PLACE_TOLERANCE))};
    }
    const std::vector<core::Pin>& pins_;
    std::unordered_map<std::pair<long, long>, std::vector<std::size_t>, CellHash> cells_;
};

// What identifies each pin of one element in its plan.
struct PinIdentities {
    explicit PinIdentities(const std::vector<core::Pin>& pins) : grid(pins) {
        for (std::size_t k = 0; k < pins.size(); ++k) {
            outputs.push_back(output_of(pins[k]));
            own_place.push_back(grid.own_place(k));
        }
    }
    PlaceGrid grid;
    std::vector<std::optional<std::pair<int, int>>> outputs;
    std::vector<bool> own_place;
};

}  // namespace

PinMatch match_pins(const std::vector<core::Pin>& ref_pins,
                    const std::vector<core::Pin>& test_pins) {
    const PinIdentities ref(ref_pins);
    const PinIdentities tst(test_pins);
    PinMatch match{std::vector<std::size_t>(ref_pins.size(), NO_PIN),
                   std::vector<PairedBy>(ref_pins.size(), PairedBy::UNPAIRED)};
    std::vector<bool> taken(test_pins.size(), false);
    const auto pair = [&](std::size_t r, std::size_t t, PairedBy by) {
        match.partner[r] = t;
        match.by[r] = by;
        taken[t] = true;
    };

    std::map<std::pair<int, int>, std::vector<std::size_t>> by_output;
    for (std::size_t t = test_pins.size(); t-- > 0;) {
        if (tst.outputs[t]) {
            by_output[*tst.outputs[t]].push_back(t);  // last first, so that back() is the first
        }
    }
    for (std::size_t r = 0; r < ref_pins.size(); ++r) {
        if (!ref.outputs[r]) {
            continue;
        }
        const auto found = by_output.find(*ref.outputs[r]);
        if (found != by_output.end() && !found->second.empty()) {
            pair(r, found->second.back(), PairedBy::MULTIPLEXER_OUTPUT);
            found->second.pop_back();
        }
    }

    // Pins that both have outputs are told apart by them, not by where they sit.
    for (std::size_t r = 0; r < ref_pins.size(); ++r) {
        if (match.partner[r] != NO_PIN || !ref.own_place[r]) {
            continue;
        }
        std::size_t nearest = NO_PIN;
        double nearest_distance = INFINITY;
        tst.grid.near(ref_pins[r].x, ref_pins[r].y, [&](std::size_t t) {
            const double distance =
                std::hypot(test_pins[t].x - ref_pins[r].x, test_pins[t].y - ref_pins[r].y);
            if (!taken[t] && tst.own_place[t] && !(ref.outputs[r] && tst.outputs[t]) &&
                distance < nearest_distance) {
                nearest = t;
                nearest_distance = distance;
            }
        });
        if (nearest != NO_PIN) {
            pair(r, nearest, PairedBy::COORDINATES);
        }
    }

    // What is left goes by order, except two pins that could have been told apart and were not
    // found alike: they are different pins. The only pins of two paired elements are one pin,
    // wherever the plans place them, unless their outputs say otherwise.
    const bool only_pins = ref_pins.size() == 1 && test_pins.size() == 1;
    std::vector<std::size_t> left_test;
    for (std::size_t t = 0; t < test_pins.size(); ++t) {
        if (!taken[t]) {
            left_test.push_back(t);
        }
    }
    std::size_t next = 0;
    for (std::size_t r = 0; r < ref_pins.size() && next < left_test.size(); ++r) {
        if (match.partner[r] != NO_PIN) {
            continue;
        }
        const std::size_t t = left_test[next++];
        const bool told_apart = (ref.outputs[r] && tst.outputs[t]) ||
                                (ref.own_place[r] && tst.own_place[t] && !only_pins);
        if (!told_apart) {
            pair(r, t, PairedBy::ORDER);
        }
    }
    return match;
}

}  // namespace tarvel::appcore::report
