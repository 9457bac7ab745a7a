#pragma once

// JSON Schema validation of documents against the schema files of the run tree.

#include <cstddef>
#include <string>

#include "core/elements/json_convertible.h"
#include "core/errors.h"

namespace tarvel::core {

// The longest part of the validator's message that goes into a reported error.
inline constexpr std::size_t MAX_ERR_MSG_LEN = 256;

// A document that does not fit its schema.
TARVEL_DERIVED_ERROR(SchemaValidationError, ValueError);

// The validator's report on the document, empty when the document is valid.
std::string schema_violations(const Json& document, const Json& schema);

// True when the fast check finds that the document fits the schema file's schema; false says
// nothing either way. A schema file that cannot be read is a RuntimeError.
bool schema_surely_accepts(const JsonView& document, const std::string& schema_path);

// Validates against the schema file at schema_path (read at each call). A failure is a
// SchemaValidationError "The input file has invalid format: " with the validator's message
// cut to MAX_ERR_MSG_LEN characters. A schema file that cannot be read is a RuntimeError.
void validate_json(const JsonView& document, const std::string& schema_path);

}  // namespace tarvel::core
