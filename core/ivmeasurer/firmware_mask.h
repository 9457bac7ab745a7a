#pragma once

// Firmware masks of the device-compatibility file: one version ("1.0.12"), or a range of two
// versions joined by one hyphen, both ends included ("1.0.0-1.2.0"). A version is two or three
// decimal numbers joined by dots, optionally followed by "a" or "b" and a number (a
// pre-release, which comes before the same version without one). A malformed mask matches
// nothing; it is never an error.

#include <string>

namespace tarvel::core {

bool firmware_matches_mask(const std::string& firmware_version, const std::string& mask);

}  // namespace tarvel::core
