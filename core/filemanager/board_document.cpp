/*
 * Holds a document either as the fast parser's result or as a tree, and view() reads the parse as
 * long as there is one. Record counts are checked on whichever was made, before the constructor
 * returns.
 */
#include "core/filemanager/board_document.h"

#include "core/errors.h"
#include "core/json_text.h"

namespace tarvel::core {
namespace {

// The size of the array under key in value, 0 when there is none.
std::size_t array_size(const JsonView& value, const char* key) {
    if (!value.is_object()) {
        return 0;
    }
    const auto found = value.find(key);
    return found && found->is_array() ? found->size() : 0;
}

void refuse_above(std::size_t count, std::size_t bound, const char* records,
                  const std::string& shown_as) {
    // A count equal to the bound still passes.
    if (count > bound) {
        throw ValueError("File '" + shown_as + "' holds more than " + std::to_string(bound) + " " +
                         records + ", more than any board has");
    }
}

// A document of another shape passes uncounted; this check judges numbers only.
void check_record_counts(const JsonView& document, const std::string& shown_as) {
    if (!document.is_object()) {
        return;
    }
    const auto elements = document.find("elements");
    if (!elements || !elements->is_array()) {
        return;
    }
    refuse_above(elements->size(), MAX_BOARD_ELEMENTS, "elements", shown_as);
    std::size_t pins = 0;
    std::size_t measurements = 0;
    for (const JsonView& element : elements->items()) {
        const std::size_t count = array_size(element, "pins");
        // The sum runs over the elements and is tested before this element's pins are walked:
        // 150000 pins and then 60000 are refused at the second element.
        pins += count;
        refuse_above(pins, MAX_BOARD_PINS, "pins", shown_as);
        if (count == 0) {
            continue;
        }
        // A count above 0 proves that "pins" exists and is an array, so the lookup can be
        // dereferenced.
        for (const JsonView& pin : element.find("pins")->items()) {
            measurements += array_size(pin, "iv_curves") + array_size(pin, "learnt_samples");
        }
        refuse_above(measurements, MAX_BOARD_MEASUREMENTS, "measurements", shown_as);
    }
}

}  // namespace

BoardDocument::BoardDocument(std::string text, const std::string& shown_as)
    : parsed_(JsonDocument::parse(std::move(text))) {
    if (!parsed_->is_parsed()) {
        // The fast parser has refused the text already: the exact one says why, or reads what
        // only it reads.
        tree_ = parse_json_tree(parsed_->text_begin(), parsed_->text_end(),
                                "File '" + shown_as + "' is not valid JSON");
        // Released only now because the tree is read from the text it owns; from here on view()
        // uses the tree.
        parsed_.reset();
    }
    check_record_counts(view(), shown_as);
}

void BoardDocument::become_tree() {
    // Does nothing when the document is a tree already, so a second call is harmless.
    if (parsed_) {
        tree_ = parsed_->root().to_json();
        parsed_.reset();
    }
}

}  // namespace tarvel::core
