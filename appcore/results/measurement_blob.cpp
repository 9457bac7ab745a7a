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
// Faster than the default and hardly larger once the bytes are grouped below.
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
// repeat from point to point, so grouped they compress where interleaved they do not.
void put_values(char*& at, const std::vector<double>& values) {
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) {
        quint64 bits = 0;
        std::memcpy(&bits, &values[i], sizeof(bits));
        for (std::size_t k = 0; k < sizeof(bits); ++k) {
            at[k * n + i] = static_cast<char>(bits >> (8 * k));
        }
    }
    at += n * sizeof(double);
}

std::vector<double> take_values(const char*& at, std::size_t n) {
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        quint64 bits = 0;
        for (std::size_t k = 0; k < sizeof(bits); ++k) {
            bits |= static_cast<quint64>(static_cast<unsigned char>(at[k * n + i])) << (8 * k);
        }
        std::memcpy(&values[i], &bits, sizeof(bits));
    }
    at += n * sizeof(double);
    return values;
}

}  // namespace

QByteArray measurement_blob(const core::Measurement& measurement) {
    const core::MeasurementSettings& settings = measurement.settings;
    const core::IVCurve& curve = measurement.ivc;
    std::vector<char> bytes(HEADER_SIZE +
                            (curve.currents.size() + curve.voltages.size()) * sizeof(double));
    char* at = bytes.data();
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
    put_values(at, curve.currents);
    put_values(at, curve.voltages);
    return qCompress(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                     COMPRESSION_LEVEL);
}

core::Measurement measurement_from_blob(const QByteArray& blob) {
    const QByteArray bytes = qUncompress(blob);
    const char* at = bytes.constData();
    if (bytes.size() < HEADER_SIZE || take<quint8>(at) != FORMAT) {
        throw ValueError("A stored curve is damaged or of an unknown format");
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
    if (static_cast<qint64>((currents + voltages) * sizeof(double)) != bytes.size() - HEADER_SIZE) {
        throw ValueError("A stored curve is damaged or of an unknown format");
    }
    core::IVCurve curve;
    curve.currents = take_values(at, currents);
    curve.voltages = take_values(at, voltages);
    return core::Measurement(
        core::MeasurementSettings(sampling_rate, resistance, voltage, frequency,
                                  has_precharge ? std::optional<double>(precharge) : std::nullopt),
        std::move(curve), std::nullopt, flag_from(is_dynamic), flag_from(is_reference));
}

}  // namespace tarvel::appcore::results
