#include "appcore/results/results_connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>
#include <atomic>

#include "appcore/results/results_error.h"

namespace tarvel::appcore::results {
namespace {

// How long a writer waits for another program's transaction on the same SQLite file.
constexpr int SQLITE_BUSY_TIMEOUT_MS = 30000;
// A server that does not answer is given up after this and the result spooled.
constexpr int DEFAULT_CONNECT_TIMEOUT_S = 10;

// Qt keeps connections in a registry by name, and adding a name in use replaces the earlier
// connection. The atomic counter keeps names distinct across threads.
QString unique_connection_name() {
    static std::atomic<int> count{0};
    return QStringLiteral("tarvel-results-%1").arg(count++);
}

// A value in libpq's connection string: quoted, with quotes and backslashes escaped.
QString conninfo_value(QString value) {
    // Backslashes go first; the other way round, those added before quotes would be doubled. The
    // value a'b\c becomes 'a\'b\\c'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

QString error_reason(const QSqlError& error) {
    const QString text = error.text().trimmed();
    // Driver texts may span several lines; simplified() joins them into one for the message.
    return text.isEmpty() ? QStringLiteral("unknown error") : text.simplified();
}

void configure_sqlite(QSqlDatabase& database, const QString& path) {
    database.setDatabaseName(path);
    database.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SQLITE_BUSY_TIMEOUT_MS));
}

void configure_postgresql(QSqlDatabase& database, const ResultsUrl& url) {
    database.setHostName(url.host);
    database.setPort(url.port);
    database.setUserName(url.user);
    database.setDatabaseName(url.database);
    QStringList options;
    bool has_timeout = false;
    for (const auto& [key, value] : url.options) {
        options << key + QLatin1Char('=') + conninfo_value(value);
        // A connect_timeout given in the URL wins over the default.
        has_timeout = has_timeout || key == QLatin1String("connect_timeout");
    }
    if (!has_timeout) {
        options << QStringLiteral("connect_timeout=%1").arg(DEFAULT_CONNECT_TIMEOUT_S);
    }
    database.setConnectOptions(options.join(QLatin1Char(';')));
}

}  // namespace

ResultsConnection::ResultsConnection(const ResultsUrl& url)
    : url_(url), dialect_(dialect_of(url.kind)), name_(unique_connection_name()) {
    if (!QSqlDatabase::isDriverAvailable(dialect_.driver)) {
        fail(QStringLiteral("open"),
             QStringLiteral("Qt's %1 driver is not installed (Debian: %2)")
                 .arg(dialect_.driver, url.kind == ResultsUrl::Kind::SQLITE
                                           ? QStringLiteral("libqt5sql5-sqlite")
                                           : QStringLiteral("libqt5sql5-psql")));
    }
    database_ = QSqlDatabase::addDatabase(dialect_.driver, name_);
    if (url.kind == ResultsUrl::Kind::SQLITE) {
        // SQLite creates a missing file but not its directory. mkpath also succeeds when the
        // directory is already there.
        const QString directory = QFileInfo(url.path).absolutePath();
        if (!QDir().mkpath(directory)) {
            fail(QStringLiteral("open"),
                 QStringLiteral("cannot create the directory '%1'").arg(directory));
        }
        configure_sqlite(database_, url.path);
    } else {
        configure_postgresql(database_, url);
    }
    if (!database_.open()) {
        fail(QStringLiteral("open"), error_reason(database_.lastError()));
    }
    if (url.kind == ResultsUrl::Kind::SQLITE) {
        // Deleting a board test deletes its pins; and nothing is lost when the power goes.
        run(QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("open"));
        run(QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("open"));
    }
}

ResultsConnection::~ResultsConnection() {
    database_.close();
    // The member's handle must be let go before removeDatabase, or Qt warns that the connection is
    // still in use. Queries returned by run should be gone by then too.
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

// Values are bound to the placeholders in order. The returned query is already executed and stands
// before its first row.
QSqlQuery ResultsConnection::run(const QString& statement, const QVariantList& values,
                                 const QString& doing) {
    QSqlQuery query(database_);
    // Rows can be read with next() but not revisited, which spares caching them.
    query.setForwardOnly(true);
    // PostgreSQL prepares only queries, not transaction control or schema changes, which
    // take no values.
    if (values.isEmpty()) {
        if (!query.exec(statement)) {
            fail(doing, error_reason(query.lastError()));
        }
        return query;
    }
    if (!query.prepare(statement)) {
        fail(doing, error_reason(query.lastError()));
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        fail(doing, error_reason(query.lastError()));
    }
    return query;
}

void ResultsConnection::begin(const QString& doing) {
    // The statement comes from the dialect, as the two databases start a writing transaction
    // differently.
    run(dialect_.begin_writing, doing);
}

void ResultsConnection::commit(const QString& doing) {
    run(QStringLiteral("COMMIT"), doing);
}

// Being noexcept, it runs its query directly: a throw from run here would end the program. It can
// therefore be called while another error is being handled.
void ResultsConnection::rollback() noexcept {
    QSqlQuery query(database_);
    query.exec(QStringLiteral("ROLLBACK"));
}

void ResultsConnection::fail(const QString& doing, const QString& reason) const {
    // One arg() call fills the three places together, so a "%1" inside a reason or URL is not
    // replaced in turn.
    throw ResultsError(QStringLiteral("Results database %2: cannot %1: %3")
                           .arg(doing, url_.display(), reason)
                           .toStdString());
}

}  // namespace tarvel::appcore::results
