// The product's options: reading and checking documents, the options tree, both conversions
// and the plot adjusters.

#include <gtest/gtest.h>

#include "core/product/tarvel_product.h"
#include "tests/support/test_support.h"

namespace tarvel::core {
namespace {

// The name doubles as both labels, so a node here needs only a name and a value. Child lists that
// make a node restrict others are added by the caller afterwards.
Json option(const std::string& name, const Json& value) {
    return {{"name", name}, {"value", value}, {"label_ru", name}, {"label_en", name}};
}

// Frequency "fast" restricts both voltages and sensitivities; "slow" restricts only the
// voltages, and its "low" voltage restricts the sensitivities in turn.
Json tree_document() {
    // A frequency value lists the probe frequency first and the sampling rate second, while
    // MeasurementSettings takes the sampling rate first and the probe frequency last. This node
    // therefore answers to MeasurementSettings(100000, ..., 1000).
    Json fast = option("fast", {1000, 100000});
    fast["voltage"] = {option("3.3V", 3.3)};
    fast["sensitive"] = {option("mid", 4750.0)};
    Json low = option("1.2V", 1.2);
    // "high" stands first here but last in the top-level list. That order lets the tests tell
    // which list was used, and makes 47500 the value taken when no sensitivity is named.
    low["sensitive"] = {option("high", 47500.0), option("mid", 4750.0)};
    Json slow = option("slow", {100, 10000});
    slow["voltage"] = {low, option("5V", 5.0)};
    return {
        {"options",
         {{"frequency", {slow, fast}},
          {"voltage", {option("1.2V", 1.2), option("5V", 5.0), option("12V", 12.0)}},
          {"sensitive", {option("low", 475.0), option("mid", 4750.0), option("high", 47500.0)}}}},
        {"plot_parameters", {{"ref_color", "#00FF00"}, {"test_color", "#FF00FF"}}},
        {"scale_adjuster",
         {{{"voltage", 12}, {"sensitive", 475}, {"horizontal", 13}, {"vertical", 30}}}}};
}

std::vector<std::string> names(const OptionNodes& nodes) {
    std::vector<std::string> result;
    for (const auto& node : nodes) {
        result.push_back(node.name);
    }
    return result;
}

using Names = std::vector<std::string>;

TEST(TarvelProduct, OffersTheOptionsOfTheMatchingNodes) {
    // The settings pick the path through the tree: the frequency pair selects a frequency node,
    // then the voltage selects a node below it.
    const TarvelProduct product(tree_document());
    // "fast" restricts everything: its lists, and the top-level ones are not consulted.
    OfferedOptions offered = product.get_available_options(MeasurementSettings(100000, 1, 1, 1000));
    // The frequencies come from the top level whatever the settings are, and stay in document
    // order.
    EXPECT_EQ(names(offered[Parameter::frequency]), (Names{"slow", "fast"}));
    EXPECT_EQ(names(offered[Parameter::voltage]), (Names{"3.3V"}));
    EXPECT_EQ(names(offered[Parameter::sensitive]), (Names{"mid"}));
    // "slow" and its "1.2V" restrict everything between them.
    offered = product.get_available_options(MeasurementSettings(10000, 1, 1.2, 100));
    // 1.2 V finds slow's own "1.2V" node, so the sensitivities are that node's two, in its order,
    // and not the three of the top level.
    EXPECT_EQ(names(offered[Parameter::voltage]), (Names{"1.2V", "5V"}));
    EXPECT_EQ(names(offered[Parameter::sensitive]), (Names{"high", "mid"}));
    // Under "slow", "5V" restricts nothing: the top-level voltage list replaces slow's.
    offered = product.get_available_options(MeasurementSettings(10000, 1, 5, 100));
    EXPECT_EQ(names(offered[Parameter::voltage]), (Names{"1.2V", "5V", "12V"}));
    EXPECT_EQ(names(offered[Parameter::sensitive]), (Names{"low", "mid", "high"}));
}

TEST(TarvelProduct, SettingsToOptionsFollowsTheTree) {
    const TarvelProduct product(tree_document());
    struct Case {
        MeasurementSettings settings;
        OptionNames expected;
    };
    // The constructor's arguments are sampling rate, internal resistance, maximum voltage and
    // probe frequency. A parameter whose value matches no node is left out of the result, and the
    // search for the others goes on: in the last case 5.02 V finds nothing under "slow", yet 475
    // ohms still gives "low" from the top-level list.
    const Case cases[] = {
        {MeasurementSettings(10000, 47500, 1.2, 100),
         {{Parameter::frequency, "slow"},
          {Parameter::voltage, "1.2V"},
          {Parameter::sensitive, "high"}}},
        {MeasurementSettings(100000, 4750, 3.3, 1000),
         {{Parameter::frequency, "fast"},
          {Parameter::voltage, "3.3V"},
          {Parameter::sensitive, "mid"}}},
        // Close, not equal: 5.004 V and 47500.4 ohms; the frequency is unknown.
        {MeasurementSettings(10, 47500.4, 5.004, 7),
         {{Parameter::voltage, "5V"}, {Parameter::sensitive, "high"}}},
        // 5.02 V is not close to 5 V.
        {MeasurementSettings(10000, 475, 5.02, 100),
         {{Parameter::frequency, "slow"}, {Parameter::sensitive, "low"}}},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the settings themselves are printed to tell which one
        // failed.
        EXPECT_EQ(product.settings_to_options(c.settings), c.expected)
            << c.settings.to_json().dump();
    }
    // The result is dropped, as only the warnings matter here. The three lookups all miss without
    // throwing, and each leaves its own line on standard error. The frequency message gives the
    // probe frequency before the sampling rate, hence "7 10" for settings built with 10 first and
    // 7 last.
    const QString warnings = test::capture_stderr(
        [&] { product.settings_to_options(MeasurementSettings(10, 1, 7, 7)); });
    EXPECT_TRUE(
        warnings.contains(QStringLiteral("Unknown device frequency and sampling rate 7 10")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Unknown device max voltage 7.0")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Unknown device internal resistance 1.0")));
}

TEST(TarvelProduct, OptionsToSettingsWritesTheNamedNodes) {
    const TarvelProduct product(tree_document());
    struct Case {
        OptionNames options;
        MeasurementSettings expected;
    };
    // Names are looked up only in the lists that apply on the path. "12V" and "low" exist at the
    // top level but not under "fast", so the first entries of fast's lists are taken instead: 3.3
    // V and 4750 ohms. With the unknown frequency "none" the top-level lists apply, and the same
    // two names give 12 V and 475 ohms.
    const Case cases[] = {
        {{{Parameter::frequency, "slow"},
          {Parameter::voltage, "1.2V"},
          {Parameter::sensitive, "mid"}},
         MeasurementSettings(10000, 4750, 1.2, 100, 0.5)},
        // An unnamed child: the first one.
        {{{Parameter::frequency, "slow"}, {Parameter::voltage, "1.2V"}},
         MeasurementSettings(10000, 47500, 1.2, 100, 0.5)},
        {{{Parameter::frequency, "fast"},
          {Parameter::voltage, "12V"},
          {Parameter::sensitive, "low"}},
         MeasurementSettings(100000, 4750, 3.3, 1000, 0.5)},
        // An unknown frequency leaves -1 where no option supplied a value.
        {{{Parameter::frequency, "none"},
          {Parameter::voltage, "12V"},
          {Parameter::sensitive, "low"}},
         MeasurementSettings(-1, 475, 12, -1, 0.5)},
    };
    for (const Case& c : cases) {
        // The starting values 1 to 4 occur in no option, so one that survived the conversion would
        // show up in the comparison. The fifth, 0.5, belongs to no option and has to come through
        // unchanged.
        MeasurementSettings settings(1, 2, 3, 4, 0.5);
        // The settings are changed in place and the same object is returned, so a caller who needs
        // the old values must copy them first.
        EXPECT_EQ(&product.options_to_settings(c.options, settings), &settings);
        EXPECT_EQ(settings, c.expected) << c.expected.to_json().dump();
    }
}

TEST(TarvelProduct, PlotAdjusters) {
    const TarvelProduct product(tree_document());
    // The test document holds no borders, so 4 and 5 are the product's own figures for 12 V with
    // 475 ohms. Settings without such a figure get a pair of zeros and no error.
    EXPECT_EQ(product.adjust_plot_borders(MeasurementSettings(1, 475, 12, 1)),
              std::make_pair(4.0, 5.0));
    EXPECT_EQ(product.adjust_plot_borders(MeasurementSettings(1, 1000, 7, 1)),
              std::make_pair(0.0, 0.0));
    // This voltage and resistance have an entry in the document's scale_adjuster, whose horizontal
    // and vertical values are returned as they are.
    EXPECT_EQ(product.adjust_plot_scale(MeasurementSettings(1, 475, 12, 1)),
              std::make_pair(13.0, 30.0));
    // There is no entry for 5 V with 4750 ohms, so the scale is computed. The figures fit 1.2 * 5
    // = 6 V across and 6 / 4750 * 1000 = 1.2632 mA upwards.
    const auto scale = product.adjust_plot_scale(MeasurementSettings(1, 4750, 5, 1));
    EXPECT_DOUBLE_EQ(scale.first, 6.0);
    EXPECT_NEAR(scale.second, 1.2632, 0.00005);
    // The pair is a voltage and a current: 0.25 is a twentieth of 5 V, and 0.25 / 100 ohms gives
    // 0.0025 A.
    EXPECT_EQ(product.adjust_noise_amplitude(MeasurementSettings(1, 100, 5, 1)),
              std::make_pair(0.25, 0.0025));
    EXPECT_EQ(product.plot_parameters().ref_color, "#00FF00");
}

TEST(TarvelProduct, RefusesDocumentsThatFailTheSchemaAndKeepsItsTree) {
    // One product takes the whole series of refused documents, so the check at the end shows that
    // none of them left a trace in its tree.
    TarvelProduct product(tree_document());
    struct Case {
        const char* pointer;
        Json value;
        const char* named;
    };
    // The faults are a frequency with one number in place of two, text where a voltage belongs, a
    // colour name in place of a hexadecimal code, and a key the schema does not know.
    const Case cases[] = {
        {"/options/frequency/0/value", Json::array({100}), "value"},
        {"/options/voltage/0/value", "high", "value"},
        {"/plot_parameters/ref_color", "red", "ref_color"},
        {"/options/colour", 1, "colour"},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps the faults apart, so an error can only come from the
        // value put in just below. Assigning through the pointer also creates a key that is not
        // there yet, as with "colour".
        Json document = tree_document();
        document[Json::json_pointer(c.pointer)] = c.value;
        try {
            product.change_options(document);
            ADD_FAILURE() << c.pointer;
        } catch (const InvalidJson& e) {
            EXPECT_EQ(e.message().rfind("Validation error: ", 0), 0u) << e.message();
            EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
        }
    }
    Json missing = tree_document();
    missing.erase("plot_parameters");
    EXPECT_THROW(product.change_options(missing), InvalidJson);
    // A document is checked before it replaces anything, so the first tree is still in use after
    // five refusals.
    EXPECT_EQ(names(product.parameters().frequency), (Names{"slow", "fast"}));
}

TEST(TarvelProduct, ParametersOfTheDefaultDocument) {
    const TarvelProduct product;
    const auto parameters = product.get_parameters();
    ASSERT_EQ(parameters.size(), 3u);
    const auto& frequencies = parameters.at(Parameter::frequency).options;
    // The list must be long enough before its fifth entry is read. ASSERT ends the test here,
    // where EXPECT would go on to an index outside the vector.
    ASSERT_GE(frequencies.size(), 5u);
    EXPECT_EQ(frequencies[4].value, (OptionValue{10000, 1000000}));
    EXPECT_EQ(parameters.at(Parameter::voltage).options.back().label_en, "12 V");
    EXPECT_EQ(product.plot_parameters().test_color, "#0000FF");
}

}  // namespace
}  // namespace tarvel::core
