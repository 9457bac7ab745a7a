#pragma once

// Watches the media directory for a removable volume (a USB flash drive) to come and go.
// Lives in the light-workers thread and polls on its own timer; a new medium gets a
// screenshot and a test-plan directory, and its test plans are reported with it. The media
// name is also refreshed on demand from the GUI thread, so it is guarded.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <mutex>
#include <optional>

#include "app/filemanager/external_media_state.h"
#include "app/filemanager/mount_table.h"

namespace tarvel::app {

class ExternalMediaWatchdog : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* BOARD_EXT = ".uzf";

    // `media_dir` may begin with "~"; absent when external media are not used. Raises
    // ValueError unless the check frequency (Hz) is positive.
    ExternalMediaWatchdog(double check_frequency, std::optional<QString> media_dir,
                          QString board_dir_name, QString screenshot_dir_name,
                          MountEnvironment environment = MountEnvironment::current(),
                          QObject* parent = nullptr);

    // The media directory joined with the media name; absent while there is no medium.
    std::optional<QString> external_media_full_path() const;
    // Searches the media directory now and stores the name found (empty if none).
    void check_external_media();
    // The entry of the media directory that is the current medium; empty while none is.
    QString media_name() const;
    int poll_interval() const { return timer_.interval(); }
    bool is_polling() const { return timer_.isActive(); }

    // The regular files of `dir` with the extension ".uzf" in any letter case, names only,
    // sorted by code point.
    static QStringList list_boards(const QString& dir);

  public Q_SLOTS:
    void start();
    void stop();
    // One poll: search, and report a change of connectedness.
    void poll();

  Q_SIGNALS:
    void external_media_state_changed(tarvel::app::ExternalMediaState state,
                                      const QStringList& boards);

  private:
    QString search_media() const;
    // The test plans of a newly connected medium, after creating its directories.
    QStringList prepare_media(const QString& full_path) const;
    std::optional<QString> media_dir() const;

    std::optional<QString> media_dir_;
    QString board_dir_name_;
    QString screenshot_dir_name_;
    MountEnvironment environment_;
    QTimer timer_;

    mutable std::mutex mutex_;
    QString media_name_;
    // The last search error logged; cleared by a search that succeeds, so a lasting fault is
    // logged once, not at every poll.
    QString logged_error_;
    // What the poll last reported; polls compare against it rather than against the media
    // name, so that a medium first seen by an on-demand search is still reported.
    bool reported_connected_ = false;
};

}  // namespace tarvel::app
