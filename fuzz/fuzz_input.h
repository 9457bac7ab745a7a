#pragma once

// What every fuzz target shares: its LLVMFuzzerInitialize (an application object and the
// program directory pointed at the build tree, for the schema files), and the fuzzer's input
// written to a file of a given name in a private temporary directory, for the readers that
// take a path.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvel::fuzz {

// <private directory>/<name>, for a target that writes its input itself.
std::string input_path(const std::string& name);

// Writes the bytes to input_path(name) (replacing the previous input) and returns the path.
std::string write_input(const std::uint8_t* data, std::size_t size, const std::string& name);

}  // namespace tarvel::fuzz
