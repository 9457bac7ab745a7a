#pragma once

// Where a program sends its board tests. A SQLite file is written directly. A server that
// cannot take a board test (away, refusing the login, failing the write) does not lose it: it
// is kept in a local SQLite spool and sent, oldest first and exactly once, before the next
// board test or by sync(). One destination belongs to the thread that uses it.

#include <QString>
#include <memory>
#include <optional>

#include "appcore/results/results_store.h"

namespace tarvel::appcore::results {

struct RecordOutcome {
    std::optional<qint64> id;  // on the destination; absent when spooled
    int waiting = 0;           // board tests in the spool after this one
    QString problem;           // why the server did not take it, when it did not
};

struct SyncOutcome {
    int sent = 0;
    int waiting = 0;
    QString problem;  // why the rest was not sent
};

class ResultsDestination {
  public:
    // `spool_directory` holds one spool per server, named after the server's URL.
    ResultsDestination(ResultsUrl url, QString spool_directory);
    ~ResultsDestination();

    const ResultsUrl& url() const { return url_; }

    // ResultsError when a SQLite destination cannot take it, or when the spool cannot either:
    // then nothing is kept and the caller must say so.
    RecordOutcome record(const BoardTest& test);
    SyncOutcome sync();
    // Board tests in the spool; 0 for a SQLite destination.
    int waiting();

    // The destination's own store, opened when needed. ResultsError when it cannot be reached.
    ResultsStore& store();

  private:
    bool is_server() const { return url_.kind == ResultsUrl::Kind::POSTGRESQL; }
    // Absent when nothing was ever spooled here.
    ResultsStore* spool(bool create);
    void send_spooled(ResultsStore& spool, SyncOutcome& outcome);

    ResultsUrl url_;
    QString spool_path_;
    std::unique_ptr<ResultsStore> store_;
    std::unique_ptr<ResultsStore> spool_;
};

// The spool directory below the user's data directory.
QString default_spool_directory();

}  // namespace tarvel::appcore::results
