#pragma once

// The recorded board tests of one database, SQLite or PostgreSQL: recording a board test (one
// transaction, once however often it is sent), listing, reading one back with its curves,
// the figures of a line, and removing (for the spool). The store belongs to the thread that
// opened it. Every failure is a ResultsError; a failed recording leaves nothing behind.

#include <memory>

#include "appcore/results/board_test.h"
#include "appcore/results/results_connection.h"
#include "appcore/results/results_queries.h"

namespace tarvel::appcore::results {

class ResultsStore {
  public:
    // Opens the database and brings its tables to the current version.
    explicit ResultsStore(const ResultsUrl& url);

    const ResultsUrl& url() const { return connection_.url(); }

    // The board test's id in this database. A board test whose uid is already here is not
    // written again: its id is given.
    qint64 record(const BoardTest& test);

    std::vector<BoardTestSummary> list(const ResultsFilter& filter,
                                       std::optional<int> limit = std::nullopt);
    // ResultsError when there is no such board test.
    BoardTest load(qint64 id);
    // The ids in the order they were recorded.
    std::vector<qint64> ids_in_order();
    ResultsStats stats(const ResultsFilter& filter, int most_failing_pins);
    void remove(qint64 id);

  private:
    qint64 insert_board_test(const BoardTest& test);
    void insert_plan(const BoardTest& test);
    void insert_pins(qint64 id, const BoardTest& test);

    ResultsConnection connection_;
};

}  // namespace tarvel::appcore::results
