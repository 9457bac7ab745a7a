// The fast JSON reader against the library's own parser, and the fast schema check against
// the general validator: on any input the two readers agree (or the fast one leaves the text to
// the other), and the check never accepts a document the validator refuses.

#include <cstdlib>
#include <optional>

#include "core/elements/json_document.h"
#include "core/errors.h"
#include "core/filemanager/json_file.h"
#include "core/filemanager/json_schema.h"
#include "core/filemanager/schema_check.h"
#include "core/json_text.h"
#include "core/program_dir.h"
#include "fuzz/fuzz_input.h"

namespace {

using tarvel::core::Json;

const Json& board_schema() {
    static const Json schema = tarvel::core::read_json_file(
        tarvel::core::runtime_path(QStringLiteral("core/doc/duza.schema.json")).toStdString());
    return schema;
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<Json> tree;
    try {
        tree = tarvel::core::parse_json_tree(text.data(), text.data() + text.size(), "fuzz");
    } catch (const tarvel::ValueError&) {
    }
    const auto document = tarvel::core::JsonDocument::parse(text);
    if (document->is_parsed()) {
        require(tree.has_value() && document->root().to_json() == *tree &&
                document->root().to_json().dump() == tree->dump());
    }
    if (!tree) {
        return 0;
    }
    static const std::optional<tarvel::core::SchemaCheck> check =
        tarvel::core::SchemaCheck::compile(board_schema());
    require(check.has_value());
    const bool valid = tarvel::core::schema_violations(*tree, board_schema()).empty();
    require(!check->accepts(*tree) || valid);
    require(!document->is_parsed() || !check->accepts(document->root()) || valid);
    return 0;
}
