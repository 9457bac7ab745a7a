#include "appcore/results/plan_hash.h"

#include <QCryptographicHash>
#include <algorithm>

namespace tarvel::appcore::results {

QString plan_hash(const core::Board& plan) {
    core::Board reference(plan.elements, std::nullopt, plan.pcb);
    for (core::Element& element : reference.elements) {
        for (core::Pin& pin : element.pins) {
            auto& measurements = pin.measurements;
            measurements.erase(std::remove_if(measurements.begin(), measurements.end(),
                                              [](const core::Measurement& m) {
                                                  return !m.is_reference.value_or(false);
                                              }),
                               measurements.end());
        }
    }
    const std::string text = reference.to_json().dump();
    return QString::fromLatin1(
        QCryptographicHash::hash(
            QByteArray::fromRawData(text.data(), static_cast<int>(text.size())),
            QCryptographicHash::Sha256)
            .toHex());
}

}  // namespace tarvel::appcore::results
