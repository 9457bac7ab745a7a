// The board-file reader past the archive's own checks: the input becomes the members of a
// valid ".uzf" archive, so that the fuzzer works on what loading does with them (the document,
// the image decoders, the PNG eXIf reader) instead of on zip headers and checksums.
//
// Input: one byte choosing the image member (0 plan.png, 1 plan.jpg, 2 plan.bmp, anything else
// none), four bytes of the document's length (little endian, cut to what follows), the
// document, then the image.

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/filemanager/board_files.h"
#include "core/filemanager/plan_archive.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t HEADER = 5;
    if (size < HEADER) {
        return 0;
    }
    static const char* const IMAGE_NAMES[] = {"plan.png", "plan.jpg", "plan.bmp"};
    const std::size_t declared =
        data[1] | (data[2] << 8) | (data[3] << 16) | (static_cast<std::size_t>(data[4]) << 24);
    const std::size_t document_size = std::min(declared, size - HEADER);
    const auto* document = reinterpret_cast<const char*>(data + HEADER);
    std::vector<tarvel::core::ArchiveMember> members{
        {"plan.json", {std::string_view(document, document_size)}}};
    if (data[0] < 3) {
        members.push_back(
            {IMAGE_NAMES[data[0]],
             {std::string_view(document + document_size, size - HEADER - document_size)}});
    }
    const std::string path = tarvel::fuzz::input_path("plan.uzf");
    std::remove(path.c_str());
    tarvel::core::write_stored_archive(path, members);
    try {
        tarvel::core::load_board_from_duza(path);
    } catch (const tarvel::Error&) {
    }
    return 0;
}
