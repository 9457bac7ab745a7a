// The board-file reader on a plain JSON document (DUZA or Q30): any input loads or raises
// one of the program's errors.

#include "core/errors.h"
#include "core/filemanager/board_files.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tarvel::fuzz::set_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tarvel::fuzz::write_input(data, size, "plan.json");
    try {
        tarvel::core::load_board_from_duza(path);
    } catch (const tarvel::Error&) {
    }
    return 0;
}
