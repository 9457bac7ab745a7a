/*
 * Converts measurement settings into the values of a RAVO settings record and back, and builds a
 * curve in volts and amperes from the device's frames. RavoMeasurer puts the handle calls in
 * order: construction runs the safe opening, open_device opens the handle and writes the default
 * settings, trigger_measurement starts a measurement, and read_device_curve collects its frames
 * through read_curve. The raw_ flag carries the choice made in get_last_iv_curve down to
 * read_curve. expected_ready_ changes only through note_settings_written, so that call belongs
 * after a settings write.
 */
#include "core/ivmeasurer/ravo_measurer.h"

#include <QString>
#include <cmath>

#include "core/errors.h"
#include "core/ivmeasurer/curve_processing.h"
#include "core/ivmeasurer/ravo02/ravo02_device_handle.h"
#include "core/ivmeasurer/ravo10/ravo10_device_handle.h"
#include "core/ivmeasurer/readiness_pace.h"
#include "core/ivmeasurer/readiness_wait.h"
#include "core/number_format.h"

namespace tarvel::core::ravo {

DeviceSettingsValues device_settings_values(const MeasurementSettings& settings) {
    DeviceSettingsValues values{};
    if (settings.sampling_rate < 100 || settings.sampling_rate > 2000000) {
        throw ValueError("Invalid value for sampling rate: " +
                         std::to_string(settings.sampling_rate) + ". Should be in [100, 2000000].");
    }
    // Whole rates up to 2000000 lie below 2^24, so the float holds them exactly.
    values.sampling_rate = static_cast<float>(settings.sampling_rate);
    values.max_voltage = static_cast<float>(settings.max_voltage);
    values.probe_signal_frequency = static_cast<float>(settings.probe_signal_frequency);

    // The lower bound keeps the divisor of number_points off zero, and the one-fifth bound leaves
    // at least 5 points per period: at a sampling rate of 10000 a frequency of 2000 passes and
    // 2001 is refused.
    const double frequency = std::trunc(static_cast<double>(values.probe_signal_frequency));
    if (frequency < 1 || frequency > 100000 ||
        frequency > static_cast<double>(values.sampling_rate) / 5) {
        throw ValueError(
            "Invalid value for probe signal frequency: " +
            format_shortest(values.probe_signal_frequency) +
            ". Should be in [1, 100000] and also should be much less than sampling rate.");
    }

    // The fraction is dropped before the comparison: 475.9 counts as 475, while 474.9 becomes 474
    // and is refused.
    const double resistance = std::trunc(settings.internal_resistance);
    if (resistance != 475 && resistance != 4750 && resistance != 47500) {
        throw ValueError(
            "Tarvel RAVO measurer has only three internal resistances: 475 Ohm, 4750 Ohm and "
            "47500 Ohm. Got internal resistance " +
            format_shortest(settings.internal_resistance) + " Ohm.");
    }
    values.internal_resistance = static_cast<int>(resistance);

    // The points of one probe period, rounded down: 100000 / 3000 gives 33.
    values.number_points =
        static_cast<std::uint32_t>(settings.sampling_rate / settings.probe_signal_frequency);
    // A negative delay would wrap around the device's counter, and one past the bound is no
    // measurement anyone needs: the readiness wait would have to allow for it.
    const double delay = settings.precharge_delay.value_or(0.0);
    // The negated form also refuses NaN, for which both comparisons are false.
    if (!(delay >= 0.0 && delay <= MAX_PRECHARGE_DELAY)) {
        throw ValueError("Invalid value for precharge delay: " + format_shortest(delay) +
                         ". Should be in [0, " +
                         std::to_string(static_cast<int>(MAX_PRECHARGE_DELAY)) + "] seconds.");
    }
    // At most 60 s * 2000000 = 120000000 points, which fits the 32-bit counter; a fraction of a
    // point is cut off.
    const double charge = delay * settings.sampling_rate;
    values.number_charge_points = static_cast<std::uint32_t>(charge);
    return values;
}

// A value other than 475 and 4750 gets the 47500 Ohm code without an error, so the argument must
// have passed device_settings_values() first.
std::uint32_t SenseModes::mode_of(int internal_resistance) const {
    return internal_resistance == 475    ? ohm_475
           : internal_resistance == 4750 ? ohm_4750
                                         : ohm_47500;
}

double SenseModes::resistance_of(std::uint32_t mode) const {
    if (mode == ohm_475) {
        return 475.0;
    }
    if (mode == ohm_4750) {
        return 4750.0;
    }
    if (mode == ohm_47500) {
        return 47500.0;
    }
    throw ValueError(std::string("Got unexpected ") + field +
                     " from RAVO device: " + std::to_string(mode) + ".");
}

MeasurementSettings settings_from_device(float sampling_rate, float probe_signal_frequency,
                                         std::uint32_t number_charge_points, float max_voltage,
                                         double internal_resistance) {
    std::optional<double> precharge_delay;
    if (sampling_rate > 0.0f) {
        const double delay = number_charge_points / static_cast<double>(sampling_rate);
        // 150000 charge points at 100000 per second give 1.5 s, kept with its fraction; 50000 give
        // 0.5 s, which leaves the delay absent.
        if (std::trunc(delay) != 0.0) {
            precharge_delay = delay;
        }
    }
    return MeasurementSettings(sampling_rate, internal_resistance, max_voltage,
                               probe_signal_frequency, precharge_delay);
}

IVCurve read_curve(std::uint32_t number_points, double probe_signal_frequency, bool raw,
                   const FrameReader& read_frame) {
    std::vector<double> voltages;
    std::vector<double> currents;
    // Rounds up to whole frames: 101 points need (101 + 24) / 25 = 5 frames. The bound in
    // read_device_curve keeps the sum from wrapping and the frame number within 16 bits.
    const std::uint32_t frames = (number_points + FRAME_SIZE - 1) / FRAME_SIZE;
    voltages.reserve(std::size_t{frames} * FRAME_SIZE);
    currents.reserve(std::size_t{frames} * FRAME_SIZE);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        read_frame(static_cast<std::uint16_t>(frame), voltages, currents);
    }
    // Cuts the surplus of the last frame, 125 values down to 101 in that case. A reader that
    // appended too few values would get zeros filled in here, so each call must add FRAME_SIZE
    // values to both vectors.
    voltages.resize(number_points);
    currents.resize(number_points);
    for (double& current : currents) {
        current /= 1000.0;  // mA to A
    }
    // IVCurve takes currents first, the reverse of read_frame's order; both are vectors of double,
    // so a swap would still compile.
    IVCurve curve(std::move(currents), std::move(voltages));
    if (raw) {
        return curve;
    }
    // Interpolation comes before smoothing: a 20-point curve grows to 100 points, so the 5-point
    // kernel spans a twentieth of it instead of a quarter. Exactly 20000 Hz is not interpolated.
    if (probe_signal_frequency > INTERPOLATION_FREQUENCY) {
        curve = interpolate_curve(curve, NORMAL_NUM_POINTS);
    }
    smooth_curve(curve, SMOOTHING_KERNEL_SIZE);
    return curve;
}

std::string identity_text(const unsigned char* bytes, std::size_t size) {
    // The explicit size carries the conversion past the first NUL, so text behind it is kept: the
    // bytes A, 0, B, 0 become "AB".
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    text.remove(QChar(0));
    return text.toStdString();
}

template <typename Handle>
RavoMeasurer<Handle>::RavoMeasurer(std::string url, std::string name, std::string config,
                                   MeasurementSettings default_settings, LogSink log_sink,
                                   bool force_open)
    : IVMeasurerBase(url, std::move(name)),
      handle_(url, true),
      config_(std::move(config)),
      default_settings_(std::move(default_settings)) {
    // Reads config_ because config has been moved from by now; url was left unmoved in the
    // initializers for this call.
    open_device_safe<Handle>(url, config_, log_sink, force_open);
}

template <typename Handle>
void RavoMeasurer<Handle>::open_device() {
    // The settings can be written only to an open handle. Both steps share one close_on_error, so
    // a failed write is handled like a failed opening.
    close_on_error([&] {
        handle_.open_device();
        set_settings(default_settings_);
    });
}

template <typename Handle>
bool RavoMeasurer<Handle>::reconnect() {
    // Closing swallows the device's errors, so the new attempt is made even when the old
    // connection is already broken.
    close_device();
    return try_open_device();
}

template <typename Handle>
void RavoMeasurer<Handle>::trigger_measurement() {
    if (is_freezed()) {
        return;
    }
    close_on_error([&] { handle_.start_measurement(); });
}

template <typename Handle>
void RavoMeasurer<Handle>::close_device() noexcept {
    // Only Error is swallowed; another exception type would leave a noexcept function and end the
    // program.
    try {
        handle_.close_device();
    } catch (const Error&) {
        // A device that fails to close is closed all the same; the next use reopens it.
    }
}

template <typename Handle>
IVCurve RavoMeasurer<Handle>::get_last_iv_curve(bool raw) {
    raw_ = raw;
    // The destructor clears raw_ on a return and on an exception alike, so a later call of the
    // overload without an argument gets a processed curve again.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{raw_};
    return IVMeasurerBase::get_last_iv_curve();
}

// The largest accepted count, 65536 * 25 = 1638400 points, makes frames 0 to 65535, so the cast to
// 16 bits in read_curve loses nothing.
template <typename Handle>
IVCurve RavoMeasurer<Handle>::read_device_curve(std::uint32_t number_points,
                                                double probe_signal_frequency) {
    // The count comes from the device: a broken one must not make us wrap the frame number
    // or allocate gigabytes.
    if (number_points > MAX_CURVE_POINTS) {
        throw RuntimeError("The device on " + url() + " reports " + std::to_string(number_points) +
                           " points per curve; its frames hold at most " +
                           std::to_string(MAX_CURVE_POINTS));
    }
    if (number_points < IVCurve::MIN_POINTS) {
        throw RuntimeError("The device on " + url() + " reports " + std::to_string(number_points) +
                           (number_points == 1 ? " point" : " points") +
                           " per curve; a curve needs at least " +
                           std::to_string(IVCurve::MIN_POINTS));
    }
    return read_curve(
        number_points, probe_signal_frequency, raw_,
        [&](std::uint16_t frame, std::vector<double>& voltages, std::vector<double>& currents) {
            const auto response = handle_.get_measurement(frame);
            voltages.insert(voltages.end(), std::begin(response.voltage),
                            std::end(response.voltage));
            currents.insert(currents.end(), std::begin(response.current),
                            std::end(response.current));
        });
}

template <typename Handle>
void RavoMeasurer<Handle>::note_settings_written(float sampling_rate, float probe_signal_frequency,
                                                 std::uint32_t number_charge_points) {
    // Turns the charge points back into seconds: 100000 points at 100000 per second with a 1000 Hz
    // probe signal give 2 / 1000 + 1 = 1.002 s.
    expected_ready_ = measurement_seconds(
        probe_signal_frequency, number_charge_points / static_cast<double>(sampling_rate));
}

// The member definitions are in this source and not in the header, so a further handle type needs
// its own line here to link.
template class RavoMeasurer<ravo10::RavoDeviceHandle>;
template class RavoMeasurer<ravo02::RavoDeviceHandle>;

}  // namespace tarvel::core::ravo
