/*
 * Keeps a JSON device table on disk in step with a copy in memory, and collects the Qt log
 * messages of one category. Changes to the table end in `write`, which stores the copy and then
 * replaces the file whose path the constructor put into the environment. The recorder takes Qt's
 * message handler slot while it lives.
 */
#include "tests/support/device_table_file.h"

#include <QSaveFile>
#include <cstring>
#include <stdexcept>

namespace tarvel::test {
namespace {
// The Qt handler is a plain function without an object, so `handle` finds its recorder here. There
// is room for one recorder at a time.
LogRecorder* active_recorder = nullptr;
}

DeviceTableFile::DeviceTableFile(const char* environment_variable)
    : environment_variable_(environment_variable), table_({{"devices", nlohmann::json::object()}}) {
    qputenv(environment_variable_, (dir_.path() + QStringLiteral("/devices.json")).toUtf8());
    write(table_);
}

DeviceTableFile::~DeviceTableFile() {
    qunsetenv(environment_variable_);
}

void DeviceTableFile::set_devices(const nlohmann::json& devices) {
    table_["devices"] = devices;
    write(table_);
}

void DeviceTableFile::update_device(const std::string& uri, const nlohmann::json& fields) {
    // Merges: the fields given overwrite, the others stay. An unlisted URI is added with just
    // these fields.
    table_["devices"][uri].update(fields);
    write(table_);
}

void DeviceTableFile::write(const nlohmann::json& table) {
    table_ = table;
    // A new file replaces the old one, so the stand-in sees a change even within one tick.
    QSaveFile file(dir_.path() + QStringLiteral("/devices.json"));
    const std::string text = table.dump(2);
    // A short write counts as failure; without a commit the previous file stays in place.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        throw std::runtime_error("Can not write the device table");
    }
}

nlohmann::json table_device(const std::string& controller_name, std::vector<int> firmware_version) {
    return {
        {"manufacturer", "Tarvel"},
        {"product_name", controller_name + " meter"},
        {"controller_name", controller_name},
        {"hardware_version", {1, 2, 3}},
        {"firmware_version", firmware_version},
        {"serial_number", 4242},
        {"rank", 1},
        {"component", {{"type", "resistor"}, {"value", 1000.0}, {"noise", 0.0}}},
    };
}

LogRecorder::LogRecorder(const char* category) : category_(category) {
    active_recorder = this;
    previous_ = qInstallMessageHandler(handle);
}

LogRecorder::~LogRecorder() {
    // Hands the slot back before clearing the pointer, as `handle` drops messages while the
    // pointer is null.
    qInstallMessageHandler(previous_);
    active_recorder = nullptr;
}

int LogRecorder::count(const QString& text) const {
    int n = 0;
    for (const Record& record : records_) {
        // Counts messages, not occurrences: a text found twice in one message adds 1.
        n += record.message.contains(text) ? 1 : 0;
    }
    return n;
}

void LogRecorder::handle(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (active_recorder != nullptr && context.category != nullptr &&
        active_recorder->category_ == context.category) {
        active_recorder->records_.push_back({type, message});
    } else if (active_recorder != nullptr && active_recorder->previous_ != nullptr) {
        active_recorder->previous_(type, context, message);
    }
}

}  // namespace tarvel::test
