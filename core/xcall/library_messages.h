#pragma once

// What a device library logs while one of its calls runs on this thread. A result code rarely
// says why a call failed; the library's own warning or error of that call often does (a device
// table that cannot be read, a port that is busy), so the call's error carries it.

#include <string>

namespace tarvel::core {

// One call of a device library on this thread: the warnings and errors logged meanwhile are
// kept, those of the previous call dropped.
class LibraryCallRecord {
  public:
    LibraryCallRecord();
    ~LibraryCallRecord();
    LibraryCallRecord(const LibraryCallRecord&) = delete;
    LibraryCallRecord& operator=(const LibraryCallRecord&) = delete;
};

template <typename Call>
int run_library_call(Call&& call) {
    const LibraryCallRecord record;
    return call();
}

// Kept only while a call runs on this thread: what a library's own threads log, or what is
// written to its log outside a call, explains no call.
void record_library_message(const std::string& text);

// The messages kept for the last call on this thread, joined by "; "; empty when none.
std::string library_messages_of_last_call();

}  // namespace tarvel::core
