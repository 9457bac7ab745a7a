#pragma once

// Test helpers for the device-library stand-ins: a device table in a temporary directory that
// the stand-in reads (through its environment variable) and that a test rewrites to plug,
// unplug or change devices; and a recorder of the messages of one logging category.

#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tarvel::test {

class DeviceTableFile {
  public:
    // environment_variable: TARVEL_RAVO10_DEVICES or TARVEL_RAVO02_DEVICES. Starts empty.
    explicit DeviceTableFile(const char* environment_variable);
    ~DeviceTableFile();

    // Replaces the table's devices (URI to device object).
    void set_devices(const nlohmann::json& devices);
    // Changes fields of one listed device, such as {"unplugged": true}.
    void update_device(const std::string& uri, const nlohmann::json& fields);
    // Writes the whole table.
    void write(const nlohmann::json& table);
    QString dir() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    const char* environment_variable_;
    nlohmann::json table_;
};

// A device object of the table: a resistor of 1 kOhm without noise unless changed.
nlohmann::json table_device(const std::string& controller_name,
                            std::vector<int> firmware_version = {1, 0, 12});

// Records the messages of one logging category, at every level, while it lives.
class LogRecorder {
  public:
    explicit LogRecorder(const char* category);
    ~LogRecorder();
    struct Record {
        QtMsgType type;
        QString message;
    };
    const std::vector<Record>& records() const { return records_; }
    int count(const QString& text) const;

  private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    std::string category_;
    std::vector<Record> records_;
    QtMessageHandler previous_;
};

}  // namespace tarvel::test
