// The board-file reader on one kind of board file, chosen by the name the input is written
// under (TARVEL_FUZZ_FILE_NAME: "plan.json" for plain documents, "plan.uzf" for archives):
// any input loads or raises one of the program's errors.

#include "core/errors.h"
#include "core/filemanager/board_files.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tarvel::fuzz::write_input(data, size, TARVEL_FUZZ_FILE_NAME);
    try {
        tarvel::core::load_board_from_duza(path);
    } catch (const tarvel::Error&) {
    }
    return 0;
}
