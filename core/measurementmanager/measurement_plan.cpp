/*
 * Keeps a flat list of every pin's position in the board and an index into it, so that a board of
 * nested elements can be walked as one numbered sequence. Moves change the index, switch the
 * multiplexer and then tell the listeners, while edits of pins change the board, rebuild the list
 * where pins came or went, and only tell the listeners. Lookups go from the index through the list
 * to the pin inside the board, so the list has to match the board before an index is used.
 */
#include "core/measurementmanager/measurement_plan.h"

#include <algorithm>

#include "core/errors.h"

namespace tarvel::core {

// The copy of the elements is taken before any change made through the plan, which lets
// restore_original_board undo later edits. Construction neither switches the multiplexer nor calls
// listeners.
MeasurementPlan::MeasurementPlan(Board& board, IVMeasurerBase& measurer,
                                 AnalogMultiplexerBase* multiplexer)
    : board_(board),
      measurer_(measurer),
      multiplexer_(multiplexer),
      original_elements_(board.elements) {
    rebuild_walk();
}

// Must run after each insertion, removal or replacement of pins, since stale positions would point
// at wrong or absent pins. Elements without pins add nothing: pin counts of 2, 0 and 1 give (0,0),
// (0,1), (2,0).
void MeasurementPlan::rebuild_walk() {
    walk_.clear();
    for (std::size_t e = 0; e < board_.elements.size(); ++e) {
        for (std::size_t p = 0; p < board_.elements[e].pins.size(); ++p) {
            walk_.emplace_back(e, p);
        }
    }
}

void MeasurementPlan::go_next_pin() {
    current_index_ = current_index_ + 1 >= pins_number() ? 0 : current_index_ + 1;
    after_move();
}

// With 3 pins, index 0 goes to 2. Without pins the bound of 0 keeps the index from becoming -1.
void MeasurementPlan::go_prev_pin() {
    current_index_ = current_index_ - 1 < 0 ? std::max(pins_number() - 1, 0) : current_index_ - 1;
    after_move();
}

// Negative numbers are refused here, unlike in get_pin_with_index, where they count from the end.
void MeasurementPlan::go_pin(int pin_number) {
    if (pin_number < 0 || pin_number >= pins_number()) {
        throw ValueError("Pin " + std::to_string(pin_number) + " does not exist");
    }
    current_index_ = pin_number;
    after_move();
}

// Listeners hear of the new pin only once the multiplexer has been switched to it. If switching
// throws, the index has already moved but no pin-change callback runs.
void MeasurementPlan::after_move() {
    switch_multiplexer();
    notify_pin_change();
}

void MeasurementPlan::switch_multiplexer() {
    const Pin* pin = get_current_pin();
    if (multiplexer_ == nullptr || pin == nullptr || !pin->multiplexer_output) {
        return;
    }
    // A copy, so that the value stays valid for all callbacks even if one of them edits the pins
    // and thereby moves them in memory.
    const MultiplexerOutput output = *pin->multiplexer_output;
    multiplexer_->connect_channel(output);
    for (const MultiplexerOutputCallback& callback : output_callbacks_) {
        callback(output);
    }
}

// The index is read once, so all listeners get the same value. A callback must not add or clear
// callbacks of this list, because that would invalidate the running loop.
void MeasurementPlan::notify_pin_change() {
    const std::optional<int> index = get_current_index();
    for (const PinChangeCallback& callback : pin_callbacks_) {
        callback(index);
    }
}

void MeasurementPlan::append_pin(const Pin& pin) {
    if (board_.elements.empty()) {
        board_.elements.emplace_back(std::vector<Pin>{});
    }
    const bool had_pins = !walk_.empty();
    if (had_pins) {
        // The index is limited to the last pin because restore_original_board leaves it unchanged,
        // even if the restored board has fewer pins.
        const auto [element, index] = position_of(std::min(current_index_, pins_number() - 1));
        std::vector<Pin>& pins = board_.elements[element].pins;
        pins.insert(pins.begin() + static_cast<std::ptrdiff_t>(index) + 1, pin);
    } else {
        board_.elements.front().pins.push_back(pin);
    }
    rebuild_walk();
    // The count already includes the new pin, so pins_number() - 2 is the last index from before
    // the insertion. With 3 pins and index 1, there are now 4, and min(1, 2) + 1 = 2 is the new
    // pin.
    current_index_ = pins_number() == 1 ? 0 : std::min(current_index_, pins_number() - 2) + 1;
    notify_pin_change();
}

// The index is not moved on removal, so the following pin slides under it. Only removal of the
// last pin needs the correction: with 3 pins and index 2, the index becomes 1. An element that
// loses its last pin stays in the board, and listeners are called even when there was nothing to
// remove.
void MeasurementPlan::remove_current_pin() {
    if (get_current_pin() != nullptr) {
        const auto [element, index] = position_of(current_index_);
        std::vector<Pin>& pins = board_.elements[element].pins;
        pins.erase(pins.begin() + static_cast<std::ptrdiff_t>(index));
        rebuild_walk();
    }
    if (walk_.empty()) {
        current_index_ = 0;
    } else if (current_index_ >= pins_number()) {
        current_index_ = pins_number() - 1;
    }
    notify_pin_change();
}

void MeasurementPlan::save_comment_to_pin_with_index(int pin_index, const std::string& comment) {
    Pin* pin = get_pin_with_index(pin_index);
    if (pin == nullptr) {
        throw IndexError("Pin index " + std::to_string(pin_index) + " is out of range");
    }
    pin->comment = comment;
    // Listeners receive the current index, which may differ from that of the commented pin.
    notify_pin_change();
}

Measurement MeasurementPlan::last_measurement(bool is_reference) const {
    IVCurve curve = measurer_.get_last_cached_iv_curve();
    MeasurementSettings settings = measurer_.get_settings();
    return Measurement(std::move(settings), std::move(curve), std::nullopt, std::nullopt,
                       is_reference);
}

Pin& MeasurementPlan::current_pin_or_fail() {
    Pin* pin = get_current_pin();
    if (pin == nullptr) {
        throw ValueError("There are no pins in measurement plan");
    }
    return *pin;
}

void MeasurementPlan::save_last_measurement_as_reference(bool invalidate_test) {
    const Measurement measurement = last_measurement(true);
    current_pin_or_fail().set_reference_measurement(measurement, invalidate_test);
    notify_pin_change();
}

void MeasurementPlan::save_last_measurement_as_test() {
    const Measurement measurement = last_measurement(false);
    current_pin_or_fail().set_test_measurement(measurement);
    notify_pin_change();
}

void MeasurementPlan::restore_original_board() {
    board_.elements = original_elements_;
    rebuild_walk();
}

std::optional<int> MeasurementPlan::get_current_index() const {
    return walk_.empty() ? std::nullopt : std::optional<int>(current_index_);
}

Pin* MeasurementPlan::get_current_pin() {
    return walk_.empty() ? nullptr : get_pin_with_index(current_index_);
}

// With 4 pins, -1 becomes 3, while -5 becomes -1 and gives null. The pointer leads into the
// element's own vector, so inserting or erasing pins can invalidate it.
Pin* MeasurementPlan::get_pin_with_index(int index) {
    if (index < 0) {
        index += pins_number();
    }
    if (index < 0 || index >= pins_number()) {
        return nullptr;
    }
    const auto [element, pin] = position_of(index);
    return &board_.elements[element].pins[pin];
}

std::pair<std::size_t, std::size_t> MeasurementPlan::position_of(int index) const {
    return walk_.at(static_cast<std::size_t>(index));
}

std::vector<std::pair<int, Pin*>> MeasurementPlan::all_pins_iterator() {
    std::vector<std::pair<int, Pin*>> pins;
    for (int i = 0; i < pins_number(); ++i) {
        pins.emplace_back(i, get_pin_with_index(i));
    }
    return pins;
}

bool MeasurementPlan::check_pin_indices_change() const {
    return !walk_.empty() && current_index_ != pins_number() - 1;
}

// Without a multiplexer, a pin that has an output counts as complete, as there is nothing to check
// the output against.
std::vector<int> MeasurementPlan::get_pins_without_multiplexer_outputs() {
    std::vector<int> indices;
    for (const auto& [index, pin] : all_pins_iterator()) {
        if (!pin->multiplexer_output ||
            (multiplexer_ != nullptr &&
             !multiplexer_->is_correct_output(*pin->multiplexer_output))) {
            indices.push_back(index);
        }
    }
    return indices;
}

void MeasurementPlan::add_callback_func_for_pin_changes(PinChangeCallback callback) {
    pin_callbacks_.push_back(std::move(callback));
}

void MeasurementPlan::add_callback_func_for_mux_output_change(MultiplexerOutputCallback callback) {
    output_callbacks_.push_back(std::move(callback));
}

}  // namespace tarvel::core
