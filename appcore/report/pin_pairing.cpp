/*
 * Turns two boards into one list of pin pairs, plus sentences on how the plans differ. Elements
 * are matched first, by name and then by order; match_pins then finds the partners inside each
 * matched pair, and whatever has no partner still gets a one-sided pair. A builder walks the
 * reference elements and afterwards the leftover test elements, appending to one result, so the
 * order of that walk is the order of the rows. Counts of pins paired by order build up on the way
 * and become a single note at the end.
 */
#include "appcore/report/pin_pairing.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "appcore/count_text.h"
#include "appcore/report/pin_identity.h"

namespace tarvel::appcore::report {
namespace {

// An empty name counts as no name, so two elements with empty names do not match by name but are
// left to the pairing by order.
bool named(const core::Element& element) {
    return element.name && !element.name->empty();
}

// For each reference element, its test partner's index or NO_PIN, and whether it went by order.
struct ElementMatch {
    std::vector<std::size_t> partner;
    std::vector<bool> by_order;
};

// Works in two passes: names first, then the leftovers in step. With reference R1, unnamed, C1 and
// test R1, C1, unnamed, the first pass pairs 0 with 0 and 2 with 1; the second gives reference 1
// the remaining test element 2 and marks it by order.
ElementMatch match_elements(const core::Board& reference, const core::Board& test) {
    const std::size_t ref_count = reference.elements.size();
    ElementMatch match{std::vector<std::size_t>(ref_count, NO_PIN),
                       std::vector<bool>(ref_count, false)};
    std::vector<bool> taken(test.elements.size(), false);
    // Each name's test elements, the first last, so that a plan of thousands of elements is
    // not searched once per element.
    std::unordered_map<std::string, std::vector<std::size_t>> by_name;
    // The test runs before the decrement, so the unsigned index stops after 0 and an empty plan
    // skips the loop.
    for (std::size_t t = test.elements.size(); t-- > 0;) {
        if (named(test.elements[t])) {
            by_name[*test.elements[t].name].push_back(t);
        }
    }
    for (std::size_t r = 0; r < ref_count; ++r) {
        const core::Element& element = reference.elements[r];
        if (!named(element)) {
            continue;
        }
        const auto found = by_name.find(*element.name);
        // An exhausted list stays in the map, hence the check for empty. With three reference
        // elements named R1 and two in the test plan, the first two pair in plan order and the
        // third is left over.
        if (found != by_name.end() && !found->second.empty()) {
            match.partner[r] = found->second.back();
            taken[match.partner[r]] = true;
            found->second.pop_back();
        }
    }
    // Two named elements left over are different elements; the rest go by order.
    std::vector<std::size_t> left_test;
    for (std::size_t t = 0; t < test.elements.size(); ++t) {
        if (!taken[t]) {
            left_test.push_back(t);
        }
    }
    std::size_t next = 0;
    for (std::size_t r = 0; r < ref_count && next < left_test.size(); ++r) {
        if (match.partner[r] != NO_PIN) {
            continue;
        }
        // The test element is used up even when the pair is refused below, which keeps both sides
        // in step. With A and an unnamed element left in the reference, B and an unnamed one in
        // the test, A and B stay apart and the unnamed two pair.
        const std::size_t t = left_test[next++];
        if (!(named(reference.elements[r]) && named(test.elements[t]))) {
            match.partner[r] = t;
            match.by_order[r] = true;
        }
    }
    return match;
}

// Serves one build() only: the result is moved out at the end and the counters are not reset.
class PairingBuilder {
  public:
    PairingBuilder(const core::Board& reference, const core::Board& test)
        : reference_(reference), test_(test) {}

    PlanPairing build() {
        const std::size_t ref_elements = reference_.elements.size();
        const std::size_t test_elements = test_.elements.size();
        if (ref_elements != test_elements) {
            pairing_.shape_notes << QStringLiteral("the reference plan has %1, the test plan %2")
                                        .arg(count_text(ref_elements, "element", "elements"),
                                             count_text(test_elements, "element", "elements"));
        }
        const ElementMatch elements = match_elements(reference_, test_);
        // ElementMatch maps only from reference to test, so the test elements that were used are
        // marked here to find the rest afterwards.
        std::vector<bool> test_paired(test_elements, false);
        for (std::size_t r = 0; r < ref_elements; ++r) {
            const std::size_t t = elements.partner[r];
            if (t == NO_PIN) {
                add_unpaired_element(r, true);
                continue;
            }
            test_paired[t] = true;
            if (elements.by_order[r]) {
                note_element_by_order(r, t);
            }
            add_element_pair(r, t);
        }
        for (std::size_t t = 0; t < test_elements; ++t) {
            if (!test_paired[t]) {
                add_unpaired_element(t, false);
            }
        }
        // Has to follow the loop over the elements, which fills these counts. A single element is
        // named in the note; for more, only their number is given.
        if (pins_by_order_ > 0) {
            pairing_.shape_notes
                << QStringLiteral(
                       "%1 %2 paired by order, having neither multiplexer outputs nor board "
                       "coordinates of their own: a pin missing among them shifts the later ones")
                       .arg(count_text(pins_by_order_, "pin", "pins"),
                            elements_by_pin_order_.size() == 1
                                ? QStringLiteral("in ") + elements_by_pin_order_.front()
                                : QStringLiteral("in ") + count_text(elements_by_pin_order_.size(),
                                                                     "element", "elements"));
        }
        // A member is not moved implicitly on return; without std::move the whole list would be
        // copied.
        return std::move(pairing_);
    }

  private:
    // An element without pins leaves only its note. The index counts in the plan that in_reference
    // selects.
    void add_unpaired_element(std::size_t index, bool in_reference) {
        const core::Element& element =
            in_reference ? reference_.elements[index] : test_.elements[index];
        pairing_.shape_notes
            << (in_reference ? QStringLiteral("%1 of the reference plan is missing from the "
                                              "test plan")
                             : QStringLiteral("%1 of the test plan is not in the reference plan"))
                   .arg(element_label(index, element));
        for (std::size_t p = 0; p < element.pins.size(); ++p) {
            // The conditional expressions below yield the field itself, so one body fills either
            // side; the other side and paired_by keep their defaults.
            PinPair pair;
            (in_reference ? pair.reference_place : pair.test_place) = PinPlace{index, p};
            (in_reference ? pair.reference : pair.test) = &element.pins[p];
            (in_reference ? pair.reference_element : pair.test_element) = index;
            pairing_.pairs.push_back(pair);
        }
    }

    void note_element_by_order(std::size_t r, std::size_t t) {
        const core::Element& ref = reference_.elements[r];
        const core::Element& tst = test_.elements[t];
        if (!named(ref) && !named(tst)) {
            // One unnamed element in each plan can only belong together, so that case gets no
            // note.
            if (reference_.elements.size() > 1 || test_.elements.size() > 1) {
                pairing_.shape_notes << QStringLiteral(
                                            "%1 has no name in either plan and is paired by order "
                                            "with element %2 of the test plan")
                                            .arg(element_label(r, ref))
                                            .arg(t + 1);
            }
            return;
        }
        pairing_.shape_notes << QStringLiteral(
                                    "%1 is paired by order with %2 of the test plan, as one of "
                                    "them has no name")
                                    .arg(element_label(r, ref), element_label(t, tst));
    }

    void add_element_pair(std::size_t r, std::size_t t) {
        const core::Element& ref = reference_.elements[r];
        const core::Element& tst = test_.elements[t];
        if (ref.pins.size() != tst.pins.size()) {
            pairing_.shape_notes << QStringLiteral(
                                        "%1 has %2 in the reference plan, %3 in the test plan")
                                        .arg(element_label(r, ref),
                                             count_text(ref.pins.size(), "pin", "pins"),
                                             count_text(tst.pins.size(), "pin", "pins"));
        }
        const PinMatch match = match_pins(ref.pins, tst.pins);
        std::vector<bool> taken(tst.pins.size(), false);
        std::size_t by_order = 0;
        for (std::size_t p = 0; p < ref.pins.size(); ++p) {
            // Filled by position in the field order of PinPair. The element indices r and t have
            // the same type, so swapping them or reordering the fields would compile without
            // complaint.
            PinPair pair{PinPlace{r, p}, std::nullopt, &ref.pins[p], nullptr, r, t, match.by[p]};
            if (match.partner[p] != NO_PIN) {
                pair.test_place = PinPlace{t, match.partner[p]};
                pair.test = &tst.pins[match.partner[p]];
                taken[match.partner[p]] = true;
                by_order += match.by[p] == PairedBy::ORDER;
            }
            pairing_.pairs.push_back(pair);
        }
        // Leftover test pins still carry both element indices, which keeps them with the element's
        // other rows.
        for (std::size_t q = 0; q < tst.pins.size(); ++q) {
            if (!taken[q]) {
                pairing_.pairs.push_back({std::nullopt, PinPlace{t, q}, nullptr, &tst.pins[q], r, t,
                                          PairedBy::UNPAIRED});
            }
        }
        // One pin on either side cannot be mistaken for another.
        if (by_order > 0 && std::max(ref.pins.size(), tst.pins.size()) > 1) {
            // The larger side decides: one pin against one is not counted, one against two is,
            // since the wrong one of the two may have been taken.
            pins_by_order_ += by_order;
            elements_by_pin_order_ << element_label(r, ref);
        }
    }

    const core::Board& reference_;
    const core::Board& test_;
    PlanPairing pairing_;
    std::size_t pins_by_order_ = 0;
    // One label for each element that added to pins_by_order_, so its size is the number of such
    // elements.
    QStringList elements_by_pin_order_;
};

}  // namespace

// The name goes in as the plan has it; a caller that writes HTML must escape the label.
QString element_label(std::size_t element, const core::Element& record) {
    QString label = QStringLiteral("element %1").arg(element + 1);
    if (named(record)) {
        label += QStringLiteral(" (%1)").arg(QString::fromStdString(*record.name));
    }
    return label;
}

// Without a default case, compilers that check enum switches can point here when a value is added.
// The texts also fill a CSV column that scripts may read.
QString paired_by_name(PairedBy by) {
    switch (by) {
        case PairedBy::MULTIPLEXER_OUTPUT:
            return QStringLiteral("multiplexer output");
        case PairedBy::COORDINATES:
            return QStringLiteral("coordinates");
        case PairedBy::ORDER:
            return QStringLiteral("order");
        case PairedBy::UNPAIRED:
            break;
    }
    return QString();
}

PlanPairing pair_pins(const core::Board& reference, const core::Board& test) {
    return PairingBuilder(reference, test).build();
}

}  // namespace tarvel::appcore::report
