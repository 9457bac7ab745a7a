#pragma once

// A count with its noun in the number it takes: "1 pin", "3 pins".

#include <QString>
#include <cstddef>

namespace tarvel::appcore {

QString count_text(std::size_t n, const char* one, const char* many);

}  // namespace tarvel::appcore
