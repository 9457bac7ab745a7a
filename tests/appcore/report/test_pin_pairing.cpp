// Which test pin is measured against which reference pin: by identity, so that nothing missing
// in the middle shifts the later pins.

#include <gtest/gtest.h>

#include <cmath>

#include "appcore/report/pin_pairing.h"

namespace {

using tarvel::appcore::report::pair_pins;
using tarvel::appcore::report::PinPair;
using tarvel::core::Board;
using tarvel::core::Element;
using tarvel::core::MultiplexerOutput;
using tarvel::core::Pin;

// Leaving out the third value gives a pin known only by its place: {100, 40} has no output, while
// {0, 0, 3} has channel 3.
struct PinSpec {
    double x;
    double y;
    int channel = 0;  // 0 for no multiplexer output
};

Element element(const char* name, const std::vector<PinSpec>& specs) {
    std::vector<Pin> pins;
    for (const PinSpec& spec : specs) {
        // The pins carry no measurements, so the pairs expected below must come from names,
        // outputs, places and order alone. The second argument of the output is 1 throughout,
        // which leaves the channel as the only thing that distinguishes two outputs.
        pins.emplace_back(
            spec.x, spec.y, std::nullopt, std::vector<tarvel::core::Measurement>{},
            spec.channel > 0 ? std::optional(MultiplexerOutput(spec.channel, 1)) : std::nullopt);
    }
    // An empty string makes an element with no name at all, not one with an empty name. The first
    // character is read directly, so the name must not be null.
    return Element(pins, name[0] != '\0' ? std::optional<std::string>(name) : std::nullopt);
}

// Six pins of their own places, and the same with one of them left out.
std::vector<PinSpec> row_of_pins(int skipped = 0) {
    std::vector<PinSpec> pins;
    for (int k = 1; k <= 6; ++k) {
        // Counts from 1, so the default 0 leaves nothing out. The rest keep their own places:
        // skipping 3 gives x = 100, 200, 400, 500 and 600, with no gap closed.
        if (k != skipped) {
            pins.push_back({100.0 * k, 40});
        }
    }
    return pins;
}

// Six pins on one spot, told apart by their multiplexer channels only.
std::vector<PinSpec> wired_pins(int skipped = 0) {
    std::vector<PinSpec> pins;
    for (int k = 1; k <= 6; ++k) {
        if (k != skipped) {
            // The channel follows k, so skipping 2 leaves channels 1, 3, 4, 5 and 6. The shared
            // place (0, 0) makes coordinates useless for telling these pins apart.
            pins.push_back({0, 0, k});
        }
    }
    return pins;
}

// "1.3>1.4 coordinates": reference element 1 pin 3 against test element 1 pin 4.
QString described(const PinPair& pair) {
    const auto place = [](const std::optional<tarvel::appcore::report::PinPlace>& p) {
        // Stored indexes count from 0 and the text from 1, so element 0, pin 2 becomes "1.3". A
        // side without a pin becomes "-".
        return p ? QStringLiteral("%1.%2").arg(p->element + 1).arg(p->pin + 1)
                 : QStringLiteral("-");
    };
    // Trimming removes the space left at the end when a pair has no partner, so a missing pin
    // reads "1.3>-".
    return (place(pair.reference_place) + ">" + place(pair.test_place) + " " +
            paired_by_name(pair.paired_by))
        .trimmed();
}

TEST(PinPairing, PairsByIdentitySoThatNothingMissingShiftsTheRest) {
    // Both lists are compared whole and in order, so an empty list of notes means that no note at
    // all may appear.
    struct Case {
        const char* name;
        Board reference;
        Board test;
        QStringList pairs;
        QStringList notes;
    };
    // Together the rows fix an order of precedence: multiplexer output, then coordinates, then
    // order. Differing outputs keep two pins apart even on the same spot, as channels 3 and 4 at
    // (90, 10) show. In the tolerance row the nearer place wins over the position in the list:
    // (10, 10) is about 0.9 from (10.9, 10.2) but 2.4 from (12.4, 9.6), so pin 1 goes with pin 2.
    // Pins found only in the test plan come after their element's reference pins.
    const Case cases[] = {
        {"a pin missing in the middle, by coordinates",
         Board({element("U1", row_of_pins())}),
         Board({element("U1", row_of_pins(3))}),
         {"1.1>1.1 coordinates", "1.2>1.2 coordinates", "1.3>-", "1.4>1.3 coordinates",
          "1.5>1.4 coordinates", "1.6>1.5 coordinates"},
         {"element 1 (U1) has 6 pins in the reference plan, 5 pins in the test plan"}},
        {"a pin missing in the middle, by multiplexer output",
         Board({element("U1", wired_pins())}),
         Board({element("U1", wired_pins(2))}),
         {"1.1>1.1 multiplexer output", "1.2>-", "1.3>1.2 multiplexer output",
          "1.4>1.3 multiplexer output", "1.5>1.4 multiplexer output", "1.6>1.5 multiplexer output"},
         {"element 1 (U1) has 6 pins in the reference plan, 5 pins in the test plan"}},
        {"an extra pin follows its element's pins",
         Board({element("U1", row_of_pins(3))}),
         Board({element("U1", row_of_pins())}),
         {"1.1>1.1 coordinates", "1.2>1.2 coordinates", "1.3>1.4 coordinates",
          "1.4>1.5 coordinates", "1.5>1.6 coordinates", "->1.3"},
         {"element 1 (U1) has 5 pins in the reference plan, 6 pins in the test plan"}},
        {"an element missing in the middle",
         Board({element("U1", {{1, 1}}), element("U2", {{2, 2}}), element("U3", {{3, 3}})}),
         Board({element("U1", {{1, 1}}), element("U3", {{3, 3}})}),
         {"1.1>1.1 coordinates", "2.1>-", "3.1>2.1 coordinates"},
         {"the reference plan has 3 elements, the test plan 2 elements",
          "element 2 (U2) of the reference plan is missing from the test plan"}},
        {"elements in another order, and one only in the test plan",
         Board({element("U1", {{1, 1}}), element("U2", {{2, 2}})}),
         Board({element("U2", {{2, 2}}), element("R7", {{7, 7}}), element("U1", {{1, 1}})}),
         {"1.1>3.1 coordinates", "2.1>1.1 coordinates", "->2.1"},
         {"the reference plan has 2 elements, the test plan 3 elements",
          "element 2 (R7) of the test plan is not in the reference plan"}},
        {"the multiplexer output wins over a moved probe place",
         Board({element("U1", {{10, 10, 1}, {20, 10, 2}})}),
         Board({element("U1", {{20, 10, 1}, {10, 10, 2}})}),
         {"1.1>1.1 multiplexer output", "1.2>1.2 multiplexer output"},
         {}},
        {"places within the tolerance are one place",
         Board({element("U1", {{10, 10}, {12, 10}})}),
         Board({element("U1", {{12.4, 9.6}, {10.9, 10.2}})}),
         {"1.1>1.2 coordinates", "1.2>1.1 coordinates"},
         {}},
        {"two pins of their own different places are different pins",
         Board({element("U1", {{10, 10}, {50, 10}})}),
         Board({element("U1", {{30, 10}, {50, 10}})}),
         {"1.1>-", "1.2>1.2 coordinates", "->1.1"},
         {}},
        {"the only pins of two paired elements are one pin wherever they are placed",
         Board({element("U1", {{10, 10}}), element("U2", {{90, 10, 3}})}),
         Board({element("U1", {{30, 10}}), element("U2", {{90, 10, 4}})}),
         {"1.1>1.1 order", "2.1>-", "->2.1"},
         {}},
        {"coordinates no image has are no place of a pin's own",
         Board({element("U1", {{NAN, 0}, {1e300, 5}})}),
         Board({element("U1", {{NAN, 0}, {-INFINITY, 5}})}),
         {"1.1>1.1 order", "1.2>1.2 order"},
         {"2 pins in element 1 (U1) paired by order, having neither multiplexer outputs nor "
          "board coordinates of their own: a pin missing among them shifts the later ones"}},
        {"pins on one spot without outputs go by order, which a note says",
         Board({element("", {{0, 0}, {0, 0}, {0, 0}})}),
         Board({element("", {{0, 0}, {0, 0}})}),
         {"1.1>1.1 order", "1.2>1.2 order", "1.3>-"},
         {"element 1 has 3 pins in the reference plan, 2 pins in the test plan",
          "2 pins in element 1 paired by order, having neither multiplexer outputs nor board "
          "coordinates of their own: a pin missing among them shifts the later ones"}},
        {"an unnamed element goes by order beside named ones",
         Board({element("U1", {{1, 1}}), element("", {{2, 2}})}),
         Board({element("U1", {{1, 1}}), element("", {{2, 2}})}),
         {"1.1>1.1 coordinates", "2.1>2.1 coordinates"},
         {"element 2 has no name in either plan and is paired by order with element 2 of the "
          "test plan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pairing = pair_pins(c.reference, c.test);
        QStringList pairs;
        for (const PinPair& pair : pairing.pairs) {
            pairs << described(pair);
            // A pair may lack either side, so each place is checked before it is used as an index.
            // Comparing addresses, not contents, requires the pair to point into the very board
            // that was passed in; a pointer to a copy would fail. It also ties the pointer to the
            // place reported beside it.
            if (pair.reference_place) {
                EXPECT_EQ(pair.reference, &c.reference.elements[pair.reference_place->element]
                                               .pins[pair.reference_place->pin]);
            }
            if (pair.test_place) {
                EXPECT_EQ(pair.test,
                          &c.test.elements[pair.test_place->element].pins[pair.test_place->pin]);
            }
        }
        // The joined list goes into the message so that a failure shows the whole pairing at once,
        // which makes a shift by one pin easy to recognise.
        EXPECT_EQ(pairs, c.pairs) << pairs.join(" | ").toStdString();
        EXPECT_EQ(pairing.shape_notes, c.notes) << pairing.shape_notes.join(" | ").toStdString();
    }
}

}  // namespace
