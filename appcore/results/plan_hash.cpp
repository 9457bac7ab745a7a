/*
 * Hashes the JSON text of a stripped copy of the plan, so a change in how to_json writes a board
 * changes the hash as well.
 */
#include "appcore/results/plan_hash.h"

#include <QCryptographicHash>

#include "appcore/results/board_parts.h"

namespace tarvel::appcore::results {

QString plan_hash(const core::Board& plan) {
    core::Board reference = reference_part(plan);
    reference.image.reset();
    const std::string text = reference.to_json().dump();
    // fromRawData copies nothing; text must live until the hash is done.
    return QString::fromLatin1(
        QCryptographicHash::hash(
            QByteArray::fromRawData(text.data(), static_cast<int>(text.size())),
            QCryptographicHash::Sha256)
            .toHex());
}

}  // namespace tarvel::appcore::results
