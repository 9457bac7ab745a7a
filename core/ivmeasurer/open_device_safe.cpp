/*
 * Runs the compatibility check on a device handle it reaches only through the callbacks of
 * SafeOpenDevice. Each call builds one CheckRun, which opens the device, then compares library
 * version, controller name and firmware with the config file, filling a report as it goes. Failed
 * checks end in fail(), which either closes the device and throws, or, when forced, unwinds to
 * run() with RunStopped so that the report is returned with the device open. A forced report
 * therefore holds only the facts gathered up to the failed step.
 */
#include "core/ivmeasurer/open_device_safe.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "core/ivmeasurer/firmware_mask.h"
#include "core/ivmeasurer/ini_file.h"
#include "core/program_dir.h"

namespace tarvel::core {
namespace {

const char* const GLOBAL_SECTION = "Global";
const char* const NAME_KEY = "Name";

void write_log(LogSink log_sink, int level, const std::string& text) {
    // The wide text lives only until this function returns, so a sink that wants to keep it must
    // copy it. Without a sink nothing is logged.
    if (log_sink != nullptr) {
        const std::wstring wide = QString::fromStdString(text).toStdWString();
        log_sink(level, wide.c_str(), nullptr);
    }
}

// Thrown inside the run to stop it after a forced failure.
struct RunStopped {};

// Good for one run: the report starts empty and is only added to.
class CheckRun {
  public:
    CheckRun(const SafeOpenDevice& device, LogSink log_sink, bool force_open)
        : device_(device), log_sink_(log_sink), force_open_(force_open) {}

    SafeOpenReport run(const std::string& config_path) {
        // Outside the try block: a RuntimeError here goes through fail() as critical, which has
        // closed the device and throws even under force_open.
        open();
        try {
            check(config_path);
        } catch (const RunStopped&) {
        } catch (...) {
            // Errors that did not come from fail(), such as one thrown by lib_version(), leave the
            // device open, so it is closed here whatever force_open says. An error thrown by
            // fail() passes here too, so close() is then called a second time.
            close_quietly();
            throw;
        }
        return report_;
    }

  private:
    void open() {
        try {
            device_.open();
        } catch (const RuntimeError& error) {
            fail(OpenDeviceError(error.message()), true);
        }
    }

    void check(const std::string& config_path) {
        QFileInfo file(QString::fromStdString(config_path));
        // A relative path is taken from the program's own folder, not from the working directory.
        if (file.isRelative()) {
            file.setFile(QDir(runtime_path(QStringLiteral("core/ivmeasurer"))),
                         QString::fromStdString(config_path));
        }
        const QString path = file.absoluteFilePath();
        if (!file.isFile()) {
            fail(ConfigNotFound(path.toStdString()));
        }
        const IniFile config = IniFile::read(path);

        const std::string version = device_.lib_version();
        report_.library_version = version;
        // The version text is itself the section name, and the section's values are the firmware
        // masks read below.
        if (!config.has_section(version)) {
            fail(BadConfig("Library version " + version + " not found in config"));
        }

        try {
            auto [name, firmware] = device_.identity();
            report_.controller_name = name;
            report_.firmware_version = firmware;
        } catch (const ValueError& e) {
            fail(identity_error(e));
        } catch (const RuntimeError& e) {
            fail(identity_error(e));
        }

        const auto expected = config.value(GLOBAL_SECTION, NAME_KEY);
        if (!expected) {
            fail(BadConfig(std::string("Section ") + GLOBAL_SECTION + " parameter " + NAME_KEY +
                           " not found"));
        }
        // The names must be equal apart from case; the mask matching applies to the firmware only.
        if (QString::fromStdString(*report_.controller_name)
                .compare(QString::fromStdString(*expected), Qt::CaseInsensitive) != 0) {
            fail(BadControllerName(facts()));
        }

        bool matched = false;
        // No early exit on a match, so that the report lists each mask of the version. A section
        // without entries leaves matched false and fails.
        for (const auto& [key, mask] : config.items(version)) {
            report_.firmware_masks.push_back(mask);
            matched = firmware_matches_mask(*report_.firmware_version, mask) || matched;
        }
        if (!matched) {
            fail(BadFirmwareVersion(facts()));
        }
    }

    static GINFError identity_error(const Error& e) {
        return GINFError(e.message() +
                         " occurred while reading identity information (GINF not implemented?)");
    }

    // Dereferences the optionals, so it may be called only once version and identity are in the
    // report.
    DeviceFacts facts() const {
        return {*report_.controller_name, *report_.library_version, *report_.firmware_version,
                report_.firmware_masks};
    }

    // Reports a failed check: logs it, then raises it with the handle closed, or, when forced
    // and not critical, stops the run with the handle open.
    template <typename Failure>
    [[noreturn]] void fail(const Failure& error, bool critical = false) {
        // The status is cleared before the choice below, so a forced run also returns it as false.
        report_.status = false;
        write_log(log_sink_, 2,
                  "Try to open device on port " + device_.uri + ": " + error.description());
        if (force_open_ && !critical) {
            write_log(log_sink_, 1,
                      "Error occurred, but device will be opened because force_open flag is set "
                      "to True");
            throw RunStopped();
        }
        device_.close();
        throw error;
    }

    void close_quietly() {
        try {
            device_.close();
        } catch (const Error&) {
            // The error that ended the run is the one to report.
        }
    }

    const SafeOpenDevice& device_;
    LogSink log_sink_;
    bool force_open_;
    SafeOpenReport report_;
};

}  // namespace

SafeOpenReport run_safe_open_check(const SafeOpenDevice& device, const std::string& config_path,
                                   LogSink log_sink, bool force_open) {
    return CheckRun(device, log_sink, force_open).run(config_path);
}

std::string controller_name_of(const unsigned char* bytes, std::size_t size) {
    // Only zeros at the end are cut: the bytes A, 0, B, 0 keep three characters, and a field of
    // zeros gives an empty name.
    while (size > 0 && bytes[size - 1] == 0) {
        --size;
    }
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), static_cast<int>(size))
        .toStdString();
}

}  // namespace tarvel::core
