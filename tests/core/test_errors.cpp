/*
 * Throws errors of several kinds and checks which handlers and casts accept them, what text and
 * type name they carry, and that the stack trace names the function that threw.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "core/errors.h"

namespace tarvel {
namespace {

TARVEL_GENERAL_ERROR(SampleDeviceError);
class SampleBoth : public ValueError, public SampleDeviceError {
  public:
    // Error is a virtual base shared by both kinds, so the most derived class has to construct it.
    // Without the sharing there would be two Error parts, and catching by const Error& would fail
    // as ambiguous.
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
        // Catching by reference keeps the thrown object whole, so typeid still sees the derived
        // type.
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

}  // namespace
}  // namespace tarvel
