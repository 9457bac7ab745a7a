#pragma once

// The guard around the measuring worker's device operations: an error that means a lost
// device is swallowed and remembered until reset_error; every other error passes unchanged.

#include <exception>
#include <functional>

namespace tarvel::app {

class DeviceErrorsHandler {
  public:
    // Runs the block. Entering while a block runs is a ValueError
    // "You should not use more than one level of nesting".
    void run(const std::function<void()>& block);

    bool all_ok() const { return all_ok_; }
    void reset_error() { all_ok_ = true; }

    // True only for exactly IndexError, OSError, RuntimeError and XcallDeviceUndefinedError,
    // not for their specialisations.
    static bool is_device_error(const std::exception& error);

  private:
    bool all_ok_ = true;
    bool inside_ = false;
};

}  // namespace tarvel::app
