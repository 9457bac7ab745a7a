/*
 * Passes messages to a registered C callback, converted from UTF-8 to wide characters. write()
 * does nothing until set_callback() has stored a callback, and the text handed over lives only for
 * the duration of the call.
 */
#include "platform/devicesim/library_log.h"

namespace tarvel::platform::devicesim {
namespace {

// UTF-8 to wchar_t (UTF-32 on Linux); a malformed byte becomes '?'.
std::wstring widen(const std::string& text) {
    std::wstring wide;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t extra = lead < 0x80           ? 0
                                  : (lead >> 5) == 0x6  ? 1
                                  : (lead >> 4) == 0xE  ? 2
                                  : (lead >> 3) == 0x1E ? 3
                                                        : 4;
        // A stray continuation byte or a lead of 0xF8 and above has extra 4 and fails here, as
        // does a sequence cut off by the end of the text.
        bool valid = extra < 4 && i + extra < text.size();
        // The mask strips the length bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, which is U+00E9.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        wide.push_back(valid ? static_cast<wchar_t>(code) : L'?');
        // After a malformed byte only that byte is skipped, so a valid character right behind it
        // is still decoded.
        i += valid ? extra + 1 : 1;
    }
    return wide;
}

}  // namespace

void LibraryLog::set_callback(LogCallback callback, void* user_data) {
    // Stored before the callback, so that a write() that sees the first callback registered also
    // finds its user data.
    user_data_ = user_data;
    callback_ = callback;
}

void LibraryLog::write(int level, const std::string& text) const {
    const LogCallback callback = callback_;
    if (callback != nullptr) {
        callback(level, widen(text).c_str(), user_data_);
    }
}

}  // namespace tarvel::platform::devicesim
