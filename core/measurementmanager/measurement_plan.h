#pragma once

// The walk of a board's pins, one after another: a current pin that moves to the next,
// previous or a given pin, the multiplexer switched to each pin it moves to, the measurer's
// last curve stored in the current pin, and pins added, removed and commented. The walk order
// is every pin of every element, element by element, kept beside the board; listeners hear of
// every change of the current pin and every switching through callbacks, synchronously.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/analogmultiplexer/analog_multiplexer_base.h"
#include "core/elements/board.h"
#include "core/ivmeasurer/iv_measurer_base.h"

namespace tarvel::core {

class MeasurementPlan {
  public:
    using PinChangeCallback = std::function<void(std::optional<int> current_index)>;
    using MultiplexerOutputCallback = std::function<void(const MultiplexerOutput& output)>;

    // Walks the board's own elements: changes made through the plan are changes of the
    // board, which must outlive the plan, as must the measurer and the multiplexer.
    MeasurementPlan(Board& board, IVMeasurerBase& measurer,
                    AnalogMultiplexerBase* multiplexer = nullptr);

    // Moves, each followed by switching the multiplexer and then the pin-change callbacks.
    // Past either end the walk wraps around.
    void go_next_pin();
    void go_prev_pin();
    // ValueError "Pin <n> does not exist" outside the walk, with nothing changed.
    void go_pin(int pin_number);

    // Changes, each followed by the pin-change callbacks. The new pin goes right after the
    // current one, in the walk and in the current pin's element, and becomes current.
    void append_pin(const Pin& pin);
    // The pin that followed becomes current, or the new last pin.
    void remove_current_pin();
    // IndexError outside the walk; a negative index counts from the end.
    void save_comment_to_pin_with_index(int pin_index, const std::string& comment);
    // The measurer's last cached curve with its current settings, into the current pin;
    // ValueError "There are no pins in measurement plan" without pins.
    void save_last_measurement_as_reference(bool invalidate_test = false);
    void save_last_measurement_as_test();

    // The elements become fresh copies of those the plan started with; the index stays.
    void restore_original_board();

    int pins_number() const { return static_cast<int>(walk_.size()); }
    // Absent when there are no pins.
    std::optional<int> get_current_index() const;
    // Null when there is no current pin. Valid until the next change of the pins.
    Pin* get_current_pin();
    // Null outside the walk; a negative index counts from the end (-1 is the last pin).
    Pin* get_pin_with_index(int index);
    // (index, pin) in walk order.
    std::vector<std::pair<int, Pin*>> all_pins_iterator();
    // Whether adding or removing at the current pin would shift the indices of later pins:
    // false without pins or on the last pin.
    bool check_pin_indices_change() const;
    // Indices of the pins without a multiplexer output, and, with a multiplexer, of those
    // whose output it does not have.
    std::vector<int> get_pins_without_multiplexer_outputs();
    // The element index and the pin index within it of a walk position (valid positions only).
    std::pair<std::size_t, std::size_t> position_of(int index) const;

    void add_callback_func_for_pin_changes(PinChangeCallback callback);
    void add_callback_func_for_mux_output_change(MultiplexerOutputCallback callback);
    void remove_all_callback_funcs_for_pin_changes() { pin_callbacks_.clear(); }
    void remove_all_callback_funcs_for_mux_output_change() { output_callbacks_.clear(); }

    AnalogMultiplexerBase* multiplexer() const { return multiplexer_; }
    IVMeasurerBase& measurer() const { return measurer_; }

  private:
    void rebuild_walk();
    void switch_multiplexer();
    void notify_pin_change();
    void after_move();
    Measurement last_measurement(bool is_reference) const;
    Pin& current_pin_or_fail();

    Board& board_;
    IVMeasurerBase& measurer_;
    AnalogMultiplexerBase* multiplexer_;
    // (element index, pin index) of every pin, in walk order.
    std::vector<std::pair<std::size_t, std::size_t>> walk_;
    int current_index_ = 0;
    const std::vector<Element> original_elements_;
    std::vector<PinChangeCallback> pin_callbacks_;
    std::vector<MultiplexerOutputCallback> output_callbacks_;
};

}  // namespace tarvel::core
