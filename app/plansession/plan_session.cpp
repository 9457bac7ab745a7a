/*
 * Keeps one plan in memory, finds and loads its file, and saves changed copies from a worker
 * thread. An edit usually starts with find_plan, whose result goes to append_pin or
 * replace_current_pin; these build a new board and hand it to write, and write_finished later
 * makes that board the plan in memory. pending_ marks the session busy from write until its result
 * is taken in, and queue_ holds operations that arrive meanwhile. Callers should start their work
 * through when_idle, because write itself does not check for a write already running.
 */
#include "app/plansession/plan_session.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include "core/errors.h"
#include "core/filemanager/board_files.h"
#include "core/log.h"

namespace tarvel::app {

PlanSession::PlanSession(PlanPlaces places, QObject* parent)
    : QObject(parent), places_(std::move(places)) {
    connect(&watcher_, &QFutureWatcherBase::finished, this, &PlanSession::write_finished);
}

// The wait does not deliver the watcher's finished signal, so the plan in memory is not updated
// and the write's callback is not run for a write that ends here.
PlanSession::~PlanSession() {
    watcher_.waitForFinished();
}

std::optional<core::Element> PlanSession::element() const {
    if (!board_) {
        return std::nullopt;
    }
    return core::test_plan_element(*board_);
}

// Both fields are set before the signal, so a slot that reads the session sees the board and path
// together.
void PlanSession::set_plan(std::optional<core::Board> board, std::optional<QString> path) {
    board_ = std::move(board);
    path_ = std::move(path);
    Q_EMIT plan_name_changed(path_ ? QFileInfo(*path_).fileName() : QString());
}

void PlanSession::when_idle(std::function<void()> operation) {
    // A non-empty queue counts as busy too: an operation handed over while run_queue is working
    // must not overtake those already waiting.
    if (busy() || !queue_.empty()) {
        queue_.push_back(std::move(operation));
        return;
    }
    operation();
}

void PlanSession::run_queue() {
    // Busy is tested again before each operation, since the previous one may have started a write;
    // the rest then wait for the next write_finished.
    while (!queue_.empty() && !busy()) {
        // Taken off the queue before it runs, because the operation may itself call when_idle and
        // change the queue.
        const std::function<void()> operation = std::move(queue_.front());
        queue_.pop_front();
        operation();
    }
}

std::optional<PlanLocation> PlanSession::find_plan(const std::optional<QString>& chosen,
                                                   bool open_file) {
    // An explicit choice wins; without one, an unanswered choice on a drive gives no location at
    // all, not even the default directory.
    std::optional<QString> location =
        chosen ? chosen : (choosing_ ? std::nullopt : places_.reference_path());
    const bool default_dir = places_.save_as_dialog && !location && !choosing_;
    if (default_dir) {
        location = places_.default_dir;
    }
    // Set to failure first, so that the early returns below need not report it themselves.
    file_not_found_ = true;
    last_find_ = FindOutcome::NO_LOCATION;
    if (!location) {
        return std::nullopt;
    }
    QString path = *location;
    // Here the location is a directory and the board name completes it: "/data/plans" with
    // "board.uzf" gives "/data/plans/board.uzf". Otherwise it is already the plan file.
    if (!places_.save_as_dialog || default_dir) {
        if (!QDir().mkpath(*location)) {
            TARVEL_LOG_ERROR(QStringLiteral("Failed to make directory %1: %2")
                                 .arg(*location, QStringLiteral("cannot create it")));
            return std::nullopt;
        }
        path = QDir(*location).filePath(board_name_);
    }
    if (default_dir) {
        // The default plan file is remembered, so that the next call finds the same file and
        // does not take the directory for the plan.
        places_.remember_path(path);
    }
    // The path comes from the current location but the element from memory, without touching the
    // file.
    if (board_ && !open_file) {
        file_not_found_ = false;
        last_find_ = FindOutcome::FOUND;
        return PlanLocation{path, element()};
    }
    try {
        core::Board board = core::load_board_from_duza(path.toStdString());
        set_plan(std::move(board), path);
        if (places_.save_as_dialog) {
            places_.remember_path(path);
        }
        file_not_found_ = false;
        last_find_ = FindOutcome::FOUND;
        return PlanLocation{path, element()};
    } catch (const FileNotFoundError&) {
        TARVEL_LOG_INFO(QStringLiteral("There is no file %1").arg(path));
        last_find_ = FindOutcome::MISSING;
    } catch (const std::exception& error) {
        TARVEL_LOG_ERROR(QStringLiteral("Parsing of file %1 failed").arg(path));
        TARVEL_LOG_ERROR(QString::fromStdString(error.what()));
        last_find_ = FindOutcome::UNREADABLE;
    }
    // Loading replaces the board only after it succeeds, so the earlier plan is still intact here.
    // This covers a missing file as well as an unreadable one, and replaces either outcome.
    if (open_file && board_ && path_) {
        // The plan in memory stays with its own file, so that the unreadable one chosen in
        // the dialog is never written over by it.
        file_not_found_ = false;
        last_find_ = FindOutcome::KEPT_PREVIOUS;
        return PlanLocation{*path_, element()};
    }
    // file_not_found_ is still true, and the absent element makes a later append or replace start
    // a new plan at this path.
    return PlanLocation{path, std::nullopt};
}

core::Board PlanSession::board_with(const core::Element& element, bool keep_rest) const {
    core::Board board;
    if (keep_rest && board_) {
        board = *board_;
    }
    if (board.elements.empty()) {
        board.elements.push_back(element);
    } else {
        board.elements.front() = element;
    }
    return board;
}

void PlanSession::append_pin(const PlanLocation& plan, core::Pin pin,
                             std::function<void(bool)> then) {
    core::Element element = plan.element.value_or(core::Element({}));
    element.pins.push_back(std::move(pin));
    // The new pin is the last one: three pins become four and the index becomes 3. It is assigned
    // directly, so pin_left is not emitted.
    pin_index_ = static_cast<int>(element.pins.size()) - 1;
    write(plan.path, board_with(element, plan.element.has_value()), std::move(then));
}

void PlanSession::replace_current_pin(const PlanLocation& plan, core::Pin pin,
                                      std::function<void(bool)> then) {
    core::Element element = plan.element.value_or(core::Element({}));
    if (element.pins.empty()) {
        element.pins.push_back(std::move(pin));
        pin_index_ = 0;
    } else {
        // A move by 0 only clamps the index to this plan: index 5 with three pins becomes 2, and
        // pin_left(5) is emitted.
        core::Pin& current =
            element
                .pins[static_cast<std::size_t>(move_pin(0, static_cast<int>(element.pins.size())))];
        // The good boards learnt on the pin stay: a new reference does not unmake them.
        pin.learnt_samples = std::move(current.learnt_samples);
        current = std::move(pin);
    }
    write(plan.path, board_with(element, plan.element.has_value()), std::move(then));
}

void PlanSession::write(const QString& path, core::Board board, std::function<void(bool)> then) {
    const std::string target = path.toStdString();
    // The session's board is changed only when the write is done.
    const auto written = std::make_shared<core::Board>(std::move(board));
    watcher_.setFuture(QtConcurrent::run([target, written]() {
        WriteResult result;
        try {
            result.written = core::save_board_to_duza(target, *written);
            ::sync();
        } catch (const std::exception& error) {
            // The failure travels to the session's thread as text; an empty error is what
            // write_finished takes for success.
            result.error = error.what();
        }
        return result;
    }));
    // Setting this after the future is started is in time even for a very quick write, because the
    // watcher reports the end through this thread's event loop.
    pending_ = PendingWrite{path, written, std::move(then)};
    Q_EMIT busy_changed(true);
}

void PlanSession::write_finished() {
    const WriteResult result = watcher_.result();
    PendingWrite done = std::move(*pending_);
    // Cleared before the callback runs, so that the callback finds the session idle and may start
    // another write.
    pending_.reset();
    const bool success = result.error.empty();
    if (success) {
        const QString written = QString::fromStdString(result.written);
        set_plan(std::move(*done.board), written);
        file_not_found_ = false;
        if (places_.save_as_dialog) {
            places_.remember_path(written);
        }
    } else {
        TARVEL_LOG_ERROR(QStringLiteral("Failed to save test plan %1: %2")
                             .arg(done.path, QString::fromStdString(result.error)));
        Q_EMIT write_failed(done.path, QString::fromStdString(result.error),
                            QFileInfo::exists(done.path));
    }
    if (done.then) {
        done.then(success);
    }
    // The callback may have begun a new write; the session then stays busy without announcing a
    // false idle moment, and the queue waits for that write.
    if (!busy()) {
        Q_EMIT busy_changed(false);
    }
    run_queue();
}

int PlanSession::move_pin(int diff, int count) {
    // With five pins, index 4 and diff 1 stay at 4, and index 0 with diff -1 stays at 0.
    change_pin_index(count > 0 ? std::clamp(pin_index_ + diff, 0, count - 1) : 0);
    return pin_index_;
}

void PlanSession::set_pin_index(int index) {
    change_pin_index(index);
}

void PlanSession::change_pin_index(int index) {
    if (index == pin_index_) {
        return;
    }
    const int left = pin_index_;
    // Changed before the signal, so slots read the new index from the session and get the old one
    // as the argument.
    pin_index_ = index;
    Q_EMIT pin_left(left);
}

void PlanSession::begin_choice() {
    choosing_ = true;
    set_plan(std::nullopt, std::nullopt);
}

void PlanSession::choice_made(const std::optional<QString>& name) {
    choosing_ = false;
    board_name_ = name.value_or(QString::fromLatin1(DEFAULT_BOARD_NAME));
    pin_index_ = 0;
    set_plan(std::nullopt, std::nullopt);
}

void PlanSession::drive_pulled() {
    // Ending the choice also returns the board name to the default and the pin index to 0; without
    // an open choice both are kept.
    if (choosing_) {
        choice_made(std::nullopt);
        return;
    }
    set_plan(std::nullopt, std::nullopt);
}

std::optional<QString> PlanSession::plan_directory() const {
    const std::optional<QString> location = places_.reference_path();
    if (!location) {
        return places_.save_as_dialog ? std::optional<QString>(places_.default_dir) : std::nullopt;
    }
    // With dialogs the location is a plan file, so its parent is taken: "/data/plans/board.uzf"
    // gives "/data/plans".
    return places_.save_as_dialog ? QFileInfo(*location).path() : *location;
}

void PlanSession::remove_unfinished_saves() const {
    if (const std::optional<QString> dir = plan_directory()) {
        core::remove_unfinished_saves(dir->toStdString());
    }
}

}  // namespace tarvel::app
