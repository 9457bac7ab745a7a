#pragma once

// The open devices of a stand-in library: device values handed out by opening, each with the
// URI it was opened on and the stand-in's own per-device State. A port is held by one opening
// at a time, as a serial port with its lock is. Every entry point runs under one lock.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "core/ivmeasurer/ravo_shared_records.h"
#include "platform/devicesim/curve_model.h"
#include "platform/devicesim/device_table.h"
#include "platform/devicesim/library_log.h"

namespace tarvel::platform::devicesim {

constexpr int CODE_OK = 0;
constexpr int CODE_ERROR = -1;
constexpr int CODE_VALUE_ERROR = -3;

// A function that a stand-in library exports under the C names the bindings look up.
#define DEVICESIM_EXPORT extern "C" __attribute__((visibility("default")))

// What the functions every Xcall library has (ravo_common_functions.cpp) need of a stand-in's
// devices; DeviceSessions gives it.
using Identity = tarvel::core::ravo::GetIdentityInformationResponse;

// Copies UTF-8 text into a NUL-padded byte field, cut to its size.
template <std::size_t N>
void copy_text(unsigned char (&field)[N], const std::string& text) {
    for (std::size_t i = 0; i < N; ++i) {
        field[i] = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    }
}

// The identity record, the same in both RAVO libraries, from the device's table entry.
inline void fill_identity(Identity& out, const DeviceEntry& entry) {
    out = Identity{};
    copy_text(out.manufacturer, entry.manufacturer);
    copy_text(out.product_name, entry.product_name);
    copy_text(out.controller_name, entry.controller_name);
    out.hardware_major = static_cast<std::uint8_t>(entry.hardware_version[0]);
    out.hardware_minor = static_cast<std::uint8_t>(entry.hardware_version[1]);
    out.hardware_bugfix = static_cast<std::uint16_t>(entry.hardware_version[2]);
    out.bootloader_major = static_cast<std::uint8_t>(entry.bootloader_version[0]);
    out.bootloader_minor = static_cast<std::uint8_t>(entry.bootloader_version[1]);
    out.bootloader_bugfix = static_cast<std::uint16_t>(entry.bootloader_version[2]);
    out.firmware_major = static_cast<std::uint8_t>(entry.firmware_version[0]);
    out.firmware_minor = static_cast<std::uint8_t>(entry.firmware_version[1]);
    out.firmware_bugfix = static_cast<std::uint16_t>(entry.firmware_version[2]);
    out.serial_number = entry.serial_number;
}

class CommonDevices {
  public:
    virtual LibraryLog& log() = 0;
    // The table's library version, or the stand-in's own.
    virtual std::string library_version() = 0;
    // A new device value, or -1 when no device answers on the URI or its port is held.
    virtual int open(const char* uri) = 0;
    // Releases the device value in every case; -1 when the device was lost meanwhile.
    virtual int close(int* device) = 0;
    virtual int get_profile(int device, char** profile, void* (*allocate)(std::size_t)) = 0;
    virtual int set_profile(int device, const char* profile, std::size_t size) = 0;
    // Starts a measurement with the device's settings.
    virtual int start_measurement(int device) = 0;
    virtual int get_identity_information(int device, Identity* out) = 0;

  protected:
    ~CommonDevices() = default;
};

// The devices of the stand-in library being built; each stand-in defines it once.
CommonDevices& common_devices();

// State is the stand-in's own per-device state: it has the device's profile text, its
// MeasurementRun `run` and `probe()`, the device's settings in the curve model's terms.
template <typename State>
class DeviceSessions final : public CommonDevices {
  public:
    using Init = State (*)(const DeviceEntry& entry);

    // environment_variable names the device table; library_version is the stand-in's own
    // version text; init gives a newly opened device its state; own_address is any address
    // inside the stand-in library.
    DeviceSessions(const char* environment_variable, std::string library_version, Init init,
                   const void* own_address)
        : table_(environment_variable, own_address, log_),
          library_version_(std::move(library_version)),
          init_(init) {}

    LibraryLog& log() override { return log_; }

    std::string library_version() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return table_.library_version().value_or(library_version_);
    }

    int open(const char* uri) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (uri == nullptr) {
            return CODE_ERROR;
        }
        const DeviceEntry* entry = table_.find(uri);
        if (entry == nullptr || entry->unplugged) {
            log_.write(LOG_ERROR, std::string("No device answers on ") + uri);
            return CODE_ERROR;
        }
        for (const auto& [device, session] : sessions_) {
            if (session.uri == uri) {
                log_.write(LOG_ERROR, std::string("Port ") + uri + " is busy");
                return CODE_ERROR;
            }
        }
        const int device = next_device_++;
        sessions_.emplace(device, Session{uri, 0, init_(*entry)});
        log_.write(LOG_INFO, std::string("Device opened on ") + uri);
        return device;
    }

    int close(int* device) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (device == nullptr) {
            return CODE_VALUE_ERROR;
        }
        const auto it = sessions_.find(*device);
        if (it == sessions_.end()) {
            return CODE_ERROR;
        }
        const std::string uri = it->second.uri;
        sessions_.erase(it);
        *device = CODE_ERROR;
        const DeviceEntry* entry = table_.find(uri);
        if (entry == nullptr || entry->unplugged) {
            log_.write(LOG_ERROR, "Device on " + uri + " was lost before closing");
            return CODE_ERROR;
        }
        log_.write(LOG_INFO, "Device closed on " + uri);
        return CODE_OK;
    }

    // Runs command(state, entry) on an open, present and healthy device and gives its code.
    template <typename Command>
    int call(int device, const char* name, Command&& command) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = sessions_.find(device);
        if (it == sessions_.end()) {
            log_.write(LOG_ERROR, std::string(name) + ": no open device " + std::to_string(device));
            return CODE_ERROR;
        }
        Session& session = it->second;
        const DeviceEntry* entry = table_.find(session.uri);
        if (entry == nullptr || entry->unplugged) {
            log_.write(LOG_ERROR, std::string(name) + ": device on " + session.uri + " is lost");
            return CODE_ERROR;
        }
        ++session.calls;
        if (entry->fail_from_call != 0 && session.calls >= entry->fail_from_call) {
            log_.write(LOG_ERROR, std::string(name) + ": call " + std::to_string(session.calls) +
                                      " on " + session.uri + " fails (simulated fault)");
            return entry->fail_code;
        }
        if (const auto failing = entry->failing_calls.find(name);
            failing != entry->failing_calls.end()) {
            log_.write(LOG_ERROR, std::string(name) + " on " + session.uri + " fails with " +
                                      std::to_string(failing->second) + " (simulated fault)");
            return failing->second;
        }
        return command(session.state, *entry);
    }

    int start_measurement(int device) override {
        return call(device, "ravo_start_measurement", [](State& state, const DeviceEntry&) {
            state.run.start(state.probe());
            return CODE_OK;
        });
    }

    int get_identity_information(int device, Identity* out) override {
        return call(device, "ravo_get_identity_information", out,
                    [out](State&, const DeviceEntry& entry) {
                        fill_identity(*out, entry);
                        return CODE_OK;
                    });
    }

    // As call, for a command given the address of a record; -3 when it is null.
    template <typename Command>
    int call(int device, const char* name, const void* record, Command&& command) {
        if (record == nullptr) {
            return CODE_VALUE_ERROR;
        }
        return call(device, name, std::forward<Command>(command));
    }

    // Frame `frame` of the last curve, FRAME_SIZE points to point(index, curve point) with
    // zeros past the curve's end; -3 for a frame past the curve.
    template <typename Point>
    int read_frame(int device, const char* name, std::uint16_t frame, Point&& point) {
        return call(device, name, [&](State& state, const DeviceEntry& entry) {
            const auto& curve =
                state.run.curve(entry.component, state.probe(), entry.serial_number);
            const std::size_t first = std::size_t{frame} * FRAME_SIZE;
            if (first >= curve.size()) {
                return CODE_VALUE_ERROR;
            }
            for (std::size_t i = 0; i < FRAME_SIZE; ++i) {
                point(i, first + i < curve.size() ? curve[first + i] : CurvePoint{0.0f, 0.0f});
            }
            return CODE_OK;
        });
    }

    // The profile through the caller's allocator, which adds the terminating NUL.
    int get_profile(int device, char** profile, void* (*allocate)(std::size_t)) override {
        if (profile == nullptr || allocate == nullptr) {
            return CODE_VALUE_ERROR;
        }
        return call(device, "ravo_get_profile", [&](State& state, const DeviceEntry&) {
            char* buffer = static_cast<char*>(allocate(state.profile.size()));
            if (buffer == nullptr) {
                return CODE_ERROR;
            }
            std::memcpy(buffer, state.profile.data(), state.profile.size());
            *profile = buffer;
            return CODE_OK;
        });
    }

    int set_profile(int device, const char* profile, std::size_t size) override {
        if (profile == nullptr) {
            return CODE_VALUE_ERROR;
        }
        return call(device, "ravo_set_profile", [&](State& state, const DeviceEntry&) {
            state.profile.assign(profile, size);
            return CODE_OK;
        });
    }

  private:
    struct Session {
        std::string uri;
        std::uint64_t calls;
        State state;
    };

    std::mutex mutex_;
    LibraryLog log_;
    DeviceTable table_;
    const std::string library_version_;
    const Init init_;
    std::map<int, Session> sessions_;
    int next_device_ = 1;
};

}  // namespace tarvel::platform::devicesim
