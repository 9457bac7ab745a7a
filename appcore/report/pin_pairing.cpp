/*
 * Walks two plans in step and lists their pins as pairs, by position alone. Element e of one plan
 * goes with element e of the other, and pin p with pin p, while names affect the notes but never
 * the matching. Each loop runs to the longer side, so a pin that only one plan has still gets a
 * pair, with a null pointer for the other side.
 */
#include "appcore/report/pin_pairing.h"

#include <algorithm>

#include "appcore/count_text.h"

namespace tarvel::appcore::report {

QString element_label(std::size_t element, const core::Element& record) {
    QString label = QStringLiteral("element %1").arg(element + 1);
    // An absent name and an empty one both leave just the number.
    if (record.name && !record.name->empty()) {
        label += QStringLiteral(" (%1)").arg(QString::fromStdString(*record.name));
    }
    return label;
}

PlanPairing pair_pins(const core::Board& reference, const core::Board& test) {
    PlanPairing pairing;
    const std::size_t ref_elements = reference.elements.size();
    const std::size_t test_elements = test.elements.size();
    if (ref_elements != test_elements) {
        pairing.shape_notes << QStringLiteral("the reference plan has %1, the test plan %2")
                                   .arg(count_text(ref_elements, "element", "elements"),
                                        count_text(test_elements, "element", "elements"));
    }
    for (std::size_t e = 0; e < std::max(ref_elements, test_elements); ++e) {
        const core::Element* ref = e < ref_elements ? &reference.elements[e] : nullptr;
        const core::Element* tst = e < test_elements ? &test.elements[e] : nullptr;
        // At least one of the two is not null here, since e is below the larger count.
        const core::Element& record = ref != nullptr ? *ref : *tst;
        // A missing element counts as having no pins, so each pin of its counterpart becomes a
        // one-sided pair.
        const std::size_t ref_pins = ref != nullptr ? ref->pins.size() : 0;
        const std::size_t test_pins = tst != nullptr ? tst->pins.size() : 0;
        // Elements on one side only get no note here, as the difference in element counts is
        // already noted above.
        if (ref != nullptr && tst != nullptr) {
            if (ref_pins != test_pins) {
                pairing.shape_notes
                    << QStringLiteral(
                           "%1 has %2 in the reference plan, %3 in "
                           "the test plan")
                           .arg(element_label(e, record), count_text(ref_pins, "pin", "pins"),
                                count_text(test_pins, "pin", "pins"));
            }
            if (ref->name != tst->name) {
                pairing.shape_notes << QStringLiteral(
                                           "%1 is named \"%2\" in the test plan; pins are matched "
                                           "by order")
                                           .arg(element_label(e, record),
                                                QString::fromStdString(tst->name.value_or("")));
            }
        }
        // With 3 reference pins and 2 test pins this adds three pairs, the last with a null test
        // pin. The comparisons with the pin counts also keep a null ref or tst from being used.
        for (std::size_t p = 0; p < std::max(ref_pins, test_pins); ++p) {
            pairing.pairs.push_back({e, p, &record, p < ref_pins ? &ref->pins[p] : nullptr,
                                     p < test_pins ? &tst->pins[p] : nullptr});
        }
    }
    return pairing;
}

}  // namespace tarvel::appcore::report
