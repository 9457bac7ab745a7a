/*
 * Runs a ResultsDestination in a thread of its own. record() and sync() queue functions on
 * worker_, which lives in that thread, so they run there one after another in the order queued.
 * The URL, spool directory and instrument are set before the thread starts and not changed
 * afterwards, so it reads them without a lock. Errors met there leave as signals.
 */
#include "appcore/results/results_recorder.h"

#include <QFileInfo>

#include "appcore/report/board_comparison.h"
#include "appcore/results/plan_hash.h"
#include "core/errors.h"

namespace tarvel::appcore::results {

ResultsRecorder::ResultsRecorder(ResultsUrl url, QString spool_directory, QString instrument,
                                 QObject* parent)
    : QObject(parent),
      url_(std::move(url)),
      spool_directory_(std::move(spool_directory)),
      instrument_(std::move(instrument)) {
    // A queued signal copies its arguments through the meta-type system, which has to know both
    // types before the first one is emitted.
    qRegisterMetaType<std::shared_ptr<const BoardTest>>();
    qRegisterMetaType<RecordOutcome>();
    thread_.setObjectName(QStringLiteral("results"));
    worker_.moveToThread(&thread_);
    thread_.start();
}

ResultsRecorder::~ResultsRecorder() {
    // Queued after every record handed over, so those are written first; the connection goes
    // in the thread that made it.
    QMetaObject::invokeMethod(&worker_, [this] {
        destination_.reset();
        thread_.quit();
    });
    // Blocks until the queue is worked off, as the queued functions use members of this object.
    thread_.wait();
}

void ResultsRecorder::record(BoardTestRequest request) {
    // Copies of the queued function share one request, boards included.
    auto shared = std::make_shared<BoardTestRequest>(std::move(request));
    QMetaObject::invokeMethod(&worker_, [this, shared] { record_in_thread(*shared); });
}

void ResultsRecorder::sync() {
    QMetaObject::invokeMethod(&worker_, [this] {
        try {
            Q_EMIT waiting_changed(destination().sync().waiting);
        } catch (const std::exception& error) {
            Q_EMIT sync_failed(QString::fromStdString(error_text(error)));
        }
    });
}

ResultsDestination& ResultsRecorder::destination() {
    if (!destination_) {
        destination_ = std::make_unique<ResultsDestination>(url_, spool_directory_);
    }
    return *destination_;
}

void ResultsRecorder::record_in_thread(const BoardTestRequest& request) {
    // Stays null until the comparison has succeeded, which tells the receiver of board_test_failed
    // how far it got.
    std::shared_ptr<const BoardTest> test;
    try {
        const report::BoardComparison comparison =
            report::compare_boards(*request.plan, request.tested, request.threshold);
        test = std::make_shared<const BoardTest>(make_board_test(
            comparison,
            {QFileInfo(request.plan_path).fileName(), plan_hash(*request.plan), request.plan->image,
             request.board, instrument_, request.started, request.ended}));
        const RecordOutcome outcome = destination().record(*test);
        Q_EMIT board_test_recorded(test, outcome);
        Q_EMIT waiting_changed(outcome.waiting);
    } catch (const std::exception& error) {
        Q_EMIT board_test_failed(test, QString::fromStdString(error_text(error)));
    }
}

}  // namespace tarvel::appcore::results
