// The INI reader: any text parses or raises one of the program's errors.

#include <string>

#include "core/errors.h"
#include "core/ivmeasurer/ini_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto ini = tarvel::core::IniFile::parse(
            std::string(reinterpret_cast<const char*>(data), size), "fuzz.ini");
        for (const char* section : {"DEFAULT", "section", "Device"}) {
            ini.items(section);
            ini.value(section, "key");
        }
    } catch (const tarvel::Error&) {
    }
    return 0;
}
