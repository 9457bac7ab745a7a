#pragma once

// The simulated devices of a device-library stand-in, listed in a JSON device table (see
// README.md). The table is the file named by an environment variable, or devices.json beside
// the stand-in library; it is re-read whenever the file changes, so that a test or an operator
// can plug and unplug devices while they are in use.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/devicesim/library_log.h"

namespace tarvel::platform::devicesim {

enum class ComponentKind { RESISTOR, CAPACITOR, DIODE, OPEN, SHORT };

// What sits under the probe: value in ohms (resistor), farads (capacitor) or forward volts
// (diode); noise is the standard deviation of the measured voltage in volts. parallel is a
// resistor across the part in ohms (0 for none), as a leaking or bridged part has; reversed
// puts the part in the other way round, which only a diode shows.
struct Component {
    ComponentKind kind = ComponentKind::RESISTOR;
    double value = 1000.0;
    double noise = 0.0;
    double parallel = 0.0;
    bool reversed = false;
};

// When a started measurement reports ready: after its time plus extra_seconds, and not before
// status poll number after_polls (counted from 1 after each start; 0 for no such rule); never
// when never is set.
struct Readiness {
    bool never = false;
    double extra_seconds = 0.0;
    std::uint64_t after_polls = 0;
};

struct DeviceEntry {
    std::string manufacturer;
    std::string product_name;
    std::string controller_name;
    std::array<int, 3> hardware_version{};
    std::array<int, 3> bootloader_version{};
    std::array<int, 3> firmware_version{};
    std::uint32_t serial_number = 0;
    std::uint32_t rank = 1;
    std::string profile;
    Component component;
    // A measurement is ready as soon as it starts (for benchmarks), not after the probe periods.
    bool instant = false;
    // A multiplexer: the module type codes of its chain (at most 16, each 0, 1 or 2), the URI
    // of the measurer on its line A, and the component on each module and channel (both from
    // 1, modules counted as the driver counts them: present modules only); an unlisted
    // channel is open.
    std::vector<int> chain;
    std::string line_a;
    std::map<std::pair<int, int>, Component> channels;
    // Fault switches: an unplugged device answers nothing; from call number fail_from_call
    // (counted from 1 after each opening; 0 never) every call returns fail_code.
    bool unplugged = false;
    std::uint64_t fail_from_call = 0;
    int fail_code = -1;
    // Calls by their C name that return the given code instead of running.
    std::map<std::string, int> failing_calls;
    Readiness readiness;
    // The point count the settings record reports instead of the device's own.
    std::optional<std::uint32_t> reported_points;
};

class DeviceTable {
  public:
    // environment_variable names the table file; own_address is any address inside the
    // stand-in library, whose directory holds the default table.
    DeviceTable(std::string environment_variable, const void* own_address, LibraryLog& log);

    // The entry of a URI after re-reading a changed table; nullptr when none is listed.
    const DeviceEntry* find(const std::string& uri);
    // The library version the table asks the stand-in to report, if any.
    std::optional<std::string> library_version();

  private:
    struct FileState {
        std::string path;
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const FileState& other) const;
    };
    void refresh();
    std::string table_path() const;

    std::string environment_variable_;
    std::string default_path_;
    LibraryLog& log_;
    std::optional<FileState> loaded_;
    std::map<std::string, DeviceEntry> devices_;
    std::optional<std::string> library_version_;
};

}  // namespace tarvel::platform::devicesim
