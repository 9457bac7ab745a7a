// The multiplexers of a measurement system: switched together to a pin's output and reconnected
// with the measurers.

#include <gtest/gtest.h>

#include "core/analogmultiplexer/analog_multiplexer_virtual.h"
#include "core/ivmeasurer/iv_measurer_virtual.h"
#include "core/measurementmanager/measurement_system.h"

namespace tarvel::core {
namespace {

// A simulated multiplexer that records its switching and reconnecting as "name.operation".
class JournalMultiplexer : public AnalogMultiplexerVirtual {
  public:
    JournalMultiplexer(std::string name, std::vector<std::string>& journal, int modules = 3)
        : name_(std::move(name)), journal_(journal) {
        // The chain length decides which module numbers exist: with one module, an output on
        // module 2 is refused.
        set_chain(std::vector<ModuleTypes>(modules, ModuleTypes::MODULE_TYPE_A));
    }
    void connect_channel(const MultiplexerOutput& output) override {
        // Noted before the base class checks the output, so a refused switch still appears in the
        // journal.
        journal_.push_back(name_ + ".connect");
        AnalogMultiplexerVirtual::connect_channel(output);
    }
    // Does not call the base class: the result comes from the two flags alone, and the attempt is
    // noted before either takes effect.
    bool reconnect() override {
        journal_.push_back(name_ + ".reconnect");
        if (reconnect_raises) {
            throw RuntimeError("lost");
        }
        return reconnect_result;
    }
    bool reconnect_result = true;
    bool reconnect_raises = false;

  private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// The system owns the multiplexers, and the raw pointers are valid only as long as it lives.
// Returning the struct keeps them good, as the objects stay where they are on the heap.
struct Built {
    MeasurementSystem system;
    std::vector<JournalMultiplexer*> multiplexers;
};

// Makes one simulated measurer and one multiplexer per entry of chains, which gives its number of
// modules. Names run from "a": {3, 1, 3} makes "a" and "c" with three modules and "b" with one.
Built build(std::vector<std::string>& journal, const std::vector<int>& chains) {
    MeasurementSystem::Measurers measurers;
    measurers.push_back(std::make_unique<IVMeasurerVirtual>());
    MeasurementSystem::Multiplexers multiplexers;
    std::vector<JournalMultiplexer*> raw;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        auto multiplexer =
            std::make_unique<JournalMultiplexer>(std::string(1, char('a' + i)), journal, chains[i]);
        // Taken before the move below, which leaves the unique_ptr empty.
        raw.push_back(multiplexer.get());
        multiplexers.push_back(std::move(multiplexer));
    }
    return {MeasurementSystem(std::move(measurers), std::move(multiplexers)), raw};
}

TEST(MeasurementSystemMultiplexers, SwitchesEveryMultiplexerInOrderUntilTheFirstError) {
    std::vector<std::string> journal;
    Built built = build(journal, {3, 1, 3});
    EXPECT_TRUE(built.system.has_active_analog_multiplexers());
    // Channel 5 of module 1, which even the one-module chain of "b" has.
    built.system.set_multiplexer_output(MultiplexerOutput(5, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"a.connect", "b.connect", "c.connect"}));
    for (JournalMultiplexer* multiplexer : built.multiplexers) {
        EXPECT_EQ(multiplexer->get_connected_channel(), MultiplexerOutput(5, 1));
    }

    journal.clear();
    EXPECT_THROW(built.system.set_multiplexer_output(MultiplexerOutput(5, 2)),
                 BadMultiplexerOutputError);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.connect", "b.connect"})) << "b has no module 2";
    // The error from "b" ended the loop before "c" was reached, so "c" keeps its output from the
    // first switch.
    EXPECT_EQ(built.multiplexers[2]->get_connected_channel(), MultiplexerOutput(5, 1));
}

TEST(MeasurementSystemMultiplexers, ReconnectTriesEveryMultiplexer) {
    std::vector<std::string> journal;
    Built failing = build(journal, {3, 3});
    failing.multiplexers[0]->reconnect_result = false;
    EXPECT_FALSE(failing.system.reconnect());
    EXPECT_EQ(journal, (std::vector<std::string>{"a.reconnect", "b.reconnect"}));

    journal.clear();
    Built raising = build(journal, {3, 3});
    raising.multiplexers[0]->reconnect_raises = true;
    EXPECT_THROW(raising.system.reconnect(), RuntimeError);
    // The exception from "a" is held back until "b" has been tried, as with the measurers.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.reconnect", "b.reconnect"}));

    journal.clear();
    EXPECT_TRUE(build(journal, {3}).system.reconnect());
}

TEST(MeasurementSystemMultiplexers, ASystemWithoutMultiplexersSwitchesNothing) {
    MeasurementSystem system;
    EXPECT_FALSE(system.has_active_analog_multiplexers());
    // With no multiplexers no output can be refused, so the call returns without an error.
    EXPECT_NO_THROW(system.set_multiplexer_output(MultiplexerOutput(1, 1)));
    EXPECT_TRUE(system.reconnect());
}

}  // namespace
}  // namespace tarvel::core
