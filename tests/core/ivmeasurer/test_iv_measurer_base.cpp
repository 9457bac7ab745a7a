/*
 * Tests what the measurer base class does around its device-specific methods, using a subclass
 * whose readiness and curves are scripted by each test. Measuring triggers, polls for readiness
 * with sleeps on an injected clock, then reads and caches the curve; freezing replaces that path
 * with the cached curve. Device operations run under a rule that closes the device on some kinds
 * of error and passes the error on. Named parameters go through registered getter and setter
 * pairs, and stored settings come from a JSON file found by the device class name under the
 * program directory, which is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <typeinfo>

#include "core/ivmeasurer/iv_measurer_base.h"
#include "core/program_dir.h"
#include "tests/support/manual_clock.h"

namespace tarvel::core {
namespace {

// A measurer whose answers the test scripts.
class FakeMeasurer : public IVMeasurerBase {
  public:
    // Tests that never call measure_iv_curve() leave the clock null.
    explicit FakeMeasurer(std::shared_ptr<MeasurerClock> clock = nullptr)
        : IVMeasurerBase("com:///dev/ttyACM0", "ref", std::move(clock)) {
        // Both lambdas capture this object, so they are valid only as long as it lives, and a copy
        // of the measurer would still refer to the original.
        register_parameter("gain", {[this] { return ParameterValue(gain); },
                                    [this](const ParameterValue& value) {
                                        // parameter_number throws for a value of the wrong type
                                        // before the assignment happens, so a rejected value
                                        // leaves gain unchanged.
                                        gain = parameter_number(value, "gain");
                                    }});
    }

    std::optional<int> calibrate() override { return std::nullopt; }
    // The second field is the device class, from which the settings file name is built.
    IVMeasurerIdentityInformation get_identity_information() override {
        return {"Maker", "Fake test device", "Fake", {1, 2, 3}, {4, 5, 6}, "fake", 1};
    }
    MeasurementSettings get_settings() override { return MeasurementSettings(1, 2, 3, 4); }
    bool measurement_is_ready() override {
        ++ready_polls;
        // Ready on poll number polls_until_ready + 1 after a trigger: with 3, three polls say no
        // and the fourth yes. A frozen measurer is never ready, though its polls are still
        // counted.
        return !is_freezed() && ready_polls > polls_until_ready;
    }
    void open_device() override {}
    bool reconnect() override { return true; }
    void set_settings(const MeasurementSettings&) override {}
    void trigger_measurement() override {
        ++triggers;
        // Restarts the count, so a new measurement has to be waited for again.
        ready_polls = 0;
    }
    // Counts instead of closing. It must not throw, since it is called while another error is
    // being handled.
    void close_device() noexcept override { ++closes; }

    // Runs an operation under the close-on-error rule.
    template <typename Operation>
    auto guarded(Operation&& operation) {
        return close_on_error(std::forward<Operation>(operation));
    }

    // Replaced by tests to script the next curve or a failure.
    std::function<IVCurve()> read = [] { return IVCurve({1, 2}, {3, 4}); };
    int polls_until_ready = 0;
    int ready_polls = 0;
    int triggers = 0;
    int closes = 0;
    double gain = 1.0;

  protected:
    IVCurve read_last_iv_curve() override { return read(); }
};

// Both a value error and a runtime error, as a device error kind may be.
class ValueAndRuntimeError : public ValueError, public RuntimeError {
  public:
    // Error is a virtual base, so this most derived class has to construct it itself. There is
    // then a single Error part, and converting to it is unambiguous.
    explicit ValueAndRuntimeError(const std::string& m)
        : Error(m), ValueError(m), RuntimeError(m) {}
};

TEST(CloseOnError, ClosesOnRuntimeAndOSErrorsAndRethrowsUnchanged) {
    struct Case {
        std::function<void()> raise;
        const std::type_info& type;
        bool closes;
    };
    // Runtime and OS errors, derived kinds included, mean that the device may be lost, so it is
    // closed. Value and key errors and errors from outside the hierarchy leave it open. An error
    // that is both a value and a runtime error counts as a runtime error.
    const std::vector<Case> cases{
        {[] { throw RuntimeError("lost"); }, typeid(RuntimeError), true},
        {[] { throw NotImplementedError("lost"); }, typeid(NotImplementedError), true},
        {[] { throw OSError("lost"); }, typeid(OSError), true},
        {[] { throw FileNotFoundError("lost"); }, typeid(FileNotFoundError), true},
        {[] { throw ValueAndRuntimeError("lost"); }, typeid(ValueAndRuntimeError), true},
        {[] { throw ValueError("lost"); }, typeid(ValueError), false},
        {[] { throw KeyError("lost"); }, typeid(KeyError), false},
        {[] { throw std::bad_alloc(); }, typeid(std::bad_alloc), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.name());
        FakeMeasurer measurer;
        try {
            measurer.guarded(c.raise);
            ADD_FAILURE() << "not rethrown";
        } catch (const std::exception& e) {
            // An exact type check: rethrowing a copy as the caught base type would turn
            // NotImplementedError into RuntimeError.
            EXPECT_TRUE(typeid(e) == c.type);
            // std::bad_alloc is no Error and has no message(), so the text is checked only where
            // the cast succeeds.
            if (const auto* error = dynamic_cast<const Error*>(&e)) {
                EXPECT_EQ(error->message(), "lost");
            }
        }
        // One close per failure, not merely at least one.
        EXPECT_EQ(measurer.closes, c.closes ? 1 : 0);
    }
}

TEST(CloseOnError, PassesResultsThrough) {
    FakeMeasurer measurer;
    EXPECT_EQ(measurer.guarded([] { return 42; }), 42);
    measurer.guarded([] {});
    EXPECT_EQ(measurer.closes, 0);
}

TEST(IVMeasurerBase, CachesWhatItHandsOutAndNothingOnFailure) {
    FakeMeasurer measurer;
    // Keeps the measurer unready, so the cached getter cannot fetch a fresh curve and has to use
    // its cache, which is still empty here.
    measurer.polls_until_ready = 100;
    EXPECT_EQ(measurer.url(), "com:///dev/ttyACM0");
    EXPECT_EQ(measurer.name(), "ref");
    try {
        measurer.get_last_cached_iv_curve();
        ADD_FAILURE() << "no error";
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), "Cache is empty");
    }

    const IVCurve first({1, 2}, {3, 4});
    // Reading directly works although the measurer is not ready; the cached getter is the one that
    // asks for readiness. This read fills the cache.
    EXPECT_EQ(measurer.get_last_iv_curve(), first);
    // The read fails before anything is stored, so the earlier curve must survive in the cache.
    measurer.read = []() -> IVCurve { throw RuntimeError("broken"); };
    EXPECT_THROW(measurer.get_last_iv_curve(), RuntimeError);
    EXPECT_EQ(measurer.get_last_cached_iv_curve(), first);

    // A ready measurer hands out, and caches, a fresh curve.
    const IVCurve second({5, 6, 7}, {8, 9, 10});
    measurer.read = [second] { return second; };
    measurer.polls_until_ready = 0;
    EXPECT_EQ(measurer.get_last_cached_iv_curve(), second);
    // Unready again, so this call can return the second curve only if the fresh read above was
    // cached.
    measurer.polls_until_ready = 100;
    measurer.ready_polls = 0;
    EXPECT_EQ(measurer.get_last_cached_iv_curve(), second);
}

TEST(IVMeasurerBase, MeasureTriggersAndPollsOnItsClock) {
    auto clock = std::make_shared<test::ManualClock>();
    FakeMeasurer measurer(clock);
    // Three polls fail and the fourth succeeds, which gives three sleeps of 0.05 s. The first poll
    // therefore comes before the first sleep, and no real time passes.
    measurer.polls_until_ready = 3;
    EXPECT_EQ(measurer.measure_iv_curve(), IVCurve({1, 2}, {3, 4}));
    EXPECT_EQ(measurer.triggers, 1);
    EXPECT_EQ(clock->sleeps, (std::vector<double>{0.05, 0.05, 0.05}));
}

TEST(IVMeasurerBase, FrozenMeasureGivesTheCachedCurve) {
    FakeMeasurer measurer(std::make_shared<test::ManualClock>());
    measurer.freeze();
    EXPECT_TRUE(measurer.is_freezed());
    // Frozen before the first measurement, there is nothing cached to give.
    EXPECT_THROW(measurer.measure_iv_curve(), ValueError);
    measurer.unfreeze();
    const IVCurve cached = measurer.measure_iv_curve();
    measurer.freeze();
    // Were the frozen measurer to read again, it would return this different curve. The trigger
    // count stays at 1, so neither frozen call started a measurement.
    measurer.read = [] { return IVCurve({0, 0, 0}, {1, 1, 1}); };
    EXPECT_EQ(measurer.measure_iv_curve(), cached);
    EXPECT_EQ(measurer.triggers, 1);
}

TEST(IVMeasurerBase, NamedParameters) {
    FakeMeasurer measurer;
    EXPECT_EQ(measurer.get_current_value_of_parameter("gain"), ParameterValue(1.0));
    // An integer is accepted for a numeric parameter and stored as a double.
    measurer.set_value_to_parameter("gain", 3);
    EXPECT_EQ(measurer.gain, 3.0);
    // An unknown name is no error: reading gives an empty value, and setting is ignored rather
    // than creating the parameter.
    EXPECT_FALSE(measurer.get_current_value_of_parameter("offset").has_value());
    measurer.set_value_to_parameter("offset", 2.0);
    EXPECT_FALSE(measurer.get_current_value_of_parameter("offset").has_value());
    EXPECT_THROW(measurer.set_value_to_parameter("gain", std::string("high")), TypeError);
    EXPECT_EQ(measurer.gain, 3.0);
}

TEST(IVMeasurerBase, SettingsFileOfTheDeviceClass) {
    EXPECT_EQ(IVMeasurerBase::settings_file_name("Tarvel virtual device"),
              "Tarvel_virtual_device_settings.json");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The program directory is global to the process, so it is restored on every way out,
    // including the early return of a failed ASSERT. The old value is saved as the guard is
    // created, before the directory is changed.
    struct ProgramDirGuard {
        QString previous = program_dir();
        ~ProgramDirGuard() { set_program_dir(previous); }
    } guard;
    set_program_dir(dir.path());
    FakeMeasurer measurer;
    // A missing file means no stored settings and gives an empty object.
    EXPECT_EQ(measurer.get_all_settings(), Json::object());

    ASSERT_TRUE(QDir(dir.path()).mkpath("core/ivmeasurer"));
    QFile file(dir.filePath("core/ivmeasurer/Fake_test_device_settings.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "zeta" stands before "alpha" to show that the file's key order is kept and not sorted. The
    // escape is decoded to the UTF-8 bytes d1 82.
    file.write(R"({"zeta": [1, 2], "alpha": "\u0442"})");
    // Closing flushes the text; until then the reader might find an empty file.
    file.close();
    const Json settings = measurer.get_all_settings();
    EXPECT_EQ(settings.dump(), "{\"zeta\":[1,2],\"alpha\":\"\xd1\x82\"}");

    // Broken, out of range (once a raw library exception) or nested to overflow the stack:
    // each a ValueError naming the file.
    for (const QByteArray& text : {QByteArray("{broken"), QByteArray(R"({"gain": 1e400})"),
                                   QByteArray(100000, '[') + QByteArray(100000, ']')}) {
        // 1e400 exceeds the largest double, about 1.8e308. The brackets are well-formed JSON
        // 100000 levels deep, too deep for a parser that recurses once per level.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        try {
            measurer.get_all_settings();
            ADD_FAILURE() << "no error for " << text.left(20).toStdString();
        } catch (const ValueError& e) {
            EXPECT_NE(e.message().find("Fake_test_device_settings.json"), std::string::npos)
                << e.message();
        }
    }
}

}  // namespace
}  // namespace tarvel::core
