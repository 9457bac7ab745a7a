/*
 * Loads a JSON table from disk into a map of devices looked up by URI. Both public lookups first
 * call refresh, which compares the file's stat data with that of the last load and parses only on
 * a difference. Parsing goes through entry_of to small readers that throw on a bad value; refresh
 * catches this, so callers see an empty table and the log gets the reason. Lookups must not
 * overlap, since they share the map and nothing here locks it.
 */
#include "platform/devicesim/device_table.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tarvel::platform::devicesim {
namespace {

using nlohmann::json;

// An integer of the table that T holds: a real, a text or a number out of T's range would be
// cut or wrapped, so it makes the table malformed.
template <typename T>
T integer_of(const json& value, const std::string& what) {
    if (!value.is_number_integer()) {
        throw std::runtime_error(what + " should be an integer, not " + value.dump());
    }
    // The JSON parser stores a non-negative integer as unsigned and a negative one as signed, so
    // each is compared in its own 64-bit type. As std::uint8_t, 300 fails 300 <= 255, while -1
    // takes the signed branch and fails -1 >= 0.
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <=
                                static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                          : value.get<std::int64_t>() >=
                                    static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                                value.get<std::int64_t>() <=
                                    static_cast<std::int64_t>(std::numeric_limits<T>::max());
    if (!fits) {
        throw std::runtime_error(what + " " + value.dump() + " is outside " +
                                 std::to_string(std::numeric_limits<T>::min()) + " to " +
                                 std::to_string(std::numeric_limits<T>::max()));
    }
    return value.is_number_unsigned() ? static_cast<T>(value.get<std::uint64_t>())
                                      : static_cast<T>(value.get<std::int64_t>());
}

// T comes from the type of fallback, which therefore also sets the range: std::uint32_t{0} refuses
// -1, a plain -1 makes the field an int. A key that is present but null is an error, not a missing
// field.
template <typename T>
T integer_field(const json& device, const char* key, T fallback) {
    return device.contains(key) ? integer_of<T>(device.at(key), key) : fallback;
}

// The identity record holds major and minor in one byte each, the bugfix number in two.
std::array<int, 3> version_of(const json& device, const char* key) {
    // A missing key leaves 0, 0, 0. [1, 2, 300] is accepted, since only the last number may exceed
    // 255, while [1, 300, 2] throws.
    std::array<int, 3> version{};
    if (device.contains(key)) {
        const json& value = device.at(key);
        if (!value.is_array() || value.size() != 3) {
            throw std::runtime_error(std::string(key) + " should be [major, minor, bugfix]");
        }
        for (std::size_t i = 0; i < 2; ++i) {
            version[i] = integer_of<std::uint8_t>(value.at(i), key);
        }
        version[2] = integer_of<std::uint16_t>(value.at(2), key);
    }
    return version;
}

ComponentKind component_kind(const std::string& name) {
    static const std::map<std::string, ComponentKind> kinds = {
        {"resistor", ComponentKind::RESISTOR}, {"capacitor", ComponentKind::CAPACITOR},
        {"diode", ComponentKind::DIODE},       {"open", ComponentKind::OPEN},
        {"short", ComponentKind::SHORT},
    };
    const auto it = kinds.find(name);
    if (it == kinds.end()) {
        throw std::runtime_error("unknown component type \"" + name + "\"");
    }
    return it->second;
}

// Missing fields take defaults, so {} is a resistor of 1000 ohms. A field of the wrong JSON type,
// or a component that is no object, makes value() throw, which refuses the whole table.
Component component_of(const json& component) {
    Component parsed;
    parsed.kind = component_kind(component.value("type", std::string("resistor")));
    parsed.value = component.value("value", parsed.value);
    parsed.noise = component.value("noise", 0.0);
    parsed.parallel = component.value("parallel", 0.0);
    parsed.reversed = component.value("reversed", false);
    return parsed;
}

// "module:channel", both counted from 1, the module within the chain.
std::pair<int, int> channel_key(const std::string& key, std::size_t modules) {
    // The used counts tell how many characters std::stoi consumed, which exposes trailing text.
    // For "2:15" colon is 1, used_module 1 and used_channel 2, equal to 4 - 1 - 1. For "2:15x"
    // used_channel is still 2 where 3 is needed, so the key is refused.
    const auto colon = key.find(':');
    std::size_t used_module = 0;
    std::size_t used_channel = 0;
    int module = 0;
    int channel = 0;
    try {
        if (colon != std::string::npos) {
            module = std::stoi(key.substr(0, colon), &used_module);
            channel = std::stoi(key.substr(colon + 1), &used_channel);
        }
    } catch (const std::logic_error&) {
        // std::stoi throws for missing digits and for numbers beyond int. The 0 leads to the
        // format error below even when the module half had parsed, as in "2:".
        used_module = 0;
    }
    if (colon == std::string::npos || used_module != colon || used_module == 0 ||
        used_channel != key.size() - colon - 1) {
        throw std::runtime_error("channel \"" + key + "\" should be \"module:channel\"");
    }
    if (module < 1 || static_cast<std::size_t>(module) > modules) {
        throw std::runtime_error("channel \"" + key + "\": module " + std::to_string(module) +
                                 " is not in the chain of " + std::to_string(modules) + " modules");
    }
    if (channel < 1 || channel > 64) {
        throw std::runtime_error("channel \"" + key + "\": channel " + std::to_string(channel) +
                                 " is outside 1 to 64");
    }
    return {module, channel};
}

void read_multiplexer(const json& device, DeviceEntry& entry) {
    if (device.contains("chain")) {
        if (!device.at("chain").is_array()) {
            throw std::runtime_error("chain should be a list of module type codes");
        }
        for (const json& code : device.at("chain")) {
            const int value = integer_of<int>(code, "module type code");
            if (value < 0 || value > 2) {
                throw std::runtime_error("module type code " + std::to_string(value) +
                                         " is none of 0 (no module), 1 (A), 2 (AB)");
            }
            entry.chain.push_back(value);
        }
        if (entry.chain.size() > 16) {
            throw std::runtime_error("chain of " + std::to_string(entry.chain.size()) +
                                     " modules is longer than 16");
        }
    }
    entry.line_a = device.value("line_a", std::string());
    if (device.contains("channels")) {
        // Counts the modules present, code 0 being an empty place, so the chain must be read
        // first. [1, 0, 2] has two: "2:5" is channel 5 of the module in the third place, and "3:1"
        // is refused. Without a chain, any listed channel throws.
        std::size_t modules = 0;
        for (const int code : entry.chain) {
            modules += code != 0 ? 1 : 0;
        }
        for (const auto& [key, component] : device.at("channels").items()) {
            entry.channels[channel_key(key, modules)] = component_of(component);
        }
    }
}

DeviceEntry entry_of(const json& device) {
    if (!device.is_object()) {
        throw std::runtime_error("should be an object of device fields, not " + device.dump());
    }
    DeviceEntry entry;
    entry.manufacturer = device.value("manufacturer", std::string("Tarvel"));
    entry.product_name = device.value("product_name", std::string());
    entry.controller_name = device.value("controller_name", std::string());
    entry.hardware_version = version_of(device, "hardware_version");
    entry.bootloader_version = version_of(device, "bootloader_version");
    entry.firmware_version = version_of(device, "firmware_version");
    entry.serial_number = integer_field(device, "serial_number", std::uint32_t{0});
    entry.rank = integer_field(device, "rank", std::uint32_t{1});
    entry.profile = device.value("profile", std::string());
    if (device.contains("component")) {
        entry.component = component_of(device.at("component"));
    }
    entry.instant = device.value("instant", false);
    read_multiplexer(device, entry);
    entry.unplugged = device.value("unplugged", false);
    entry.fail_from_call = integer_field(device, "fail_from_call", std::uint64_t{0});
    entry.fail_code = integer_field(device, "fail_code", -1);
    if (device.contains("failing_calls")) {
        for (const auto& [call, code] : device.at("failing_calls").items()) {
            entry.failing_calls[call] = integer_of<int>(code, "failing_calls." + call);
        }
    }
    entry.readiness.never = device.value("never_ready", false);
    entry.readiness.extra_seconds = device.value("ready_delay", 0.0);
    entry.readiness.after_polls = integer_field(device, "ready_after_polls", std::uint64_t{0});
    if (device.contains("reported_points")) {
        entry.reported_points =
            integer_of<std::uint32_t>(device.at("reported_points"), "reported_points");
    }
    return entry;
}

// Asks the dynamic linker which file holds own_address and drops the last path part:
// "/opt/sim/libx.so" gives "/opt/sim". A library in the root directory gives an empty text, which
// still works once "/devices.json" is appended. Failing that, the current directory is used.
std::string directory_of_library(const void* own_address) {
    Dl_info info{};
    if (dladdr(own_address, &info) == 0 || info.dli_fname == nullptr) {
        return ".";
    }
    const std::string file = info.dli_fname;
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

}  // namespace

// The device and inode numbers catch a file that was replaced by another of equal size and time.
bool DeviceTable::FileState::operator==(const FileState& other) const {
    return path == other.path && exists == other.exists && device == other.device &&
           inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

DeviceTable::DeviceTable(std::string environment_variable, const void* own_address, LibraryLog& log)
    : environment_variable_(std::move(environment_variable)),
      default_path_(directory_of_library(own_address) + "/devices.json"),
      log_(log) {}

// An empty variable counts as unset. A changed one takes effect at the next lookup, as the path is
// part of the compared state.
std::string DeviceTable::table_path() const {
    const char* path = std::getenv(environment_variable_.c_str());
    return path != nullptr && *path != '\0' ? std::string(path) : default_path_;
}

// The pointer refers into devices_, so it holds only until a later find or library_version reloads
// the table; copy what must last longer.
const DeviceEntry* DeviceTable::find(const std::string& uri) {
    refresh();
    const auto it = devices_.find(uri);
    return it == devices_.end() ? nullptr : &it->second;
}

std::optional<std::string> DeviceTable::library_version() {
    refresh();
    return library_version_;
}

void DeviceTable::refresh() {
    FileState state;
    state.path = table_path();
    struct stat info {};
    if (::stat(state.path.c_str(), &info) == 0) {
        state.exists = true;
        state.device = info.st_dev;
        state.inode = info.st_ino;
        state.size = info.st_size;
        state.modified = info.st_mtim;
    }
    if (loaded_ && *loaded_ == state) {
        return;
    }
    // Recorded before the file is read, so a missing or malformed table is logged once, not at
    // every lookup. As stat also came before the reading, an edit made in between normally shows
    // as a difference next time.
    loaded_ = state;
    devices_.clear();
    library_version_.reset();
    if (!state.exists) {
        log_.write(LOG_WARNING, "Device table " + state.path + " not found: no devices");
        return;
    }
    try {
        std::ifstream file(state.path);
        std::stringstream text;
        // A file that is empty or cannot be opened yields no text, which json::parse refuses, so
        // it counts as malformed.
        text << file.rdbuf();
        const json table = json::parse(text.str());
        if (!table.is_object() || (table.contains("devices") && !table.at("devices").is_object())) {
            throw std::runtime_error(
                "the table should be an object whose \"devices\" maps URIs to devices");
        }
        if (table.contains("library_version")) {
            library_version_ = table.at("library_version").get<std::string>();
        }
        if (table.contains("devices")) {
            for (const auto& [uri, device] : table.at("devices").items()) {
                try {
                    devices_[uri] = entry_of(device);
                } catch (const std::exception& e) {
                    throw std::runtime_error("device " + uri + ": " + e.what());
                }
            }
        }
    } catch (const std::exception& e) {
        // Drops the entries read before the error too: one bad device empties the table, so
        // callers never work with half of it.
        devices_.clear();
        library_version_.reset();
        log_.write(LOG_ERROR, "Device table " + state.path + " is malformed: " + e.what());
    }
}

}  // namespace tarvel::platform::devicesim
