#pragma once

// The log callback registered with a stand-in library, and the stand-in's messages to it.

#include <atomic>
#include <string>

namespace tarvel::platform::devicesim {

using LogCallback = void (*)(int level, const wchar_t* message, void* user_data);

constexpr int LOG_ERROR = 1;
constexpr int LOG_WARNING = 2;
constexpr int LOG_INFO = 3;
constexpr int LOG_DEBUG = 4;

class LibraryLog {
  public:
    void set_callback(LogCallback callback, void* user_data);
    // UTF-8 text to the callback as a wide string; nothing when no callback is registered.
    void write(int level, const std::string& text) const;

  private:
    std::atomic<LogCallback> callback_{nullptr};
    std::atomic<void*> user_data_{nullptr};
};

}  // namespace tarvel::platform::devicesim
