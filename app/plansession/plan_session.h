#pragma once

// The test plan the windows work on: the plan in memory and its file, the plan name chosen on
// a drive, the current pin, whether the plan was found, and every read and write of plan
// files. Reads are quick and run at once; writes run on a worker thread. While a write runs
// the session is busy: operations handed to when_idle wait their turn in order, so none sees
// a plan half written, and the window stays responsive without a nested event loop.
// Used by MainWindow, which renders what the session announces.

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "app/plansession/plan_places.h"
#include "core/elements/board.h"

namespace tarvel::app {

// A plan found: where it is written and its first element (absent when it could not be read).
struct PlanLocation {
    QString path;
    std::optional<core::Element> element;
};

// How find_plan went besides its result.
enum class FindOutcome {
    FOUND,          // read, or taken from memory
    MISSING,        // no plan file at the path
    UNREADABLE,     // a file that is no plan
    KEPT_PREVIOUS,  // the file to open was unreadable; the plan in memory stays
    NO_LOCATION,    // nowhere to look, or no plan chosen yet on the drive
};

class PlanSession : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* DEFAULT_BOARD_NAME = "board.uzf";

    explicit PlanSession(PlanPlaces places, QObject* parent = nullptr);
    // Waits for a running write: the plan on the drive is never left half replaced.
    ~PlanSession() override;

    const std::optional<core::Board>& board() const { return board_; }
    const std::optional<QString>& path() const { return path_; }
    // The element the operator works on (core::test_plan_element), absent without a plan.
    std::optional<core::Element> element() const;
    const QString& board_name() const { return board_name_; }
    int pin_index() const { return pin_index_; }
    bool file_not_found() const { return file_not_found_; }
    void set_file_not_found(bool missing) { file_not_found_ = missing; }
    bool busy() const { return pending_.has_value(); }
    // While the operator chooses a plan on a newly connected drive: no plan is read or
    // written until the choice is made.
    bool choosing() const { return choosing_; }
    bool save_as_dialog() const { return places_.save_as_dialog; }
    std::optional<QString> reference_path() const { return places_.reference_path(); }

    // Runs `operation` now when no write runs, else once the running write and everything
    // queued before it have ended.
    void when_idle(std::function<void()> operation);

    // The plan at `chosen`, else at the plan location; with `open_file` read from its file even
    // when a plan is in memory. The location is remembered only once a plan is read from it
    // or written to it, so a failed open or save leaves later saves going where they went.
    std::optional<PlanLocation> find_plan(const std::optional<QString>& chosen = std::nullopt,
                                          bool open_file = false);
    FindOutcome last_find() const { return last_find_; }

    // The plan in memory with `element` as its first element; with `keep_rest` false a plan
    // of that element alone.
    core::Board board_with(const core::Element& element, bool keep_rest) const;
    // Writes the found plan with `pin` appended (a new plan of that pin when none could be
    // read) and makes it the current pin.
    void append_pin(const PlanLocation& plan, core::Pin pin,
                    std::function<void(bool)> then = nullptr);
    // Writes the found plan with `pin` in place of the current pin (as the first pin of a
    // plan without pins, or of a new plan when none could be read); the current pin's learnt
    // samples stay with it.
    void replace_current_pin(const PlanLocation& plan, core::Pin pin,
                             std::function<void(bool)> then = nullptr);
    // Writes `board` at `path` on a worker thread and flushes the file systems. On success
    // it becomes the plan in memory with the path written, and the path is remembered; on
    // failure the plan, its file and the remembered path stay as they were and write_failed
    // is emitted. `then(success)` runs in this thread after either.
    void write(const QString& path, core::Board board, std::function<void(bool)> then = nullptr);

    // Clamps the pin index (plus `diff`) to a plan of `count` pins (0 with none).
    int move_pin(int diff, int count);
    void set_pin_index(int index);

    // A drive came: the operator is asked which plan to use (choice_made ends it).
    void begin_choice();
    // The chosen name, or none: the default name. The plan is read again at the next use.
    void choice_made(const std::optional<QString>& name);
    // The drive went: the plan in memory is forgotten; an unanswered choice ends with none.
    void drive_pulled();
    // Removes what saves killed midway left in the plan directory.
    void remove_unfinished_saves() const;

  Q_SIGNALS:
    // The file-name part of the plan's path; empty without a plan.
    void plan_name_changed(const QString& file_name);
    void busy_changed(bool busy);
    // The current pin changed; `index` is the pin the operator left.
    void pin_left(int index);
    // `exists`: the file is still there (the drive is read-only or full, not gone).
    void write_failed(const QString& path, const QString& reason, bool exists);

  private:
    struct WriteResult {
        std::string written;
        std::string error;
    };
    // The write on its way, until its result has been taken in.
    struct PendingWrite {
        QString path;
        // Read by the worker until the write ends, then taken over by the session: a large
        // plan is never copied in the GUI thread.
        std::shared_ptr<core::Board> board;
        std::function<void(bool)> then;
    };
    void set_plan(std::optional<core::Board> board, std::optional<QString> path);
    void change_pin_index(int index);
    void write_finished();
    void run_queue();
    std::optional<QString> plan_directory() const;

    PlanPlaces places_;
    std::optional<core::Board> board_;
    std::optional<QString> path_;
    QString board_name_ = QString::fromLatin1(DEFAULT_BOARD_NAME);
    int pin_index_ = 0;
    bool file_not_found_ = false;
    bool choosing_ = false;
    FindOutcome last_find_ = FindOutcome::NO_LOCATION;
    QFutureWatcher<WriteResult> watcher_;
    std::optional<PendingWrite> pending_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace tarvel::app
