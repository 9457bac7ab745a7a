/*
 * Checks the records that make up a measurement, namely the settings, the curve and the
 * measurement that joins them, in their JSON form, their limits and their equality. A reader
 * either gives a whole record or throws. Most tests of bad input take the JSON of a good sample
 * and damage one thing at a time, so that the error can only come from that change. Optional
 * fields are left out on writing when absent, and null reads as absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/elements/iv_curve.h"
#include "core/elements/measurement.h"
#include "core/elements/measurement_settings.h"
#include "core/errors.h"
#include "tests/support/error_text.h"

namespace tarvel::core {
namespace {

using test::error_text;

MeasurementSettings sample_settings() {
    return MeasurementSettings(10000, 4750.0, 5.0, 100);
}

Measurement sample_measurement() {
    // The comment holds bytes outside ASCII, so the round trips cover such text as well. The two
    // flags differ, so that a mix-up between them would show.
    return Measurement(sample_settings(), IVCurve({0.001, -0.002, 0.0}, {1.5, -2.0, 0.25}),
                       "R5 \xd0\xbf\xd0\xb8\xd0\xbd", false, true);
}

TEST(MeasurementSettings, WritesKeysInOrderAndKeepsZeroPrecharge) {
    struct Case {
        MeasurementSettings settings;
        std::string json;
    };
    // A delay of zero is a value and not an absence: the second case must write its key, while the
    // first, which has no delay, must not.
    const std::vector<Case> cases{
        {sample_settings(),
         R"({"sampling_rate":10000,"internal_resistance":4750.0,"max_voltage":5.0,)"
         R"("probe_signal_frequency":100})"},
        {MeasurementSettings(10000, 4750.0, 5.0, 100, 0.0),
         R"({"sampling_rate":10000,"internal_resistance":4750.0,"max_voltage":5.0,)"
         R"("probe_signal_frequency":100,"precharge_delay":0.0})"},
    };
    for (const Case& c : cases) {
        // Comparing text checks the key order and the number form together: whole-number fields
        // have no decimal point, and the others have one even for 5.0.
        EXPECT_EQ(c.settings.to_json().dump(), c.json);
        EXPECT_EQ(MeasurementSettings::create_from_json(Json::parse(c.json)), c.settings);
    }
}

TEST(MeasurementSettings, TruncatesWholeNumberFields) {
    // These fields take a double and drop the fraction toward zero: 10000.9 gives 10000 and 2.7
    // gives 2, while -2.7 below gives -2 and not -3.
    const MeasurementSettings settings(10000.9, 47.5, 1.2, 2.7);
    EXPECT_EQ(settings.sampling_rate, 10000);
    EXPECT_EQ(settings.probe_signal_frequency, 2);
    EXPECT_EQ(settings.internal_resistance, 47.5);
    EXPECT_EQ(MeasurementSettings(-2.7, 1, 1, -0.5).sampling_rate, -2);

    // The number form in the file does not matter: 10000.0 fills a whole-number field and 4750 a
    // real one. The null delay reads as absent, so four keys are written back.
    const Json read =
        Json::parse(R"({"sampling_rate":10000.0,"internal_resistance":4750,"max_voltage":5,)"
                    R"("probe_signal_frequency":100.0,"precharge_delay":null})");
    EXPECT_EQ(MeasurementSettings::create_from_json(read), sample_settings());
    EXPECT_EQ(MeasurementSettings::create_from_json(read).to_json().size(), 4u);
}

TEST(MeasurementSettings, BadJsonBuildsNothing) {
    const Json good = sample_settings().to_json();
    for (const char* key :
         {"sampling_rate", "internal_resistance", "max_voltage", "probe_signal_frequency"}) {
        Json object = good;
        object.erase(key);
        // The text of a KeyError is the bare name of the missing key.
        EXPECT_EQ(error_text<KeyError>([&] { MeasurementSettings::create_from_json(object); }),
                  key);
    }
    // The last two values are numbers but lie outside the range of a 32-bit int. Converting such a
    // double is undefined in C++, so it has to be refused beforehand. The causes differ, which is
    // why only the common base Error is expected.
    const std::vector<std::pair<const char*, Json>> bad_values{
        {"sampling_rate", "10000"},
        {"max_voltage", Json::array()},
        {"sampling_rate", 1e300},
        {"probe_signal_frequency", -1e12},
    };
    for (const auto& [key, value] : bad_values) {
        Json object = good;
        object[key] = value;
        EXPECT_THROW(MeasurementSettings::create_from_json(object), Error) << key;
    }
    EXPECT_THROW(MeasurementSettings::create_from_json(Json::array()), TypeError);
    // NaN has no whole-number value, so the constructor must throw before it truncates.
    EXPECT_THROW(MeasurementSettings(std::numeric_limits<double>::quiet_NaN(), 1, 1, 1),
                 ValueError);
}

TEST(IVCurve, DefaultIsTwoPointsAtOrigin) {
    // The default has two points and not none, because a curve with fewer than two breaks the rule
    // checked in the next test.
    const IVCurve curve;
    EXPECT_EQ(curve.currents, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(curve.voltages, (std::vector<double>{0.0, 0.0}));
}

TEST(IVCurve, InvariantErrorsInConstructionAndReading) {
    struct Case {
        std::size_t currents;
        std::size_t voltages;
        std::string text;
    };
    // The lengths are compared before the points are counted: 1 current with 0 voltages is also
    // too short, yet the message about unequal lengths is expected.
    const std::vector<Case> cases{
        {3, 2,
         "Currents and voltages array lengths should be equal. Got len(currents) = 3, "
         "len(voltages) = 2"},
        {1, 0,
         "Currents and voltages array lengths should be equal. Got len(currents) = 1, "
         "len(voltages) = 0"},
        {0, 0, "IV curve should contain at least 2 points for correct operation, got 0"},
        {1, 1, "IV curve should contain at least 2 points for correct operation, got 1"},
    };
    for (const Case& c : cases) {
        const std::vector<double> currents(c.currents, 0.5);
        const std::vector<double> voltages(c.voltages, 1.5);
        EXPECT_EQ(error_text<ValueError>([&] { IVCurve(currents, voltages); }), c.text);
        const Json object{{"currents", currents}, {"voltages", voltages}};
        // The reader must give the same text as the constructor, so a curve from a file cannot get
        // round the rules.
        EXPECT_EQ(error_text<ValueError>([&] { IVCurve::create_from_json(object); }), c.text);
    }
    // A missing array is reported by its key and not as an array of length 0.
    EXPECT_EQ(error_text<KeyError>([] {
                  IVCurve::create_from_json(Json{{"currents", {1.0, 2.0}}});
              }),
              "voltages");
    // Null means absent for an optional field, but inside an array it is an element of the wrong
    // type.
    EXPECT_THROW(
        IVCurve::create_from_json(Json::parse(R"({"currents":[1,null],"voltages":[1,2]})")),
        TypeError);
}

TEST(IVCurve, JsonRoundTripAndOwnedCopies) {
    const IVCurve curve({1e-3, 2e-3, -3e-3}, {0.5, -1.0, 2.0});
    EXPECT_EQ(curve.to_json().dump(),
              R"({"currents":[0.001,0.002,-0.003],"voltages":[0.5,-1.0,2.0]})");
    EXPECT_EQ(IVCurve::create_from_json(curve.to_json()), curve);

    IVCurve copy = curve;
    copy.voltages[0] = 9.0;
    EXPECT_EQ(curve.voltages[0], 0.5);
    EXPECT_NE(copy, curve);
    copy = curve;
    // Both arrays grow together, so the copy is still a valid curve. It differs by its length
    // alone, as its first three points are those of the original.
    copy.currents.push_back(0.0);
    copy.voltages.push_back(0.0);
    EXPECT_NE(copy, curve);
}

TEST(Measurement, WritesKeysInOrderWithoutAbsentOnes) {
    const Measurement full = sample_measurement();
    const Json object = full.to_json();
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    // The curve is not nested: its arrays stand directly in the object, voltages first, although
    // the IVCurve constructor takes the currents first.
    EXPECT_EQ(keys, (std::vector<std::string>{"measurement_settings", "voltages", "currents",
                                              "comment", "is_dynamic", "is_reference"}));
    EXPECT_EQ(object["voltages"], Json({1.5, -2.0, 0.25}));
    EXPECT_EQ(object["is_dynamic"], false);
    // The object goes through text and back, so the round trip also covers number formatting and
    // the encoding of the comment.
    EXPECT_EQ(Measurement::create_from_json(Json::parse(object.dump())), full);

    Measurement bare = full;
    bare.comment.reset();
    bare.is_dynamic.reset();
    bare.is_reference.reset();
    const Json bare_object = bare.to_json();
    // Only the settings and the two arrays remain, as they are the required keys.
    EXPECT_EQ(bare_object.size(), 3u);
    EXPECT_EQ(bare_object.dump().find("null"), std::string::npos);
    const Measurement read = Measurement::create_from_json(bare_object);
    // An unset flag must come back unset and not as false, or the record would no longer equal the
    // one written.
    EXPECT_FALSE(read.is_reference.has_value());
    EXPECT_EQ(read, bare);
}

TEST(Measurement, NullReadsAsAbsent) {
    Json object = sample_measurement().to_json();
    object["comment"] = nullptr;
    object["is_reference"] = nullptr;
    const Measurement read = Measurement::create_from_json(object);
    EXPECT_FALSE(read.comment.has_value());
    EXPECT_FALSE(read.is_reference.has_value());
    EXPECT_EQ(read.is_dynamic, false);
    const Json written = read.to_json();
    EXPECT_FALSE(written.contains("comment"));
    EXPECT_FALSE(written.contains("is_reference"));
}

TEST(Measurement, EveryFieldTakesPartInEquality) {
    const Measurement base = sample_measurement();
    // Each function changes a single field. Two of them set an absent delay to 0.0 and a false
    // flag to absent, so equality must keep absent apart from zero and from false.
    const std::vector<std::function<void(Measurement&)>> changes{
        [](Measurement& m) { m.settings.precharge_delay = 0.0; },
        [](Measurement& m) { m.settings.max_voltage = 3.3; },
        [](Measurement& m) { m.ivc.currents[2] = 1e-9; },
        [](Measurement& m) { m.comment = "other"; },
        [](Measurement& m) { m.is_dynamic.reset(); },
        [](Measurement& m) { m.is_reference = false; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Measurement changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << i;
        // The base must still equal a fresh sample, which shows that the changed copy shares no
        // data with it.
        EXPECT_EQ(base, sample_measurement()) << i;
    }
}

TEST(Measurement, BadJsonBuildsNothing) {
    const Json good = sample_measurement().to_json();
    for (const char* key : {"measurement_settings", "voltages", "currents"}) {
        Json object = good;
        object.erase(key);
        EXPECT_EQ(error_text<KeyError>([&] { Measurement::create_from_json(object); }), key);
    }
    Json nested = good;
    nested["measurement_settings"].erase("max_voltage");
    // An error from the nested settings comes through with the inner key alone, without the name
    // of the enclosing object.
    EXPECT_EQ(error_text<KeyError>([&] { Measurement::create_from_json(nested); }), "max_voltage");
    Json uneven = good;
    // Four currents now stand against three voltages, so the length rule of the curve has to hold
    // through this reader too.
    uneven["currents"].push_back(0.0);
    EXPECT_THROW(Measurement::create_from_json(uneven), ValueError);
    Json wrong = good;
    // A string is not converted to a flag, whatever it says.
    wrong["is_reference"] = "yes";
    EXPECT_THROW(Measurement::create_from_json(wrong), TypeError);
}

TEST(JsonConvertible, RemoveUnusedDropsOnlyNull) {
    Json object = Json::parse(R"({"a":null,"b":false,"c":0,"d":"","e":null,"f":[]})");
    Json& result = JsonConvertible::remove_unused(object);
    // The addresses are compared because the object is changed in place and returned by reference.
    // False, 0, the empty string and the empty array are values and stay.
    EXPECT_EQ(&result, &object);
    EXPECT_EQ(object.dump(), R"({"b":false,"c":0,"d":"","f":[]})");
}

}  // namespace
}  // namespace tarvel::core
