#pragma once

// Where screenshots and test plans are stored: on a removable medium when one is connected,
// else in the fallback directory, or wherever the save-as dialog last went. Owns the external
// media watchdog, which the application moves into the light-workers thread; the manager
// itself lives in the GUI thread and passes the watchdog's reports on.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/filemanager/external_media_state.h"
#include "app/filemanager/external_media_watchdog.h"
#include "app/filemanager/mount_table.h"

namespace tarvel::app {

class FileManager : public QObject {
    Q_OBJECT

  public:
    FileManager(QString board_dir, QString screenshot_dir,
                std::optional<QString> external_media_path, std::optional<QString> fallback_path,
                bool show_save_as_dialog, double external_media_check_frequency = 5.0,
                MountEnvironment environment = MountEnvironment::current(),
                QObject* parent = nullptr);
    // The watchdog's thread must have stopped (or the watchdog never moved) by now.
    ~FileManager() override;

    // From the stored media name; no new search.
    ExternalMediaState external_media_state() const;
    // The watchdog, for the application to move into the light-workers thread.
    QList<QObject*> lightweight_workers() const;
    ExternalMediaWatchdog* watchdog() const { return watchdog_.get(); }

    // Where the next screenshot goes (without the save-as dialog: screen_N.png on the medium or
    // under the fallback path, directory created; with it: a time-stamped proposal). Absent
    // when there is nowhere to save. Raises core::DefaultPathError as the default names do.
    std::optional<QString> get_next_screenshot_file_name();
    // Where the next board test report goes, as a screenshot would (report_N.html).
    std::optional<QString> get_next_report_file_name();
    // Records the directory of a saved screenshot and flushes the file systems.
    void commit_screenshot(const std::optional<QString>& path = std::nullopt);
    // Where test plans are; absent when there is none. Creates nothing.
    std::optional<QString> get_reference_path();

    // The test-plan path the main window last used.
    const std::optional<QString>& last_reference_path() const { return last_reference_path_; }
    void set_last_reference_path(const std::optional<QString>& path) {
        last_reference_path_ = path;
    }

    // Flushes every file system to its device; a missing or failing flush is ignored.
    static void synchronize();

  Q_SIGNALS:
    void external_media_state_changed(tarvel::app::ExternalMediaState state,
                                      const QStringList& boards);

  private:
    // stem_N.suffix on the medium, or with the save-as dialog stamped_stem_<time>.suffix.
    std::optional<QString> next_file_name(const char* stem, const char* stamped_stem,
                                          const char* suffix);
    std::optional<QString> fallback_dir() const;
    // The medium found by a search made now, else the fallback directory.
    std::optional<QString> storage_root();

    QString board_dir_;
    QString screenshot_dir_;
    std::optional<QString> fallback_path_;
    bool show_save_as_dialog_;
    std::optional<QString> last_screenshot_dir_;
    std::optional<QString> last_reference_path_;
    std::unique_ptr<ExternalMediaWatchdog> watchdog_;
};

}  // namespace tarvel::app
