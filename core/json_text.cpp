/*
 * Turns JSON text into a Json tree by two routes: a whole parse by JsonDocument, and an
 * event-driven parse that runs when the first one refuses the text. On the second route the
 * parser's events drive a stack of open containers, and each finished value is added to the
 * container on top, or becomes the result when the stack is empty. Failures there leave as
 * ValueError exceptions thrown straight from the event handlers.
 */
#include "core/json_text.h"

#include <utility>
#include <vector>

#include "core/elements/json_document.h"
#include "core/errors.h"

namespace tarvel::core {
namespace {

// Builds the document bottom-up: an object's members are collected and moved into it once
// complete. (The library's own builder inserts each key first and fills it in place, which
// makes the ordered object type copy every earlier value, recursively, as it grows.)
class DocumentBuilder : public nlohmann::json_sax<Json> {
  public:
    // Only a reference to the prefix is kept, so the string must outlive the builder.
    explicit DocumentBuilder(const std::string& failure_prefix) : prefix_(failure_prefix) {}

    Json take() { return std::move(result_); }

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
    bool string(string_t& value) override { return add(Json(std::move(value))); }
    bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(true); }
    // The key waits in its object's frame until the value is complete, which may be after many
    // nested frames have come and gone.
    bool key(string_t& value) override {
        frames_.back().key = std::move(value);
        return true;
    }
    // The object is built from the frame's members while the argument is evaluated, before close()
    // pops that frame.
    bool end_object() override { return close(json_object_of(std::move(frames_.back().members))); }

    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(Json(std::move(frames_.back().items))); }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // The library's own tag ("[json.exception.parse_error.101] ") means nothing to a reader.
        std::string text = error.what();
        if (const std::size_t tag_end = text.find("] ");
            text.rfind('[', 0) == 0 && tag_end != std::string::npos) {
            text.erase(0, tag_end + 2);
        }
        throw ValueError(prefix_ + ": " + text);
    }

  private:
    struct Frame {
        bool is_object;
        std::string key;
        std::vector<std::pair<std::string, Json>> members;
        Json::array_t items;
    };

    bool open(bool is_object) {
        // The check runs before the push, so MAX_JSON_DEPTH containers may be open at once and the
        // next one is refused.
        if (frames_.size() >= MAX_JSON_DEPTH) {
            throw ValueError(prefix_ + ": nested deeper than " + std::to_string(MAX_JSON_DEPTH) +
                             " levels");
        }
        frames_.push_back(Frame{is_object, {}, {}, {}});
        return true;
    }

    bool close(Json value) {
        // The pop must come first, so that add() sees the parent container on top, not the one
        // just closed.
        frames_.pop_back();
        return add(std::move(value));
    }

    bool add(Json value) {
        if (frames_.empty()) {
            result_ = std::move(value);
        } else if (Frame& frame = frames_.back(); frame.is_object) {
            frame.members.emplace_back(std::move(frame.key), std::move(value));
        } else {
            frame.items.push_back(std::move(value));
        }
        return true;
    }

    const std::string& prefix_;
    std::vector<Frame> frames_;
    Json result_;
};

}  // namespace

Json parse_json_text(const char* begin, const char* end, const std::string& failure_prefix) {
    if (const auto document = JsonDocument::parse(std::string(begin, end)); document->is_parsed()) {
        return document->root().to_json();
    }
    return parse_json_tree(begin, end, failure_prefix);
}

Json parse_json_tree(const char* begin, const char* end, const std::string& failure_prefix) {
    DocumentBuilder builder(failure_prefix);
    if (!Json::sax_parse(begin, end, &builder)) {
        throw ValueError(failure_prefix + ": not a JSON document");
    }
    return builder.take();
}

}  // namespace tarvel::core
