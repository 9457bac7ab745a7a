/*
 * Pins which exceptions DeviceErrorsHandler::run() absorbs, which it lets through, and what
 * all_ok() says afterwards. An absorbed error leaves a failed state that a later good run does not
 * clear and reset_error() does, while an error that gets through leaves the state as it was. Runs
 * on one guard may not be nested.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "app/oscilloscope/device_errors_handler.h"
#include "core/errors.h"
#include "core/xcall/xcall_errors.h"

namespace tarvel::app {
namespace {

TEST(DeviceErrorsHandler, SwallowsExactlyTheDeviceErrorKinds) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        bool device_error;
    };
    const std::vector<Case> cases = {
        {"index", [] { throw IndexError("Channel A (reference) has no measurer"); }, true},
        {"os", [] { throw OSError("port"); }, true},
        {"runtime", [] { throw RuntimeError(""); }, true},
        {"device undefined (-1)", [] { throw core::XcallDeviceUndefinedError(); }, true},
        {"no device (-4)", [] { throw core::XcallNoDeviceError(); }, false},
        {"unknown code", [] { throw core::XcallUnknownError(); }, false},
        {"xcall value", [] { throw core::XcallValueError(); }, false},
        {"xcall not implemented", [] { throw core::XcallNotImplementedError(); }, false},
        {"not implemented", [] { throw NotImplementedError("x"); }, false},
        {"file not found", [] { throw FileNotFoundError("x"); }, false},
        {"value", [] { throw ValueError("x"); }, false},
        {"key", [] { throw KeyError("x"); }, false},
        {"standard", [] { throw std::runtime_error("x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh guard for each case, since an absorbed error would otherwise keep all_ok() false
        // for the cases after it.
        DeviceErrorsHandler guard;
        bool after = false;
        if (c.device_error) {
            guard.run([&] {
                c.raise();
                // Reached only if raise() returns, so it shows whether the error cut the block
                // short.
                after = true;
            });
            EXPECT_FALSE(guard.all_ok());
        } else {
            EXPECT_ANY_THROW(guard.run(c.raise));
            EXPECT_TRUE(guard.all_ok());
        }
        EXPECT_FALSE(after);
        // The guard is usable again however the block was left.
        guard.run([] {});
    }
}

TEST(DeviceErrorsHandler, StaysFailedUntilReset) {
    DeviceErrorsHandler guard;
    guard.run([] { throw RuntimeError("lost"); });
    guard.run([] {});
    EXPECT_FALSE(guard.all_ok());
    guard.reset_error();
    EXPECT_TRUE(guard.all_ok());
}

TEST(DeviceErrorsHandler, RefusesNesting) {
    DeviceErrorsHandler guard;
    try {
        // The inner run() throws ValueError, which is not a device error, so the outer run()
        // passes it on and the guard does not count as failed.
        guard.run([&] { guard.run([] {}); });
        ADD_FAILURE() << "no error";
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), "You should not use more than one level of nesting");
    }
    EXPECT_TRUE(guard.all_ok());
    // Throws if the outer run() kept its nesting mark when the exception left it.
    guard.run([] {});
}

}  // namespace
}  // namespace tarvel::app
