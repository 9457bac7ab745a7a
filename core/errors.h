#pragma once

// The error kinds of the whole program. Every error of the system derives from one general
// kind; callers catch the kind. The root captures a stack trace where it is raised, so the
// error window can show support where a fault happened.

#include <exception>
#include <memory>
#include <string>

namespace tarvel {

class Error : public std::exception {
  public:
    explicit Error(std::string message);
    ~Error() override;
    Error(const Error&);
    Error& operator=(const Error&);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    // Demangled name of the dynamic type, such as "tarvel::ValueError".
    std::string type_name() const;
    // Frames from the point where the error was constructed, one per line. Resolving them
    // keeps tens of megabytes of symbol state in the calling thread for good, so the program
    // calls this in the GUI thread only (describe_error); other threads pass the error on.
    std::string stack_trace() const;
    // The same frames as addresses within their modules ("0# /usr/lib/libfoo.so+0x1a2b"), one
    // per line: costs nothing to make, and `addr2line -e <module> <offset>` gives the line.
    std::string stack_addresses() const;

  private:
    struct Trace;
    std::string message_;
    std::shared_ptr<const Trace> trace_;
};

// What a user is shown of any error: its kind without namespaces and its text,
// "XcallValueError: ravo_set_measurement_settings on com:///dev/ttyACM0 returned -3 (invalid
// value)"; the kind alone when there is no text.
std::string error_text(const std::exception& error);

// The general kinds derive virtually from Error, so that a system error may belong to two
// of them (an XcallValueError is both a ValueError and an XcallError).
#define TARVEL_GENERAL_ERROR(Name)                                    \
    class Name : public virtual ::tarvel::Error {                     \
      public:                                                         \
        explicit Name(const std::string& message) : Error(message) {} \
    }

// A kind derived from one other kind.
#define TARVEL_DERIVED_ERROR(Name, Base)                                                       \
    class Name : public Base {                                                                 \
      public:                                                                                  \
        explicit Name(const std::string& message) : ::tarvel::Error(message), Base(message) {} \
    }

TARVEL_GENERAL_ERROR(ValueError);
TARVEL_GENERAL_ERROR(RuntimeError);
TARVEL_GENERAL_ERROR(OSError);
TARVEL_GENERAL_ERROR(KeyError);
TARVEL_GENERAL_ERROR(IndexError);
TARVEL_GENERAL_ERROR(TypeError);
TARVEL_DERIVED_ERROR(NotImplementedError, RuntimeError);
TARVEL_DERIVED_ERROR(FileNotFoundError, OSError);

}  // namespace tarvel
