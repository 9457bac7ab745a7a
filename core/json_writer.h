#pragma once

// The JSON text of documents the program stores: one space of indent per level, one key or
// item a line, every character beyond ASCII escaped, reals in their shortest round-trip form
// with a point or an exponent ("100.0", "1e-05"). The text of the JSON library's
// dump(1, ' ', true), written several times faster: large arrays are written in parts by
// threads of their own.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/elements/json_convertible.h"
#include "core/errors.h"

namespace tarvel::core {

// A real that is not finite: JSON has no text for it.
TARVEL_DERIVED_ERROR(NotFiniteNumberError, ValueError);

// A text kept in blocks, each written once: growing one string of megabytes cost more in
// copies and page faults than the writing itself.
class JsonText {
  public:
    // The text, block by block in order.
    std::vector<std::string_view> pieces() const;
    std::string joined() const;

  private:
    class Writer;
    friend JsonText json_text(const Json& value);

    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size;
    };
    std::vector<Block> blocks_;
};

// The text of value. A real that is not finite is a NotFiniteNumberError, a text that is not
// UTF-8 a ValueError.
JsonText json_text(const Json& value);

}  // namespace tarvel::core
