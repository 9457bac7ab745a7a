// tarvel-cli's curve reader (exported CSV or a JSON measurement): any file gives a curve or
// raises one of the program's errors.

#include "cli/curve_input.h"
#include "core/errors.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tarvel::fuzz::write_input(data, size, "curve.txt");
    try {
        tarvel::cli::read_curve_file(QString::fromStdString(path));
    } catch (const tarvel::Error&) {
    }
    return 0;
}
