/*
 * Runs MeasurementSystem on fake measurers that append their operations to one shared journal, so
 * a test can check the outcome and the exact order of calls together. A test scripts its fakes
 * through the raw pointers from add(), then build() moves them into a system, which owns them from
 * there on. The journal belongs to the fixture and outlives each system, so a test that compares
 * it again for a second system clears it first.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/measurementmanager/measurement_system.h"

namespace tarvel::core {
namespace {

// A measurer that records every call into a shared journal, as "name.operation".
class FakeMeasurer : public IVMeasurerBase {
  public:
    // Only a reference to the journal is kept, so the vector must outlive the fake. The fixture's
    // member does, as the systems are local to the test bodies.
    FakeMeasurer(std::string name, std::vector<std::string>& journal)
        : IVMeasurerBase("", std::move(name)), journal_(journal) {}

    std::optional<int> calibrate() override {
        note("calibrate");
        return 0;
    }
    IVMeasurerIdentityInformation get_identity_information() override { return {}; }
    MeasurementSettings get_settings() override { return settings; }
    // Answers come from the front of the queue, one per poll, and an exhausted queue answers true.
    // With {false, true} the second poll succeeds; a fake without a script is ready at once.
    bool measurement_is_ready() override {
        note("ready?");
        if (ready_answers.empty()) {
            return true;
        }
        const bool answer = ready_answers.front();
        ready_answers.pop_front();
        return answer;
    }
    void open_device() override {}
    bool reconnect() override {
        // Noted before the throw, so the journal shows the attempt even when it fails.
        note("reconnect");
        if (reconnect_raises) {
            throw ValueError("broken reconnect");
        }
        return reconnect_result;
    }
    void set_settings(const MeasurementSettings& given) override {
        note("set_settings");
        // Throws before the assignment below, so a failed call leaves the old settings in place.
        if (set_settings_raises) {
            throw RuntimeError("lost");
        }
        settings = given;
    }
    void trigger_measurement() override { note("trigger"); }
    void close_device() noexcept override {}

    // The values are sampling rate, internal resistance, maximum voltage and probe frequency, in
    // that order. All fakes start equal, so a system of untouched fakes has common settings.
    MeasurementSettings settings{10000, 4750, 5, 100};
    std::deque<bool> ready_answers;
    bool reconnect_result = true;
    bool reconnect_raises = false;
    bool set_settings_raises = false;
    IVCurve curve{{0.0, 1.0}, {0.0, 2.0}};

  protected:
    IVCurve read_last_iv_curve() override {
        note("read");
        return curve;
    }

  private:
    void note(const std::string& operation) { journal_.push_back(name() + "." + operation); }
    std::vector<std::string>& journal_;
};

class MeasurementSystemTest : public ::testing::Test {
  protected:
    // The pointer stays valid after build(), because moving the unique_ptr does not move the fake
    // itself. It dangles once the system that took the fake is destroyed.
    FakeMeasurer* add(const std::string& name) {
        measurers_.push_back(std::make_unique<FakeMeasurer>(name, journal));
        return static_cast<FakeMeasurer*>(measurers_.back().get());
    }
    // Tests that build twice rely on the move leaving measurers_ empty: the next system then holds
    // only the fakes added since.
    MeasurementSystem build() { return MeasurementSystem(std::move(measurers_)); }

    std::vector<std::string> journal;

  private:
    MeasurementSystem::Measurers measurers_;
};

struct SettingsCase {
    const char* what;
    MeasurementSettings first;
    MeasurementSettings second;
    bool common;
};

TEST_F(MeasurementSystemTest, CommonSettingsFollowTheToleranceRule) {
    // The two named resistance tolerances fit 0.01 + 0.00001 * R: 0.01 + 0.475 = 0.485 at 47500,
    // and 0.01 + 0.0475 = 0.0575 at 4750. So a difference of 0.4 passes at the higher value while
    // 0.1 fails at the lower one.
    const std::vector<SettingsCase> cases = {
        {"resistance within 0.485 at 47500",
         {10000, 47500, 5, 100},
         {10000, 47500.4, 5, 100},
         true},
        {"resistance beyond 0.0575 at 4750", {10000, 4750, 5, 100}, {10000, 4750.1, 5, 100}, false},
        {"sampling rate differs", {10000, 4750, 5, 100}, {10001, 4750, 5, 100}, false},
        {"probe frequency differs", {10000, 4750, 5, 100}, {10000, 4750, 5, 101}, false},
        {"amplitude within tolerance", {10000, 4750, 5, 100}, {10000, 4750, 5.01, 100}, true},
        {"amplitude beyond tolerance", {10000, 4750, 5, 100}, {10000, 4750, 5.02, 100}, false},
        {"precharge is not compared", {10000, 4750, 5, 100, 1.0}, {10000, 4750, 5, 100}, true},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        add("a")->settings = c.first;
        add("b")->settings = c.second;
        MeasurementSystem system = build();
        if (c.common) {
            // Where the two differ within tolerance, the settings of the first measurer are the
            // expected result.
            EXPECT_EQ(system.get_settings(), c.first);
        } else {
            try {
                system.get_settings();
                // Reached only if nothing was thrown. The try block is used instead of
                // EXPECT_THROW so that the message can be checked too.
                ADD_FAILURE() << "no error";
            } catch (const ValueError& e) {
                EXPECT_EQ(e.message(), "Settings are different for measurers");
            }
        }
    }
}

TEST_F(MeasurementSystemTest, EmptySystem) {
    MeasurementSystem system;
    try {
        system.get_settings();
        ADD_FAILURE() << "no error";
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), "No ivc measurers");
    }
    // With no measurers there are no settings to return, hence the error above, but nothing can
    // fail to reconnect or be unready, so these succeed.
    EXPECT_TRUE(system.reconnect());
    EXPECT_TRUE(system.measurements_are_ready());
    EXPECT_TRUE(system.measure_iv_curves().empty());
}

TEST_F(MeasurementSystemTest, NameMapSkipsEmptyNamesAndTheLaterNameWins) {
    add("ref");
    add("");
    FakeMeasurer* later = add("ref");
    MeasurementSystem system = build();
    // Three measurers give one entry: the empty name is left out and the second "ref" replaces the
    // first. The list of measurers still holds all three.
    ASSERT_EQ(system.measurers_map().size(), 1u);
    EXPECT_EQ(system.measurers_map().at("ref"), later);
    EXPECT_EQ(system.measurers().size(), 3u);
}

TEST_F(MeasurementSystemTest, ReadinessAsksEveryUnfrozenMeasurer) {
    add("a")->ready_answers = {false};
    add("frozen")->freeze();
    add("c")->ready_answers = {true};
    MeasurementSystem system = build();
    EXPECT_FALSE(system.measurements_are_ready());
    // The negative answer of "a" already settles the result, yet "c" is still asked. The frozen
    // measurer is not polled at all.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.ready?", "c.ready?"}));

    // The lambda is called on the spot and adds only a frozen measurer, so no one is left to wait
    // for and the system counts as ready.
    MeasurementSystem all_frozen = [&] {
        add("x")->freeze();
        return build();
    }();
    EXPECT_TRUE(all_frozen.measurements_are_ready());
}

TEST_F(MeasurementSystemTest, MeasureWaitsOnlyForTheUnfrozenAndReturnsEveryCurve) {
    FakeMeasurer* frozen = add("frozen");
    frozen->freeze();
    frozen->curve = IVCurve({5.0, 6.0}, {7.0, 8.0});
    // If the frozen measurer were polled, these answers would delay the reading and show up in the
    // journal as "frozen.ready?".
    frozen->ready_answers = {false, false, false, false};
    add("live")->ready_answers = {false, true};
    MeasurementSystem system = build();
    const std::vector<IVCurve> curves = system.measure_iv_curves();
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0], IVCurve({5.0, 6.0}, {7.0, 8.0}));
    // All triggers come before the first poll, and all reads after the last one. The frozen
    // measurer skips only the polling: it is still triggered and read.
    EXPECT_EQ(journal, (std::vector<std::string>{"frozen.trigger", "live.trigger", "live.ready?",
                                                 "live.ready?", "frozen.read", "live.read"}));
}

TEST_F(MeasurementSystemTest, AMeasurerThatNeverGetsReadyIsALostDevice) {
    add("live");
    FakeMeasurer* stuck = add("stuck");
    // There must be more refusals than polls before the time limit, since an exhausted queue would
    // answer true and end the wait without an error.
    stuck->ready_answers.assign(1000, false);
    MeasurementSystem system = build();
    try {
        system.measure_iv_curves();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        // 100 Hz without precharge: ten probe periods and two seconds for the polls.
        EXPECT_EQ(error.message(), "The measurement system is not ready after 2.1 s");
    }
}

TEST_F(MeasurementSystemTest, ReconnectTriesEveryMeasurer) {
    add("a")->reconnect_result = false;
    add("b");
    MeasurementSystem failing = build();
    EXPECT_FALSE(failing.reconnect());
    EXPECT_EQ(journal, (std::vector<std::string>{"a.reconnect", "b.reconnect"}));

    journal.clear();
    add("a")->reconnect_raises = true;
    add("b");
    MeasurementSystem raising = build();
    EXPECT_THROW(raising.reconnect(), ValueError);
    // The exception from "a" reaches the caller only after "b" has been tried as well.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.reconnect", "b.reconnect"}));
}

TEST_F(MeasurementSystemTest, OperationsRunInOrderAndStopAtTheFirstError) {
    add("a");
    add("b");
    MeasurementSystem system = build();
    const MeasurementSettings settings(1000, 475, 12, 10);
    system.set_settings(settings);
    system.calibrate();
    system.trigger_measurements();
    // Each operation finishes on both measurers before the next begins.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.set_settings", "b.set_settings", "a.calibrate",
                                                 "b.calibrate", "a.trigger", "b.trigger"}));
    EXPECT_EQ(system.get_settings(), settings);

    journal.clear();
    add("a")->set_settings_raises = true;
    add("b");
    MeasurementSystem failing = build();
    EXPECT_THROW(failing.set_settings(settings), RuntimeError);
    // Unlike reconnect(), set_settings() stops at the first failure, so "b" never receives the new
    // settings.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.set_settings"}));
}

TEST_F(MeasurementSystemTest, UnfreezeClearsEveryFrozenFlag) {
    add("a")->freeze();
    add("b")->freeze();
    MeasurementSystem system = build();
    system.unfreeze();
    for (const auto& measurer : system.measurers()) {
        EXPECT_FALSE(measurer->is_freezed());
    }
}

}  // namespace
}  // namespace tarvel::core
