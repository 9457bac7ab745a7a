#pragma once

// One open connection to a results database, used by the thread that made it (as Qt SQL
// requires). Every statement runs with bound values, and every failure is a ResultsError that
// names the database and what was being done.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include "appcore/results/results_url.h"
#include "appcore/results/sql_dialect.h"

namespace tarvel::appcore::results {

class ResultsConnection {
  public:
    // Opens (a SQLite file and its directory are created when missing). ResultsError when the
    // database cannot be reached.
    explicit ResultsConnection(const ResultsUrl& url);
    ~ResultsConnection();
    ResultsConnection(const ResultsConnection&) = delete;
    ResultsConnection& operator=(const ResultsConnection&) = delete;

    const SqlDialect& dialect() const { return dialect_; }
    const ResultsUrl& url() const { return url_; }

    // Runs a statement with its values bound in order; `doing` says what it was for in an
    // error: "Results database <url>: cannot <doing>: <reason>".
    QSqlQuery run(const QString& statement, const QVariantList& values, const QString& doing);
    QSqlQuery run(const QString& statement, const QString& doing) {
        return run(statement, {}, doing);
    }

    // A transaction: begin() is the dialect's write transaction; rollback() never throws.
    void begin(const QString& doing);
    void commit(const QString& doing);
    void rollback() noexcept;

    [[noreturn]] void fail(const QString& doing, const QString& reason) const;

  private:
    ResultsUrl url_;
    const SqlDialect& dialect_;
    QString name_;  // of the Qt connection
    QSqlDatabase database_;
};

}  // namespace tarvel::appcore::results
