#include "core/filemanager/json_schema.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "core/filemanager/json_file.h"
#include "core/filemanager/ordered_json_adapter.h"
#include "core/filemanager/schema_check.h"

namespace tarvel::core {
namespace {

// "<root>[elements][0][pins]: description"
std::string describe(const valijson::ValidationResults::Error& error) {
    std::string where;
    for (const std::string& step : error.context) {
        where += step;
    }
    return where.empty() ? error.description : where + ": " + error.description;
}

// The validator follows each fault with one error per enclosing value; those say nothing new.
bool encloses(const std::vector<std::string>& outer, const std::vector<std::string>& inner) {
    return outer.size() < inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

// Where an array lies, as the validator writes a context: "<root>", then "[key]" or "[index]".
using Path = std::vector<std::string>;

struct Largest {
    Path path;
    std::size_t size = 0;
};

void find_largest_array(const Json& value, Path& path, Largest& largest) {
    if (value.is_array()) {
        if (value.size() > largest.size) {
            largest = {path, value.size()};
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            path.push_back("[" + std::to_string(i) + "]");
            find_largest_array(value[i], path, largest);
            path.pop_back();
        }
    } else if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            path.push_back("[" + key + "]");
            find_largest_array(item, path, largest);
            path.pop_back();
        }
    }
}

// A copy of the value in which the array at path[step..] holds only count items from first;
// only the way to that array and the slice are copied in full.
Json copy_with_slice(const Json& value, const Path& path, std::size_t step, std::size_t first,
                     std::size_t count) {
    if (step == path.size()) {
        return Json(value.begin() + static_cast<std::ptrdiff_t>(first),
                    value.begin() + static_cast<std::ptrdiff_t>(first + count));
    }
    const std::string key = path[step].substr(1, path[step].size() - 2);
    Json copy = value.is_array() ? Json::array() : Json::object();
    for (auto item = value.begin(); item != value.end(); ++item) {
        const bool on_the_way =
            value.is_array() ? std::to_string(item - value.begin()) == key : item.key() == key;
        Json child = on_the_way ? copy_with_slice(*item, path, step + 1, first, count) : *item;
        if (value.is_array()) {
            copy.push_back(std::move(child));
        } else {
            copy[item.key()] = std::move(child);
        }
    }
    return copy;
}

// Halving a short array could itself break a minimum item count and so report a fault the
// document does not have; only long arrays, which are what makes a report costly, are halved.
constexpr std::size_t SHORTEST_ARRAY_TO_HALVE = 64;

// A slice of an array, starting at first in the original.
struct Slice {
    Path path;
    std::size_t first;
};

// The smallest part of a failing document that still fails, found by halving its largest
// array while a half fails alone: a document full of faults then costs the validator's
// report of a few of them, not of every one.
// The result is the document itself or held in current.
const Json& narrow_to_a_fault(const Json& document,
                              const std::function<bool(const Json&)>& is_valid, Json& current,
                              std::vector<Slice>& slices) {
    const Json* failing = &document;
    for (;;) {
        Largest largest;
        Path path{"<root>"};
        find_largest_array(*failing, path, largest);
        if (largest.size < SHORTEST_ARRAY_TO_HALVE) {
            break;
        }
        const std::size_t half = largest.size / 2;
        bool narrowed = false;
        for (const auto& [first, count] :
             {std::pair{std::size_t{0}, half}, std::pair{half, largest.size - half}}) {
            Json candidate = copy_with_slice(*failing, largest.path, 1, first, count);
            if (!is_valid(candidate)) {
                current = std::move(candidate);
                failing = &current;
                slices.push_back({largest.path, first});
                narrowed = true;
                break;
            }
        }
        if (!narrowed) {
            break;
        }
    }
    return *failing;
}

// The context of an error in the narrowed document, as a context in the original one.
void restore_indices(std::vector<std::string>& context, const std::vector<Slice>& slices) {
    for (auto slice = slices.rbegin(); slice != slices.rend(); ++slice) {
        const std::size_t at = slice->path.size();
        if (context.size() > at &&
            std::equal(slice->path.begin(), slice->path.end(), context.begin())) {
            const std::size_t index = std::stoul(context[at].substr(1)) + slice->first;
            context[at] = "[" + std::to_string(index) + "]";
        }
    }
}

}  // namespace

std::string schema_violations(const Json& document, const Json& schema) {
    valijson::Schema parsed;
    valijson::SchemaParser parser;
    try {
        parser.populateSchema(valijson::adapters::NlohmannJsonAdapter(schema), parsed);
    } catch (const std::exception& e) {
        throw RuntimeError(std::string("Invalid JSON schema: ") + e.what());
    }
    valijson::Validator validator;
    const auto is_valid = [&](const Json& value) {
        return validator.validate(parsed, valijson::adapters::NlohmannJsonAdapter(value), nullptr);
    };
    if (is_valid(document)) {
        return {};
    }
    std::vector<Slice> slices;
    Json part;
    const Json& narrowed = narrow_to_a_fault(document, is_valid, part, slices);
    valijson::ValidationResults results;
    validator.validate(parsed, valijson::adapters::NlohmannJsonAdapter(narrowed), &results);
    std::string report;
    std::vector<std::string> last_context;
    for (auto error : results) {
        restore_indices(error.context, slices);
        if (!report.empty() && encloses(error.context, last_context)) {
            continue;
        }
        report += report.empty() ? describe(error) : " " + describe(error);
        last_context = error.context;
    }
    // A "false" subschema fails without an error of its own; the failure must still show.
    return report.empty() ? std::string("<root>: Value is rejected by the schema.") : report;
}

namespace {

Json read_schema(const std::string& schema_path) {
    // A schema that is missing or broken is a fault of the installation, not of the board
    // file: it must not read as a missing plan.
    try {
        return read_json_file(schema_path);
    } catch (const Error& e) {
        throw RuntimeError("Cannot read the JSON schema: " + e.message());
    }
}

bool check_accepts(const JsonView& document, const Json& schema) {
    const auto check = SchemaCheck::compile(schema);
    return check && check->accepts(document);
}

}  // namespace

bool schema_surely_accepts(const JsonView& document, const std::string& schema_path) {
    return check_accepts(document, read_schema(schema_path));
}

namespace {

// The report within MAX_ERR_MSG_LEN characters, cut at the end of a word and marked: a cut
// inside a key, a path or a number would read as another one.
std::string cut_report(const std::string& report) {
    if (report.size() <= MAX_ERR_MSG_LEN) {
        return report;
    }
    const std::string mark = " ...";
    const std::size_t room = MAX_ERR_MSG_LEN - mark.size();
    const std::size_t end = report.find_last_of(" \n", room);
    return report.substr(0, end == std::string::npos || end == 0 ? room : end) + mark;
}

}  // namespace

void validate_json(const JsonView& document, const std::string& schema_path) {
    const Json schema = read_schema(schema_path);
    if (check_accepts(document, schema)) {
        return;
    }
    // The general validator reads trees; a parsed document is converted only on this path.
    const Json converted = document.tree() != nullptr ? Json() : document.to_json();
    const std::string report =
        schema_violations(document.tree() != nullptr ? *document.tree() : converted, schema);
    if (!report.empty()) {
        throw SchemaValidationError("The input file has invalid format: " + cut_report(report));
    }
}

}  // namespace tarvel::core
