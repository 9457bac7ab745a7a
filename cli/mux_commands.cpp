// tarvel-cli mux info and mux switch: a multiplexer's identity and chain, and switching one of
// its channels to line A.

#include "cli/command_parser.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/multiplexer_url.h"
#include "core/elements/json_convertible.h"

namespace tarvel::cli {
namespace {

// The switch has no default label, so a compiler can warn when a new enumerator lacks a case. The
// last return serves values outside the enumerators.
const char* module_type_name(core::ModuleTypes type) {
    switch (type) {
        case core::ModuleTypes::NO_MODULE:
            return "NO_MODULE";
        case core::ModuleTypes::MODULE_TYPE_A:
            return "MODULE_TYPE_A";
        case core::ModuleTypes::MODULE_TYPE_AB:
            return "MODULE_TYPE_AB";
    }
    return "unknown";
}

core::Json connected_json(core::AnalogMultiplexerBase& multiplexer) {
    const std::optional<core::MultiplexerOutput> connected = multiplexer.get_connected_channel();
    // An absent channel becomes JSON null, so the output is a valid document either way.
    return connected ? connected->to_json() : core::Json(nullptr);
}

// Gathers the data from an already open multiplexer: identity, chain and connected channel. The
// chain keeps the order in which the multiplexer gives it, because the position tells the module
// number: the second entry is module 2.
core::Json info(core::AnalogMultiplexerBase& multiplexer, const QString& url) {
    const core::MultiplexerIdentityInformation identity = multiplexer.get_identity_information();
    core::Json chain = core::Json::array();
    for (const core::ModuleTypes type : multiplexer.get_chain_info()) {
        chain.push_back(module_type_name(type));
    }
    return {{"url", url.toStdString()},
            {"identity",
             {{"controller_name", identity.controller_name},
              {"firmware_version", identity.firmware_version},
              {"hardware_version", identity.hardware_version},
              {"manufacturer", identity.manufacturer},
              {"product_name", identity.product_name},
              {"reserved", identity.reserved},
              {"serial_number", identity.serial_number}}},
            {"chain", chain},
            {"connected_channel", connected_json(multiplexer)}};
}

void add_url(CommandParser& parser) {
    parser.add_positional(QStringLiteral("URL"),
                          QStringLiteral("\"virtual\" or a device address such as "
                                         "com:///dev/ttyACM2"));
}

// Turns a positional into an int or ends with status 2. toInt() reads decimal text and fails for
// "3x" or for a number too large for int; the ranges of modules and channels are not looked at
// here.
int integer_argument(const CommandParser& parser, const QString& text, const QString& what) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        parser.fail(QStringLiteral("argument %1: invalid int value: '%2'").arg(what, text));
    }
    return value;
}

void print_json(const core::Json& document) {
    print_result(QString::fromStdString(document.dump(1, ' ', true)) + QLatin1Char('\n'));
}

}  // namespace

int run_mux_info(const QStringList& arguments) {
    CommandParser parser(QStringLiteral("tarvel-cli mux info"),
                         QStringLiteral("Opens a multiplexer and prints its identity, its chain "
                                        "of modules (module 1 first) and the channel connected "
                                        "to line A (null for none) as JSON."));
    add_url(parser);
    const ParsedCommand command = parser.parse(arguments);
    const QString& url = command.positionals[0];
    // The object is owned by this function and is destroyed when it returns or throws.
    const auto multiplexer = open_multiplexer(url);
    print_json(info(*multiplexer, url));
    return 0;
}

int run_mux_switch(const QStringList& arguments) {
    CommandParser parser(QStringLiteral("tarvel-cli mux switch"),
                         QStringLiteral("Connects a module's channel to line A of a multiplexer "
                                        "and prints the channel the multiplexer reports "
                                        "connected, as JSON."));
    add_url(parser);
    parser.add_positional(QStringLiteral("MODULE"), QStringLiteral("module number, from 1"));
    parser.add_positional(QStringLiteral("CHANNEL"),
                          QStringLiteral("channel number of the module, 1 to 64"));
    const ParsedCommand command = parser.parse(arguments);
    // Both numbers are read before the multiplexer is opened, so a malformed command line leaves
    // the device untouched.
    const int module = integer_argument(parser, command.positionals[1], QStringLiteral("MODULE"));
    const int channel = integer_argument(parser, command.positionals[2], QStringLiteral("CHANNEL"));
    const auto multiplexer = open_multiplexer(command.positionals[0]);
    // MultiplexerOutput takes the channel first, the command line the module first: MODULE 2 and
    // CHANNEL 5 become MultiplexerOutput(5, 2).
    multiplexer->connect_channel(core::MultiplexerOutput(channel, module));
    // Asked of the multiplexer after the switch, not repeated from the arguments, so the output
    // shows what it reports.
    print_json(connected_json(*multiplexer));
    return 0;
}

}  // namespace tarvel::cli
