#pragma once

// The open devices of a stand-in library: device values handed out by opening, each with the
// URI it was opened on and the stand-in's own per-device State. A port is held by one opening
// at a time, as a serial port with its lock is. Every entry point runs under one lock.

#include <map>
#include <mutex>
#include <string>

#include "platform/devicesim/device_table.h"
#include "platform/devicesim/library_log.h"

namespace tarvel::platform::devicesim {

constexpr int CODE_OK = 0;
constexpr int CODE_ERROR = -1;
constexpr int CODE_VALUE_ERROR = -3;

template <typename State>
class DeviceSessions {
  public:
    DeviceSessions(const char* environment_variable, const void* own_address)
        : table_(environment_variable, own_address, log_) {}

    LibraryLog& log() { return log_; }

    std::string library_version(const std::string& built_in) {
        std::lock_guard<std::mutex> lock(mutex_);
        return table_.library_version().value_or(built_in);
    }

    // A new device value, or -1 when no device answers on the URI or its port is held.
    template <typename Init>
    int open(const char* uri, Init&& init) {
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
        sessions_.emplace(device, Session{uri, 0, init(*entry)});
        log_.write(LOG_INFO, std::string("Device opened on ") + uri);
        return device;
    }

    // Releases the device value in every case; -1 when the device was lost meanwhile.
    int close(int* device) {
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
        return command(session.state, *entry);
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
    std::map<int, Session> sessions_;
    int next_device_ = 1;
};

// Copies UTF-8 text into a NUL-padded byte field, cut to its size.
template <std::size_t N>
void copy_text(unsigned char (&field)[N], const std::string& text) {
    for (std::size_t i = 0; i < N; ++i) {
        field[i] = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    }
}

}  // namespace tarvel::platform::devicesim
