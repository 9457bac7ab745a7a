#include "core/filemanager/json_schema.h"

#include <algorithm>
#include <vector>

#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "core/filemanager/json_file.h"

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

}  // namespace

std::string schema_violations(const Json& document, const Json& schema) {
    // The validator's adapter reads the unordered JSON type.
    const nlohmann::json plain_schema = schema;
    const nlohmann::json plain_document = document;
    valijson::Schema parsed;
    valijson::SchemaParser parser;
    try {
        parser.populateSchema(valijson::adapters::NlohmannJsonAdapter(plain_schema), parsed);
    } catch (const std::exception& e) {
        throw RuntimeError(std::string("Invalid JSON schema: ") + e.what());
    }
    valijson::Validator validator;
    valijson::ValidationResults results;
    if (validator.validate(parsed, valijson::adapters::NlohmannJsonAdapter(plain_document),
                           &results)) {
        return {};
    }
    std::string report;
    std::vector<std::string> last_context;
    for (const auto& error : results) {
        if (!report.empty() && encloses(error.context, last_context)) {
            continue;
        }
        report += report.empty() ? describe(error) : " " + describe(error);
        last_context = error.context;
    }
    // A "false" subschema fails without an error of its own; the failure must still show.
    return report.empty() ? std::string("<root>: Value is rejected by the schema.") : report;
}

void validate_json(const Json& document, const std::string& schema_path) {
    // A schema that is missing or broken is a fault of the installation, not of the board
    // file: it must not read as a missing plan.
    Json schema;
    try {
        schema = read_json_file(schema_path);
    } catch (const Error& e) {
        throw RuntimeError("Cannot read the JSON schema: " + e.message());
    }
    const std::string report = schema_violations(document, schema);
    if (!report.empty()) {
        throw SchemaValidationError("The input file has invalid format: " +
                                    report.substr(0, MAX_ERR_MSG_LEN));
    }
}

}  // namespace tarvel::core
