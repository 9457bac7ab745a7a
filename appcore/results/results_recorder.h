#pragma once

// Recording off the GUI thread, for the windows: the window hands over the board it tested
// and gets on at once; a thread of the recorder's own compares the pins, explains them and
// writes the board test (spooling it when the server does not take it), then reports back by
// queued signals. Board tests are written in the order they were handed over.

#include <QMetaType>
#include <QObject>
#include <QThread>
#include <memory>

#include "appcore/results/board_test.h"
#include "appcore/results/results_destination.h"

namespace tarvel::appcore::results {

// A board's test as the window ends it: its plan, and the test curves walked in the plan's
// shape (a pin not measured has no test measurement).
struct BoardTestRequest {
    std::shared_ptr<const core::Board> plan;  // shared, not copied: the window keeps it
    core::Board tested;
    QString plan_path;
    QString board;
    QDateTime started;
    QDateTime ended;
    double threshold = 0;
};

class ResultsRecorder : public QObject {
    Q_OBJECT

  public:
    ResultsRecorder(ResultsUrl url, QString spool_directory, QString instrument,
                    QObject* parent = nullptr);
    // Writes what was handed over before, then stops the thread.
    ~ResultsRecorder() override;

    // Returns at once; the request is moved, not copied.
    void record(BoardTestRequest request);
    // Sends the spooled board tests.
    void sync();

    // Signals name their types in full, as queued connections look them up by name.
  Q_SIGNALS:
    void board_test_recorded(std::shared_ptr<const tarvel::appcore::results::BoardTest> test,
                             tarvel::appcore::results::RecordOutcome outcome);
    // Nothing was kept: the reason says why. The test is absent when the pins could not
    // even be compared.
    void board_test_failed(std::shared_ptr<const tarvel::appcore::results::BoardTest> test,
                           QString reason);
    void waiting_changed(int waiting);
    // The spooled board tests could not be read or sent; they stay in the spool.
    void sync_failed(QString reason);

  private:
    void record_in_thread(const BoardTestRequest& request);
    ResultsDestination& destination();

    ResultsUrl url_;
    QString spool_directory_;
    QString instrument_;
    QThread thread_;
    QObject worker_;  // lives in the thread; what runs there runs in its context
    // Used in the thread only, where its database connection was made.
    std::unique_ptr<ResultsDestination> destination_;
};

}  // namespace tarvel::appcore::results

Q_DECLARE_METATYPE(std::shared_ptr<const tarvel::appcore::results::BoardTest>)
Q_DECLARE_METATYPE(tarvel::appcore::results::RecordOutcome)
