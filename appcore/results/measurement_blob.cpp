#include "appcore/results/measurement_blob.h"

#include <QtEndian>
#include <cstring>
#include <vector>

#include "core/errors.h"

namespace tarvel::appcore::results {
namespace {

// The first byte of the uncompressed form: a later layout gets another number.
constexpr quint8 FORMAT = 1;
// A tri-state flag: absent, false, true.
constexpr quint8 ABSENT = 2;
// Faster than the default, and hardly larger on the bytes that are compressed.
constexpr int COMPRESSION_LEVEL = 1;

// format, is_reference, is_dynamic, has_precharge; sampling rate and probe frequency (int32);
// resistance, amplitude, precharge (double); the numbers of currents and voltages (uint32).
constexpr int HEADER_SIZE = 4 + 2 * 4 + 3 * 8 + 2 * 4;

quint8 flag(const std::optional<bool>& value) {
    return value ? static_cast<quint8>(*value) : ABSENT;
}

std::optional<bool> flag_from(quint8 value) {
    return value == ABSENT ? std::nullopt : std::optional<bool>(value != 0);
}

template <typename T>
void put(char*& at, T value) {
    qToLittleEndian(value, at);
    at += sizeof(T);
}

template <typename T>
T take(const char*& at) {
    const T value = qFromLittleEndian<T>(at);
    at += sizeof(T);
    return value;
}

// Byte k of every value together: the sign, exponent and leading digits of measured values
// repeat from point to point, so grouped they compress; the trailing digits of measured values
// are noise, which compressing only slows. So the low planes are kept as they are and the
// high ones compressed.
constexpr std::size_t LOW_PLANES = 5;

void put_planes(const std::vector<double>& values, std::size_t first, std::size_t last, char*& at) {
    const std::size_t n = values.size();
    for (std::size_t k = first; k < last; ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            quint64 bits = 0;
            std::memcpy(&bits, &values[i], sizeof(bits));
            *at++ = static_cast<char>(bits >> (8 * k));
        }
    }
}

void take_planes(std::vector<double>& values, std::size_t first, std::size_t last,
                 const char*& at) {
    const std::size_t n = values.size();
    for (std::size_t k = first; k < last; ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            quint64 bits = 0;
            std::memcpy(&bits, &values[i], sizeof(bits));
            bits |= static_cast<quint64>(static_cast<unsigned char>(*at++)) << (8 * k);
            std::memcpy(&values[i], &bits, sizeof(bits));
        }
    }
}

[[noreturn]] void damaged() {
    throw ValueError("A stored curve is damaged or of an unknown format");
}

}  // namespace

QByteArray measurement_blob(const core::Measurement& measurement) {
    const core::MeasurementSettings& settings = measurement.settings;
    const core::IVCurve& curve = measurement.ivc;
    const std::size_t values = curve.currents.size() + curve.voltages.size();
    std::vector<char> low(HEADER_SIZE + values * LOW_PLANES);
    char* at = low.data();
    put<quint8>(at, FORMAT);
    put<quint8>(at, flag(measurement.is_reference));
    put<quint8>(at, flag(measurement.is_dynamic));
    put<quint8>(at, settings.precharge_delay.has_value());
    put<qint32>(at, settings.sampling_rate);
    put<qint32>(at, settings.probe_signal_frequency);
    put<double>(at, settings.internal_resistance);
    put<double>(at, settings.max_voltage);
    put<double>(at, settings.precharge_delay.value_or(0.0));
    put<quint32>(at, static_cast<quint32>(curve.currents.size()));
    put<quint32>(at, static_cast<quint32>(curve.voltages.size()));
    put_planes(curve.currents, 0, LOW_PLANES, at);
    put_planes(curve.voltages, 0, LOW_PLANES, at);
    std::vector<char> high(values * (sizeof(double) - LOW_PLANES));
    char* high_at = high.data();
    put_planes(curve.currents, LOW_PLANES, sizeof(double), high_at);
    put_planes(curve.voltages, LOW_PLANES, sizeof(double), high_at);
    return QByteArray(low.data(), static_cast<int>(low.size())) +
           qCompress(reinterpret_cast<const uchar*>(high.data()), static_cast<int>(high.size()),
                     COMPRESSION_LEVEL);
}

core::Measurement measurement_from_blob(const QByteArray& blob) {
    const char* at = blob.constData();
    if (blob.size() < HEADER_SIZE || take<quint8>(at) != FORMAT) {
        damaged();
    }
    const quint8 is_reference = take<quint8>(at);
    const quint8 is_dynamic = take<quint8>(at);
    const bool has_precharge = take<quint8>(at) != 0;
    const qint32 sampling_rate = take<qint32>(at);
    const qint32 frequency = take<qint32>(at);
    const double resistance = take<double>(at);
    const double voltage = take<double>(at);
    const double precharge = take<double>(at);
    const std::size_t currents = take<quint32>(at);
    const std::size_t voltages = take<quint32>(at);
    const qint64 low_size = HEADER_SIZE + static_cast<qint64>((currents + voltages) * LOW_PLANES);
    if (blob.size() <= low_size) {
        damaged();
    }
    const QByteArray high = qUncompress(blob.mid(static_cast<int>(low_size)));
    if (static_cast<qint64>(high.size()) !=
        static_cast<qint64>((currents + voltages) * (sizeof(double) - LOW_PLANES))) {
        damaged();
    }
    core::IVCurve curve;
    curve.currents.assign(currents, 0.0);
    curve.voltages.assign(voltages, 0.0);
    take_planes(curve.currents, 0, LOW_PLANES, at);
    take_planes(curve.voltages, 0, LOW_PLANES, at);
    const char* high_at = high.constData();
    take_planes(curve.currents, LOW_PLANES, sizeof(double), high_at);
    take_planes(curve.voltages, LOW_PLANES, sizeof(double), high_at);
    return core::Measurement(
        core::MeasurementSettings(sampling_rate, resistance, voltage, frequency,
                                  has_precharge ? std::optional<double>(precharge) : std::nullopt),
        std::move(curve), std::nullopt, flag_from(is_dynamic), flag_from(is_reference));
}

}  // namespace tarvel::appcore::results
