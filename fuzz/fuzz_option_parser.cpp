// tarvel-k's command line: the input is split at zero bytes into arguments; any arguments
// parse or end as the parser's exit (help or usage) or one of the program's errors.

#include <QStringList>

#include "app/command_line.h"
#include "core/errors.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList arguments;
    const char* begin = reinterpret_cast<const char*>(data);
    const char* const end = begin + size;
    for (const char* at = begin; at <= end; ++at) {
        if (at == end || *at == '\0') {
            arguments.push_back(QString::fromUtf8(begin, static_cast<int>(at - begin)));
            begin = at + 1;
        }
    }
    try {
        tarvel::app::parse_command_line(arguments, tarvel::app::Configuration{});
    } catch (const tarvel::appcore::OptionParserExit&) {
    } catch (const tarvel::Error&) {
    }
    return 0;
}
