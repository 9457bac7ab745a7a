#include "core/xcall/library_messages.h"

#include <deque>

namespace tarvel::core {
namespace {

// A call that logs on and on keeps only its last messages, which say how it ended.
constexpr std::size_t KEPT_MESSAGES = 4;

struct CallMessages {
    bool in_call = false;
    std::deque<std::string> messages;
};

thread_local CallMessages this_thread;

}  // namespace

LibraryCallRecord::LibraryCallRecord() {
    this_thread.messages.clear();
    this_thread.in_call = true;
}

LibraryCallRecord::~LibraryCallRecord() {
    this_thread.in_call = false;
}

void record_library_message(const std::string& text) {
    if (!this_thread.in_call) {
        return;
    }
    if (this_thread.messages.size() == KEPT_MESSAGES) {
        this_thread.messages.pop_front();
    }
    this_thread.messages.push_back(text);
}

std::string library_messages_of_last_call() {
    std::string joined;
    for (const std::string& message : this_thread.messages) {
        joined += (joined.empty() ? "" : "; ") + message;
    }
    return joined;
}

}  // namespace tarvel::core
