/*
 * Writes a Json tree as indented ASCII text into the blocks of a JsonText. A Writer walks the tree
 * recursively; its helpers ask room() for space, fill it and commit() the new end, so the text
 * grows without moving what is already written. A large array may be cut into parts that other
 * threads write into texts of their own, whose blocks are then appended in order. A block's size
 * is recorded when it is closed, so a Writer must be destroyed before its text is read.
 */
#include "core/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "core/number_format.h"

namespace tarvel::core {
namespace {

// Reals in exponent form from this power of ten on, as the JSON library writes them.
constexpr int EXPONENT_FORM_FROM = 15;
constexpr char HEX_DIGITS[] = "0123456789abcdef";
// The most one scalar other than a string takes: a real, an integer, "false".
constexpr std::size_t SCALAR_ROOM = SHORTEST_TEXT_SIZE;
// A part of an array written by a thread of its own holds at least this many values (about
// a millisecond of work), and there are at most MAX_PARTS.
constexpr std::size_t VALUES_PER_PART = 20000;
constexpr std::size_t MAX_PARTS = 4;
// Blocks of the text double from the first size: 4 KiB to 1 MiB.
constexpr std::size_t FIRST_BLOCK_SIZE = 4096;
constexpr std::size_t LARGEST_BLOCK_AFTER = 8;

[[noreturn]] void throw_not_utf8() {
    throw ValueError("Cannot write a text that is not valid UTF-8");
}

// The code point of the UTF-8 sequence at text[at], whose first byte is above ASCII; at is
// moved past it. Overlong forms, surrogates and values above U+10FFFF are refused.
std::uint32_t decode_utf8(const std::string& text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    // 0xC0 and 0xC1 could only begin overlong forms and leads above 0xF4 only values beyond
    // U+10FFFF, so the ranges leave them out.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        throw_not_utf8();
    }
    // Checked before the loop reads on, as a sequence may be cut off by the end of the text.
    if (text.size() - at < length) {
        throw_not_utf8();
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u) {
            throw_not_utf8();
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (next & 0x3Fu);
    }
    // The least value catches overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        throw_not_utf8();
    }
    at += length;
    return code;
}

bool needs_escape(unsigned char c) {
    return c < 0x20 || c >= 0x7F || c == '"' || c == '\\';
}

}  // namespace

// Appends to one JsonText through a cursor, at_, into its last block, with limit_ as that block's
// end; both are null while no block is open. The text must outlive the Writer, whose destructor
// records the last block's size.
class JsonText::Writer {
  public:
    Writer(JsonText& out, bool may_split) : out_(out), may_split_(may_split) {}
    ~Writer() { end_block(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The depth is the indent of the value's closing bracket; its items are indented by one more
    // space.
    void value(const Json& value, std::size_t depth) {
        switch (value.type()) {
            case Json::value_t::object:
                object(*value.get_ptr<const Json::object_t*>(), depth);
                break;
            case Json::value_t::array:
                array(*value.get_ptr<const Json::array_t*>(), depth);
                break;
            case Json::value_t::string:
                string(*value.get_ptr<const std::string*>());
                break;
            default:
                scalar(value);
                break;
        }
    }

  private:
    // Room for n more chars at the end of the text.
    char* room(std::size_t n) {
        // Returns the cursor without moving it; commit() does that once the chars are there. The
        // unused tail of a full block is left behind, and a request larger than the planned size
        // gets a block of exactly n chars.
        if (static_cast<std::size_t>(limit_ - at_) < n) {
            end_block();
            // Small texts take small blocks; large ones soon take the largest.
            const std::size_t count = out_.blocks_.size();
            const std::size_t size = count < LARGEST_BLOCK_AFTER
                                         ? FIRST_BLOCK_SIZE << count
                                         : FIRST_BLOCK_SIZE << LARGEST_BLOCK_AFTER;
            const std::size_t capacity = std::max(size, n);
            out_.blocks_.push_back({std::unique_ptr<char[]>(new char[capacity]), 0});
            at_ = out_.blocks_.back().data.get();
            limit_ = at_ + capacity;
        }
        return at_;
    }
    void commit(char* end) { at_ = end; }
    void put(const char* text, std::size_t n) {
        if (n == 0) {
            return;
        }
        commit(static_cast<char*>(std::memcpy(room(n), text, n)) + n);
    }
    // Records the size of the block written last; the next write starts a new one.
    void end_block() {
        // limit_ is null when no block is open. Without this test, the call that follows
        // split_items() would overwrite the size of the last block taken over from another text.
        if (!out_.blocks_.empty() && limit_ != nullptr) {
            out_.blocks_.back().size =
                static_cast<std::size_t>(at_ - out_.blocks_.back().data.get());
        }
        at_ = limit_ = nullptr;
    }

    // ",\n" when it is not the first item, then the item's indent.
    char* start_item(bool first, std::size_t depth, std::size_t more) {
        // Space for the separator, the indent and the caller's next chars, as many as more says,
        // is taken in one request, so the caller may write on from the returned pointer and must
        // commit what it wrote.
        char* at = room(2 + depth + more);
        if (!first) {
            *at++ = ',';
            *at++ = '\n';
        }
        std::memset(at, ' ', depth);
        return at + depth;
    }

    void close(std::size_t depth, char bracket) {
        char* at = room(2 + depth);
        *at++ = '\n';
        std::memset(at, ' ', depth);
        at += depth;
        *at++ = bracket;
        commit(at);
    }

    void object(const Json::object_t& object, std::size_t depth) {
        if (object.empty()) {
            put("{}", 2);
            return;
        }
        put("{\n", 2);
        bool first = true;
        for (const auto& [key, item] : object) {
            commit(start_item(first, depth + 1, 0));
            first = false;
            string(key);
            put(": ", 2);
            value(item, depth + 1);
        }
        close(depth, '}');
    }

    void array(const Json::array_t& array, std::size_t depth) {
        if (array.empty()) {
            put("[]", 2);
            return;
        }
        put("[\n", 2);
        const std::size_t parts = may_split_ ? parts_for(array) : 1;
        if (parts > 1) {
            split_items(array, depth, parts);
        } else {
            items(array.data(), array.data() + array.size(), depth, true);
        }
        close(depth, ']');
    }

    void items(const Json* begin, const Json* end, std::size_t depth, bool first) {
        for (const Json* item = begin; item != end; ++item) {
            if (item->is_structured() || item->is_string()) {
                commit(start_item(first, depth + 1, 0));
                value(*item, depth + 1);
            } else {
                // The item's separator, indent and scalar share one reservation and one commit,
                // which spares a second check of the room for each number.
                commit(write_scalar(*item, start_item(first, depth + 1, SCALAR_ROOM)));
            }
            first = false;
        }
    }

    // Large arrays (a plan's pins) are written in parts at once, one thread each.
    static std::size_t parts_for(const Json::array_t& array) {
        if (array.size() < 2) {
            return 1;
        }
        // The first item stands for all of them: 1000 items of 60 values each count as 60000,
        // which allows 60000 / 20000 = 3 parts. If the items differ much, only the split is
        // uneven, not the text.
        const std::size_t values = array.size() * values_in(array.front());
        // hardware_concurrency() may return 0 when the number is unknown.
        const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
        return std::min({values / VALUES_PER_PART, threads, MAX_PARTS, array.size()});
    }

    static std::size_t values_in(const Json& value) {
        std::size_t count = 1;
        if (value.is_structured()) {
            for (const Json& item : value) {
                count += values_in(item);
            }
        }
        return count;
    }

    void split_items(const Json::array_t& array, std::size_t depth, std::size_t parts) {
        const Json* const begin = array.data();
        const auto part_begin = [&](std::size_t part) {
            // Multiplying before dividing spreads the remainder: 10 items in 3 parts start at 0, 3
            // and 6 and end at 10, and each part ends where the next begins.
            return begin + part * array.size() / parts;
        };
        // The tasks reach the array and the bounds through references held by part_begin. Futures
        // from std::async wait for a running task when they are destroyed, so these locals outlive
        // the tasks even if an exception leaves this method.
        std::vector<std::future<JsonText>> later;
        for (std::size_t part = 1; part < parts; ++part) {
            // Deferred, and then written by this thread, when no thread can be started.
            later.push_back(std::async(std::launch::async | std::launch::deferred, [=] {
                JsonText text;
                // Passing false for first makes a part open with the separator that follows the
                // previous part. The temporary Writer ends with this statement and so records the
                // last block's size before the text is returned.
                Writer(text, false).items(part_begin(part), part_begin(part + 1), depth, false);
                return text;
            }));
        }
        // Nested arrays in this thread's own part must not start more threads.
        may_split_ = false;
        items(begin, part_begin(1), depth, true);
        may_split_ = true;
        // This thread's block is closed before other blocks are appended, since end_block() writes
        // the size to whichever block is last.
        end_block();
        for (std::future<JsonText>& part : later) {
            // Waiting in part order keeps the items in order; get() also rethrows what a part has
            // thrown, such as a NotFiniteNumberError.
            JsonText text = part.get();
            for (Block& block : text.blocks_) {
                out_.blocks_.push_back(std::move(block));
            }
        }
    }

    void scalar(const Json& value) { commit(write_scalar(value, room(SCALAR_ROOM))); }

    // Writes a value that is neither structured nor a string at `at`, with SCALAR_ROOM there.
    static char* write_scalar(const Json& value, char* at) {
        switch (value.type()) {
            case Json::value_t::number_float: {
                const double real = *value.get_ptr<const double*>();
                if (!std::isfinite(real)) {
                    throw NotFiniteNumberError("A value is not a finite number");
                }
                return write_shortest(at, real, EXPONENT_FORM_FROM);
            }
            case Json::value_t::number_integer:
                return std::to_chars(at, at + SCALAR_ROOM, *value.get_ptr<const std::int64_t*>())
                    .ptr;
            case Json::value_t::number_unsigned:
                return std::to_chars(at, at + SCALAR_ROOM, *value.get_ptr<const std::uint64_t*>())
                    .ptr;
            case Json::value_t::boolean:
                return *value.get_ptr<const bool*>() ? std::copy_n("true", 4, at)
                                                     : std::copy_n("false", 5, at);
            case Json::value_t::binary:
                throw ValueError("Cannot write binary data as JSON text");
            default:
                return std::copy_n("null", 4, at);
        }
    }

    void unicode_escape(std::uint32_t unit) {
        const char text[] = {'\\',
                             'u',
                             HEX_DIGITS[(unit >> 12) & 0xF],
                             HEX_DIGITS[(unit >> 8) & 0xF],
                             HEX_DIGITS[(unit >> 4) & 0xF],
                             HEX_DIGITS[unit & 0xF]};
        put(text, sizeof(text));
    }

    void string(const std::string& text) {
        put("\"", 1);
        std::size_t at = 0;
        while (at < text.size()) {
            // Runs that need no escape are copied whole.
            std::size_t run = at;
            while (run < text.size() && !needs_escape(static_cast<unsigned char>(text[run]))) {
                ++run;
            }
            put(text.data() + at, run - at);
            if (run == text.size()) {
                break;
            }
            at = run;
            escape(text, at);
        }
        put("\"", 1);
    }

    // Writes the escape of the character at text[at] and moves at past it.
    void escape(const std::string& text, std::size_t& at) {
        const auto c = static_cast<unsigned char>(text[at]);
        const char* short_form = nullptr;
        switch (c) {
            case '"':
                short_form = "\\\"";
                break;
            case '\\':
                short_form = "\\\\";
                break;
            case '\b':
                short_form = "\\b";
                break;
            case '\f':
                short_form = "\\f";
                break;
            case '\n':
                short_form = "\\n";
                break;
            case '\r':
                short_form = "\\r";
                break;
            case '\t':
                short_form = "\\t";
                break;
            default:
                break;
        }
        if (short_form != nullptr) {
            put(short_form, 2);
            ++at;
        } else if (c < 0x80) {
            unicode_escape(c);
            ++at;
        } else if (const std::uint32_t code = decode_utf8(text, at); code < 0x10000) {
            unicode_escape(code);
        } else {
            unicode_escape(0xD800 + ((code - 0x10000) >> 10));
            unicode_escape(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }

    JsonText& out_;
    bool may_split_;
    char* at_ = nullptr;
    char* limit_ = nullptr;
};

// The views point into the blocks, so they are valid only as long as this text keeps them.
std::vector<std::string_view> JsonText::pieces() const {
    std::vector<std::string_view> pieces;
    pieces.reserve(blocks_.size());
    for (const Block& block : blocks_) {
        pieces.emplace_back(block.data.get(), block.size);
    }
    return pieces;
}

std::string JsonText::joined() const {
    std::string text;
    for (const std::string_view piece : pieces()) {
        text += piece;
    }
    return text;
}

JsonText json_text(const Json& value) {
    JsonText text;
    // The temporary Writer is destroyed at the end of this statement, which records the last
    // block's size before the text is returned.
    JsonText::Writer(text, true).value(value, 0);
    return text;
}

}  // namespace tarvel::core
