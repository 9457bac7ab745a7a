/*
 * Captures the call stack when an error is constructed and turns it into text on request, either
 * with symbols or as offsets within modules. Copies of an error share one immutable trace, so
 * copying doesn't duplicate the frames.
 */
#include "core/errors.h"

#include <dlfcn.h>

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>
#include <iomanip>
#include <sstream>
#include <typeinfo>

namespace tarvel {

struct Error::Trace {
    boost::stacktrace::stacktrace frames;
};

Error::Error(std::string message)
    // Skip this constructor's own frame; symbols are resolved only when the trace is shown.
    : message_(std::move(message)),
      trace_(std::make_shared<Trace>(Trace{boost::stacktrace::stacktrace(1, 64)})) {}

Error::~Error() = default;
Error::Error(const Error&) = default;
Error& Error::operator=(const Error&) = default;

std::string Error::type_name() const {
    // Error is polymorphic, so typeid gives the type of the object actually thrown, not Error
    // itself.
    return boost::core::demangle(typeid(*this).name());
}

std::string Error::stack_trace() const {
    if (!trace_) {
        return {};
    }
    std::ostringstream out;
    out << trace_->frames;
    return out.str();
}

std::string Error::stack_addresses() const {
    if (!trace_) {
        return {};
    }
    std::ostringstream out;
    std::size_t index = 0;
    for (const boost::stacktrace::frame& frame : trace_->frames) {
        const auto address = reinterpret_cast<std::uintptr_t>(frame.address());
        out << std::setw(2) << index++ << "# ";
        Dl_info module{};
        // The offset is the address less the module's load base: 0x7f0000001a2b with base
        // 0x7f0000000000 prints +0x1a2b. The stream goes back to decimal afterwards, or frame 10
        // would be numbered "a".
        if (dladdr(frame.address(), &module) != 0 && module.dli_fname != nullptr) {
            out << module.dli_fname << "+0x" << std::hex
                << address - reinterpret_cast<std::uintptr_t>(module.dli_fbase) << std::dec;
        } else {
            out << "0x" << std::hex << address << std::dec;
        }
        out << '\n';
    }
    return out.str();
}

std::string error_text(const std::exception& error) {
    std::string kind = boost::core::demangle(typeid(error).name());
    // Cuts after the last "::", so "tarvel::ValueError" becomes "ValueError".
    const std::size_t scope = kind.rfind("::");
    if (scope != std::string::npos) {
        kind.erase(0, scope + 2);
    }
    const std::string text = error.what();
    return text.empty() ? kind : kind + ": " + text;
}

}  // namespace tarvel
