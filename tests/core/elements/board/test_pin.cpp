/*
 * Checks how pins and multiplexer outputs are read and written as JSON, and how a pin picks and
 * replaces its measurements. The helpers build measurements that differ in frequency, in reference
 * flag or in one number of the curve, so a test can tell which of them was chosen. The JSON tests
 * compare written keys and round trips; the measurement tests start from a known list, run one
 * operation and compare the whole list, including its order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/elements/pin.h"
#include "core/errors.h"

namespace tarvel::core {
namespace {

// Two settings from here are equal exactly when their frequencies are, which the search for a test
// with matching settings depends on.
MeasurementSettings settings_with_frequency(int frequency) {
    return MeasurementSettings(100000, 475.0, 5.0, frequency);
}

// Builds a measurement whose tag goes into the first number of its curve, so that measurements
// with the same settings and flag can still be told apart. The flag has three states: true is a
// reference, while false and empty both count as a test.
Measurement measured(int frequency, std::optional<bool> reference, double tag = 0.0) {
    return Measurement(settings_with_frequency(frequency), IVCurve({tag, 1.0}, {0.0, 2.0}),
                       std::nullopt, std::nullopt, reference);
}

TEST(MultiplexerOutput, ReadOnlyWhenBothNumbersAreNonZero) {
    struct Case {
        const char* object;
        bool present;
    };
    // A missing key, a null and a zero all mean that no output is set, even if the other number is
    // valid.
    const Case cases[] = {
        {R"({})", false},
        {R"({"channel_number": 3})", false},
        {R"({"module_number": 2})", false},
        {R"({"channel_number": 0, "module_number": 2})", false},
        {R"({"channel_number": 3, "module_number": 0})", false},
        {R"({"channel_number": null, "module_number": 2})", false},
        {R"({"channel_number": 3, "module_number": 2})", true},
    };
    for (const Case& c : cases) {
        const auto output = MultiplexerOutput::create_from_json(Json::parse(c.object));
        EXPECT_EQ(output.has_value(), c.present) << c.object;
        if (output) {
            // What was read must be written back with the same two numbers.
            EXPECT_EQ(output->to_json(), Json::parse(c.object));
        }
    }
}

TEST(MultiplexerOutput, NumbersOutsideTheIntegerRangeAreRefused) {
    // 18446744073709551615 used to wrap to -1 and be saved so.
    for (const char* number : {"18446744073709551615", "2147483648", "-2147483649"}) {
        const Json object =
            Json::parse(std::string(R"({"module_number": 1, "channel_number": )") + number + "}");
        EXPECT_THROW(MultiplexerOutput::create_from_json(object), tarvel::ValueError) << number;
    }
    // The largest int itself must still be accepted, which fixes the limit exactly between
    // 2147483647 and 2147483648.
    const auto largest = MultiplexerOutput::create_from_json(
        Json::parse(R"({"module_number": 1, "channel_number": 2147483647})"));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->channel_number, 2147483647);
}

TEST(PinJson, ZeroMultiplexerChannelIsDroppedOnWriting) {
    const Json object = Json::parse(R"({"x": 1.5, "y": 2, "iv_curves": [],
        "multiplexer_output": {"channel_number": 0, "module_number": 2}})");
    const Pin pin = Pin::create_from_json(object);
    // The output is dropped while reading, so the pin has nothing left to write and the key is
    // missing below.
    EXPECT_FALSE(pin.multiplexer_output);
    // The whole number 2 comes back as 2.0, because coordinates are held as floating-point
    // numbers.
    EXPECT_EQ(pin.to_json().dump(), R"({"x":1.5,"y":2.0,"iv_curves":[]})");
}

TEST(PinJson, KeysInRecordOrderAndEmptyOutputLeftOut) {
    // The pin holds an output here, but one without numbers. Writing must treat it like no output
    // at all, as reading would not accept it.
    Pin pin(1.0, 2.0, std::string("R1"), {measured(100, true)}, MultiplexerOutput());
    const Json object = pin.to_json();
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    // Compares the keys as a list, since their order in the file is part of what is checked.
    EXPECT_EQ(keys, (std::vector<std::string>{"comment", "x", "y", "iv_curves"}));
    pin.multiplexer_output = MultiplexerOutput(5, 1);
    EXPECT_EQ(pin.to_json()["multiplexer_output"], Json::parse(R"({"channel_number": 5,
        "module_number": 1})"));
    EXPECT_EQ(Pin::create_from_json(pin.to_json()), pin);
}

TEST(PinJson, LearntSamplesHaveTheirOwnKeyAndAreNeitherReferenceNorTest) {
    // Both samples have the settings of the reference and no flag, so either would be picked as
    // the test measurement if samples were mixed in with the other curves.
    Pin pin(1.0, 2.0, std::nullopt, {measured(100, true)}, MultiplexerOutput(5, 1),
            {measured(100, std::nullopt, 1.0), measured(100, std::nullopt, 2.0)});
    const Json object = pin.to_json();
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "iv_curves", "multiplexer_output",
                                              "learnt_samples"}));
    EXPECT_EQ(object["learnt_samples"][1], measured(100, std::nullopt, 2.0).to_json());
    EXPECT_EQ(object["iv_curves"].size(), 1u);
    EXPECT_EQ(Pin::create_from_json(object), pin);
    // The second item is the test measurement; it stays empty although two samples with matching
    // settings exist.
    EXPECT_EQ(std::get<1>(pin.get_reference_and_test_measurements()), std::nullopt);

    // Missing, null and empty read as none, and none is not written.
    for (const char* text : {R"({"x": 1, "y": 2, "iv_curves": []})",
                             R"({"x": 1, "y": 2, "iv_curves": [], "learnt_samples": null})",
                             R"({"x": 1, "y": 2, "iv_curves": [], "learnt_samples": []})"}) {
        const Pin read = Pin::create_from_json(Json::parse(text));
        EXPECT_TRUE(read.learnt_samples.empty()) << text;
        EXPECT_FALSE(read.to_json().contains("learnt_samples")) << text;
    }
    // An empty object is not taken for an empty list: it is the wrong type and must be refused.
    EXPECT_THROW(Pin::create_from_json(
                     Json::parse(R"({"x": 1, "y": 2, "iv_curves": [], "learnt_samples": {}})")),
                 tarvel::TypeError);
    // Changes one number in one sample to show that the comparison of pins covers the samples too;
    // without that, the round-trip check above would prove little.
    pin.learnt_samples.front().ivc.currents[0] = 3.0;
    EXPECT_NE(Pin::create_from_json(object), pin);
}

TEST(PinMeasurements, ReferenceAndTestSelection) {
    const Measurement reference = measured(100, true);
    // Comes before the matching test in the first case, so a search that took the first test
    // without looking at the settings would return this one.
    const Measurement other_settings = measured(1000, std::nullopt);
    const Measurement same_settings = measured(100, false);
    struct Case {
        const char* name;
        std::vector<Measurement> measurements;
        std::optional<Measurement> reference, test;
        std::optional<MeasurementSettings> settings;
    };
    // With a reference, the test must share its settings: of frequencies 1000 and 100 the second
    // is taken for a reference of 100. Without one, the first measurement is the test and gives
    // the settings. If no test matches, the settings are those of the reference.
    const Case cases[] = {
        {"reference with a test of its settings",
         {reference, other_settings, same_settings},
         reference,
         same_settings,
         same_settings.settings},
        {"no reference",
         {other_settings, same_settings},
         std::nullopt,
         other_settings,
         other_settings.settings},
        {"reference without a matching test",
         {other_settings, reference},
         reference,
         std::nullopt,
         reference.settings},
        {"nothing", {}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const Pin pin(0, 0, std::nullopt, c.measurements);
        // Asks for the three parts in one call, so that they belong to the same choice.
        const auto [ref, test, settings] = pin.get_reference_and_test_measurements();
        EXPECT_EQ(ref, c.reference) << c.name;
        EXPECT_EQ(test, c.test) << c.name;
        EXPECT_EQ(settings, c.settings) << c.name;
    }
}

TEST(PinMeasurements, TwoReferencesGiveTheFirstThreeAreAnError) {
    const Measurement first = measured(100, true, 1.0);
    const Measurement second = measured(100, true, 2.0);
    const Measurement test = measured(100, false);
    // The test stands before both references, so the first reference is not simply the first item
    // of the list.
    Pin pin(0, 0, std::nullopt, {test, first, second});
    EXPECT_EQ(pin.get_reference_measurement(), first);
    EXPECT_EQ(pin.get_non_reference_measurements(), std::vector<Measurement>{test});
    EXPECT_EQ(pin.get_main_measurement(), test);

    // The list is a public field, so a third reference can be added without a check; the error
    // comes when the reference is asked for.
    pin.measurements.push_back(measured(100, true, 3.0));
    try {
        pin.get_reference_measurement();
        FAIL() << "three references accepted";
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), "Too many reference curves; can't choose");
    }
}

TEST(PinMeasurements, OperationsKeepOneReference) {
    const Measurement old_reference = measured(100, true, 1.0);
    const Measurement new_reference = measured(100, true, 2.0);
    const Measurement t1 = measured(100, false, 3.0);
    const Measurement t2 = measured(100, std::nullopt, 4.0);
    const Measurement t3 = measured(100, false, 5.0);
    const Measurement new_test = measured(100, false, 6.0);
    // Holds one reference and three tests, and is put back before each operation because every one
    // of them changes the pin.
    const std::vector<Measurement> start{old_reference, t1, t2, t3};

    Pin pin(0, 0, std::nullopt, start);
    // All three tests are replaced by the new one, while the reference keeps its place at the
    // front.
    pin.set_test_measurement(new_test);
    EXPECT_EQ(pin.measurements, (std::vector<Measurement>{old_reference, new_test}));

    pin.measurements = start;
    // The old reference is taken out and the new one goes to the end, so the tests move up and
    // keep their order.
    pin.set_reference_measurement(new_reference);
    EXPECT_EQ(pin.measurements, (std::vector<Measurement>{t1, t2, t3, new_reference}));

    pin.measurements = start;
    // With the flag set the tests are dropped as well, which leaves the new reference alone.
    pin.set_reference_measurement(new_reference, true);
    EXPECT_EQ(pin.measurements, std::vector<Measurement>{new_reference});

    pin.measurements = start;
    // Appending removes nothing, unlike setting the test measurement above.
    pin.append_test_measurement(new_test);
    EXPECT_EQ(pin.measurements, (std::vector<Measurement>{old_reference, t1, t2, t3, new_test}));
}

TEST(PinMeasurements, WrongKindIsRejectedAndPinUnchanged) {
    const Measurement reference = measured(100, true);
    const Measurement test = measured(100, std::nullopt);
    const std::vector<Measurement> start{reference, test};
    Pin pin(0, 0, std::nullopt, start);
    // Runs an operation that must fail with exactly this text, and then compares the list, so an
    // operation that changed the pin before throwing is caught too.
    const auto expect_rejected = [&](const std::function<void()>& operation,
                                     const std::string& text) {
        try {
            operation();
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ValueError& e) {
            EXPECT_EQ(e.message(), text);
        }
        EXPECT_EQ(pin.measurements, start);
    };
    // The flag would clear the list, so the kind of the measurement has to be checked before
    // anything is removed. An empty flag is not enough to count as a reference.
    expect_rejected([&] { pin.set_reference_measurement(test, true); },
                    "It must be reference measurement");
    expect_rejected([&] { pin.set_test_measurement(reference); }, "It must be test measurement");
    expect_rejected([&] { pin.append_test_measurement(reference); },
                    "It must be non reference measurement");
}

}  // namespace
}  // namespace tarvel::core
