#include "app/oscilloscope/device_errors_handler.h"

#include <typeinfo>

#include "core/errors.h"
#include "core/xcall/xcall_errors.h"

namespace tarvel::app {
namespace {

// Clears the inside flag however the block is left.
class InsideBlock {
  public:
    explicit InsideBlock(bool& inside) : inside_(inside) { inside_ = true; }
    ~InsideBlock() { inside_ = false; }
    InsideBlock(const InsideBlock&) = delete;
    InsideBlock& operator=(const InsideBlock&) = delete;

  private:
    bool& inside_;
};

}  // namespace

void DeviceErrorsHandler::run(const std::function<void()>& block) {
    if (inside_) {
        throw ValueError("You should not use more than one level of nesting");
    }
    InsideBlock inside(inside_);
    try {
        block();
    } catch (const std::exception& error) {
        if (!is_device_error(error)) {
            throw;
        }
        all_ok_ = false;
    }
}

bool DeviceErrorsHandler::is_device_error(const std::exception& error) {
    // The dynamic type must match exactly: a more specific error means something else.
    const std::type_info& type = typeid(error);
    return type == typeid(IndexError) || type == typeid(OSError) || type == typeid(RuntimeError) ||
           type == typeid(core::XcallDeviceUndefinedError);
}

}  // namespace tarvel::app
