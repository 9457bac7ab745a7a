#include "appcore/results/measurement_blob.h"

#include <QDataStream>

#include "core/errors.h"

namespace tarvel::appcore::results {
namespace {

// The first byte of the uncompressed form: a later layout gets another number.
constexpr quint8 FORMAT = 1;
// A tri-state flag: absent, false, true.
constexpr qint8 ABSENT = -1;

qint8 flag(const std::optional<bool>& value) {
    return value ? static_cast<qint8>(*value) : ABSENT;
}

std::optional<bool> flag_from(qint8 value) {
    return value == ABSENT ? std::nullopt : std::optional<bool>(value != 0);
}

void start(QDataStream& stream) {
    stream.setVersion(QDataStream::Qt_5_15);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

}  // namespace

QByteArray measurement_blob(const core::Measurement& measurement) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    start(stream);
    const core::MeasurementSettings& settings = measurement.settings;
    const core::IVCurve& curve = measurement.ivc;
    stream << FORMAT << flag(measurement.is_reference) << flag(measurement.is_dynamic)
           << static_cast<qint32>(settings.sampling_rate) << settings.internal_resistance
           << settings.max_voltage << static_cast<qint32>(settings.probe_signal_frequency)
           << static_cast<qint8>(settings.precharge_delay.has_value())
           << settings.precharge_delay.value_or(0.0) << static_cast<quint32>(curve.currents.size())
           << static_cast<quint32>(curve.voltages.size());
    for (const std::vector<double>* values : {&curve.currents, &curve.voltages}) {
        for (double value : *values) {
            stream << value;
        }
    }
    return qCompress(bytes);
}

core::Measurement measurement_from_blob(const QByteArray& blob) {
    const QByteArray bytes = qUncompress(blob);
    QDataStream stream(bytes);
    start(stream);
    quint8 format = 0;
    qint8 is_reference = ABSENT;
    qint8 is_dynamic = ABSENT;
    qint32 sampling_rate = 0;
    double resistance = 0;
    double voltage = 0;
    qint32 frequency = 0;
    qint8 has_precharge = 0;
    double precharge = 0;
    quint32 currents = 0;
    quint32 voltages = 0;
    stream >> format >> is_reference >> is_dynamic >> sampling_rate >> resistance >> voltage >>
        frequency >> has_precharge >> precharge >> currents >> voltages;
    const qint64 values = static_cast<qint64>(currents) + voltages;
    if (stream.status() != QDataStream::Ok || format != FORMAT ||
        values * 8 != bytes.size() - stream.device()->pos()) {
        throw ValueError("A stored curve is damaged or of an unknown format");
    }
    std::vector<double> read[2] = {std::vector<double>(currents), std::vector<double>(voltages)};
    for (std::vector<double>& array : read) {
        for (double& value : array) {
            stream >> value;
        }
    }
    core::MeasurementSettings settings(
        sampling_rate, resistance, voltage, frequency,
        has_precharge != 0 ? std::optional<double>(precharge) : std::nullopt);
    core::IVCurve curve;
    curve.currents = std::move(read[0]);
    curve.voltages = std::move(read[1]);
    return core::Measurement(settings, std::move(curve), std::nullopt, flag_from(is_dynamic),
                             flag_from(is_reference));
}

}  // namespace tarvel::appcore::results
