// The walk of a measurement plan over a small board: elements A (pins a0, a1) and B (pin b0).

#include <gtest/gtest.h>

#include "core/analogmultiplexer/analog_multiplexer_virtual.h"
#include "core/ivmeasurer/iv_measurer_virtual.h"
#include "core/measurementmanager/measurement_plan.h"

namespace tarvel::core {
namespace {

// The name is stored as the pin's comment, which is how the tests tell pins apart. Without an
// output the pin has no place on the multiplexer.
Pin pin(const std::string& name, std::optional<MultiplexerOutput> output = std::nullopt) {
    return Pin(0.0, 0.0, name, {}, output);
}

// The comments of the pins in walk order.
std::vector<std::string> walk(MeasurementPlan& plan) {
    std::vector<std::string> names;
    for (const auto& [index, p] : plan.all_pins_iterator()) {
        names.push_back(p->comment.value_or("?"));
    }
    return names;
}

// Reads the element itself rather than the plan, so a test can see which element a pin was put
// into or taken from.
std::vector<std::string> names(const Element& element) {
    std::vector<std::string> result;
    for (const Pin& p : element.pins) {
        result.push_back(p.comment.value_or("?"));
    }
    return result;
}

using Names = std::vector<std::string>;

// The plan numbers the pins across elements: a0 is 0, a1 is 1 and b0 is 2. Only a1 has no
// multiplexer output.
Board small_board() {
    return Board({Element({pin("a0", MultiplexerOutput(1, 1)), pin("a1")}, std::string("A")),
                  Element({pin("b0", MultiplexerOutput(5, 3))}, std::string("B"))});
}

class MeasurementPlanTest : public ::testing::Test {
  protected:
    // Records the pin-change and switching callbacks in order.
    void listen(MeasurementPlan& plan) {
        plan.add_callback_func_for_pin_changes([this](std::optional<int> index) {
            // The index is empty when the plan has no pins left, recorded as "pin none".
            events.push_back("pin " + (index ? std::to_string(*index) : std::string("none")));
        });
        plan.add_callback_func_for_mux_output_change([this](const MultiplexerOutput& output) {
            // Written as module:channel, the reverse of the constructor's order:
            // MultiplexerOutput(5, 3) becomes "mux 3:5".
            events.push_back("mux " + std::to_string(*output.module_number) + ":" +
                             std::to_string(*output.channel_number));
        });
    }

    // Plans edit this board in place, so tests look here for the effect of an operation.
    Board board = small_board();
    IVMeasurerVirtual measurer;
    AnalogMultiplexerVirtual multiplexer;
    std::vector<std::string> events;
};

TEST_F(MeasurementPlanTest, WalksElementByElementAndWrapsAtBothEnds) {
    MeasurementPlan plan(board, measurer, &multiplexer);
    EXPECT_EQ(walk(plan), (Names{"a0", "a1", "b0"}));
    // Walking through all pins has not moved the current one.
    EXPECT_EQ(plan.get_current_index(), 0);
    plan.go_prev_pin();
    EXPECT_EQ(plan.get_current_index(), 2);
    EXPECT_FALSE(plan.check_pin_indices_change()) << "on the last pin";
    plan.go_next_pin();
    EXPECT_EQ(plan.get_current_index(), 0);
    EXPECT_TRUE(plan.check_pin_indices_change());
    // Negative indices count back from the end, so -1 is b0 and the lowest valid one is -3.
    // Anything outside gives a null pointer, not an exception.
    EXPECT_EQ(plan.get_pin_with_index(-1)->comment, "b0");
    EXPECT_EQ(plan.get_pin_with_index(3), nullptr);
    EXPECT_EQ(plan.get_pin_with_index(-4), nullptr);
}

TEST_F(MeasurementPlanTest, AMoveSwitchesTheMultiplexerThenTellsOfThePinInOrder) {
    MeasurementPlan plan(board, measurer, &multiplexer);
    listen(plan);
    plan.go_pin(2);
    plan.go_prev_pin();  // a1 has no output: nothing switched
    plan.go_prev_pin();
    // The pin callback comes after the switching, and also for a1, where there was nothing to
    // switch.
    EXPECT_EQ(events, (Names{"mux 3:5", "pin 2", "pin 1", "mux 1:1", "pin 0"}));
    EXPECT_EQ(multiplexer.get_connected_channel(), MultiplexerOutput(1, 1));

    events.clear();
    plan.remove_all_callback_funcs_for_mux_output_change();
    plan.go_pin(2);
    EXPECT_EQ(events, (Names{"pin 2"}));
    plan.remove_all_callback_funcs_for_pin_changes();
    plan.go_next_pin();
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(MeasurementPlanTest, AMoveToAMissingPinChangesNothing) {
    MeasurementPlan plan(board, measurer, &multiplexer);
    plan.go_pin(1);
    // Registered after the first move, so that the events hold only what the failed moves would
    // cause.
    listen(plan);
    // Here -1 is refused, although get_pin_with_index() accepts it as the last pin.
    for (const int number : {3, -1}) {
        try {
            plan.go_pin(number);
            ADD_FAILURE() << "moved to pin " << number;
        } catch (const ValueError& error) {
            EXPECT_EQ(error.message(), "Pin " + std::to_string(number) + " does not exist");
        }
    }
    EXPECT_EQ(plan.get_current_index(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(MeasurementPlanTest, AnOutputTheMultiplexerLacksFailsAfterTheMoveWithoutTellingOfIt) {
    // Outputs the simulated multiplexer lacks: channel 65 here and module 4 below. The list of
    // pins without outputs counts these pins as well, hence {1, 2}.
    board.elements[1].pins[0].multiplexer_output = MultiplexerOutput(65, 1);
    board.elements[0].pins[1].multiplexer_output = MultiplexerOutput(1, 4);
    MeasurementPlan plan(board, measurer, &multiplexer);
    EXPECT_EQ(plan.get_pins_without_multiplexer_outputs(), (std::vector<int>{1, 2}));
    listen(plan);
    EXPECT_THROW(plan.go_pin(2), BadMultiplexerOutputError);
    // The index changes before the switching is tried and is not rolled back when that throws;
    // neither callback runs.
    EXPECT_EQ(plan.get_current_index(), 2);
    EXPECT_TRUE(events.empty());

    MeasurementPlan without_multiplexer(board, measurer);
    EXPECT_EQ(without_multiplexer.get_pins_without_multiplexer_outputs(), std::vector<int>{})
        << "every pin has an output; none is checked";
    // With no multiplexer there is nothing to refuse the output, so the same move succeeds.
    without_multiplexer.go_pin(2);
}

TEST_F(MeasurementPlanTest, AppendsRightAfterTheCurrentPinInItsElement) {
    {
        // The inner scope ends this plan before the board it works on is replaced below.
        MeasurementPlan plan(board, measurer);
        plan.go_pin(2);
        listen(plan);
        plan.append_pin(pin("p"));
        EXPECT_EQ(walk(plan), (Names{"a0", "a1", "b0", "p"}));
        EXPECT_EQ(names(board.elements[1]), (Names{"b0", "p"}));
        EXPECT_EQ(plan.get_current_pin()->comment, "p");
        // The new pin becomes current, and its index is the only one reported.
        EXPECT_EQ(events, (Names{"pin 3"}));
    }
    board = small_board();
    MeasurementPlan plan(board, measurer);
    plan.go_pin(1);
    plan.append_pin(pin("q"));
    // The pin goes in at index 2, inside element A, and b0 shifts from 2 to 3.
    EXPECT_EQ(walk(plan), (Names{"a0", "a1", "q", "b0"}));
    EXPECT_EQ(names(board.elements[0]), (Names{"a0", "a1", "q"}));
    EXPECT_EQ(plan.get_current_index(), 2);
}

TEST_F(MeasurementPlanTest, AppendingToAnEmptyPlanMakesAnElement) {
    Board empty;
    MeasurementPlan plan(empty, measurer);
    EXPECT_EQ(plan.get_current_index(), std::nullopt);
    EXPECT_EQ(plan.get_current_pin(), nullptr);
    EXPECT_FALSE(plan.check_pin_indices_change());
    // Moving through an empty plan does nothing and throws nothing, unlike go_pin() with a missing
    // number.
    plan.go_prev_pin();
    plan.go_next_pin();
    plan.append_pin(pin("p"));
    ASSERT_EQ(empty.elements.size(), 1u);
    EXPECT_EQ(names(empty.elements[0]), (Names{"p"}));
    EXPECT_EQ(plan.get_current_index(), 0);
}

TEST_F(MeasurementPlanTest, RemovingMakesTheFollowingOrTheNewLastPinCurrent) {
    MeasurementPlan plan(board, measurer);
    plan.go_pin(2);
    listen(plan);
    plan.remove_current_pin();
    EXPECT_EQ(names(board.elements[0]), (Names{"a0", "a1"}));
    // The element stays on the board after losing its last pin.
    EXPECT_TRUE(board.elements[1].pins.empty());
    EXPECT_EQ(plan.get_current_index(), 1);
    plan.go_pin(0);
    plan.remove_current_pin();
    EXPECT_EQ(plan.get_current_pin()->comment, "a1");
    plan.remove_current_pin();
    plan.remove_current_pin();  // nothing left to remove
    EXPECT_EQ(plan.pins_number(), 0);
    // Removing b0 at index 2 makes the new last pin, 1, current. After the move to 0, removing a0
    // shifts a1 into index 0, so 0 is reported again. Removing a1 leaves no pin, and the removal
    // from the empty plan still reports "pin none".
    EXPECT_EQ(events, (Names{"pin 1", "pin 0", "pin 0", "pin none", "pin none"}));
}

TEST_F(MeasurementPlanTest, CommentsAPinByItsPosition) {
    MeasurementPlan plan(board, measurer);
    listen(plan);
    plan.save_comment_to_pin_with_index(1, "checked");
    plan.save_comment_to_pin_with_index(-1, "last");
    EXPECT_EQ(board.elements[0].pins[1].comment, "checked");
    EXPECT_EQ(board.elements[1].pins[0].comment, "last");
    EXPECT_THROW(plan.save_comment_to_pin_with_index(3, "x"), IndexError);
    // The callbacks get the index of the current pin, not of the commented one, and the failed
    // call reports nothing.
    EXPECT_EQ(events, (Names{"pin 0", "pin 0"}));
}

TEST_F(MeasurementPlanTest, StoresTheLastCurveWithTheSettingsAsReferenceOrTest) {
    MeasurementPlan plan(board, measurer);
    EXPECT_THROW(plan.save_last_measurement_as_reference(), ValueError) << "no curve yet";
    const IVCurve curve = measurer.measure_iv_curve();
    // The move comes after the measurement: the measurer's last curve is stored to whichever pin
    // is current at the time of saving.
    plan.go_pin(1);
    plan.save_last_measurement_as_reference();
    plan.save_last_measurement_as_test();
    const Pin& stored = board.elements[0].pins[1];
    ASSERT_TRUE(stored.get_reference_measurement());
    EXPECT_EQ(stored.get_reference_measurement()->ivc, curve);
    EXPECT_EQ(stored.get_reference_measurement()->settings, measurer.get_settings());
    ASSERT_TRUE(stored.get_main_measurement());
    EXPECT_EQ(stored.get_main_measurement()->ivc, curve);
    EXPECT_EQ(stored.measurements.size(), 2u);

    Board empty;
    MeasurementPlan nothing(empty, measurer);
    try {
        // The measurer does have a curve by now, so the missing pin is the reason for this error.
        nothing.save_last_measurement_as_test();
        ADD_FAILURE() << "stored without pins";
    } catch (const ValueError& error) {
        EXPECT_EQ(error.message(), "There are no pins in measurement plan");
    }
}

TEST_F(MeasurementPlanTest, RestoresTheOriginalPinsAsFreshCopies) {
    // Copied before the plan changes anything, to compare with the restored board.
    const Board original = board;
    MeasurementPlan plan(board, measurer);
    measurer.measure_iv_curve();
    plan.go_pin(2);
    plan.save_last_measurement_as_reference();
    plan.append_pin(pin("p"));
    plan.restore_original_board();
    EXPECT_EQ(board, original);
    EXPECT_EQ(walk(plan), (Names{"a0", "a1", "b0"}));
    // Index 3 belonged to the appended pin. The restored board ends at 2, so there is no current
    // pin until the next move, which wraps to 0.
    EXPECT_EQ(plan.get_current_index(), 3) << "the index stays";
    EXPECT_EQ(plan.get_current_pin(), nullptr);
    plan.go_next_pin();
    EXPECT_EQ(plan.get_current_index(), 0);
}

}  // namespace
}  // namespace tarvel::core
