/*
 * Checks how the error classes are caught by kind and what they carry to the handler. One helper
 * throws a FileNotFoundError, and the tests catch it by reference to a more general class, so the
 * object keeps its real type. The trace tests search for the helper's frame, which is already
 * unwound in the handler, so the trace has to travel with the error.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <typeinfo>

#include "core/errors.h"

namespace tarvel {
namespace {

TARVEL_GENERAL_ERROR(SampleDeviceError);
class SampleBoth : public ValueError, public SampleDeviceError {
  public:
    // Error is a virtual base shared by both parents, so this most derived class has to construct
    // it itself; the message the parents pass on to Error is ignored here.
    explicit SampleBoth(const std::string& m) : Error(m), ValueError(m), SampleDeviceError(m) {}
};

[[noreturn]] void raise_file_not_found() {
    throw FileNotFoundError("no such file");
}

TEST(Errors, KindsAreCaughtByTheirGeneralKind) {
    try {
        raise_file_not_found();
    } catch (const OSError& e) {
        EXPECT_EQ(e.message(), "no such file");
        EXPECT_STREQ(e.what(), "no such file");
        EXPECT_EQ(e.type_name(), "tarvel::FileNotFoundError");
        EXPECT_TRUE(typeid(e) == typeid(FileNotFoundError));
        EXPECT_FALSE(typeid(e) == typeid(OSError));
    }
    EXPECT_THROW(throw NotImplementedError("x"), RuntimeError);
}

TEST(Errors, AnErrorMayBelongToTwoKinds) {
    try {
        throw SampleBoth("both");
    } catch (const Error& e) {
        EXPECT_NE(dynamic_cast<const ValueError*>(&e), nullptr);
        EXPECT_NE(dynamic_cast<const SampleDeviceError*>(&e), nullptr);
        EXPECT_EQ(dynamic_cast<const RuntimeError*>(&e), nullptr);
        EXPECT_EQ(e.message(), "both");
    }
}

TEST(Errors, TraceNamesTheRaisingFunction) {
    try {
        raise_file_not_found();
    } catch (const Error& e) {
        EXPECT_NE(e.stack_trace().find("raise_file_not_found"), std::string::npos)
            << e.stack_trace();
    }
}

// The unresolved form names the modules of the frames, this test program first, and as
// many frames as the resolved one.
TEST(Errors, AddressesNameTheModulesOfTheFrames) {
    try {
        raise_file_not_found();
    } catch (const Error& e) {
        const std::string addresses = e.stack_addresses();
        // rfind with position 0 matches only at the very start of the text, so this demands that
        // the listing begins with frame 0.
        EXPECT_EQ(addresses.rfind(" 0# ", 0), 0u) << addresses;
        EXPECT_NE(addresses.find("test_core_errors+0x"), std::string::npos) << addresses;
        const auto lines = [](const std::string& text) {
            return std::count(text.begin(), text.end(), '\n');
        };
        EXPECT_EQ(lines(addresses), lines(e.stack_trace()));
    }
}

}  // namespace
}  // namespace tarvel
