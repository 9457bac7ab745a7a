#pragma once

// Where results go, as the user writes it: "sqlite:PATH" for a database file, or a PostgreSQL
// connection URI "postgresql://user@host:port/database?option=value". A password never stands
// in the URL (it would be seen on the command line and in logs): libpq finds it in the
// password file (PGPASSFILE, ~/.pgpass) or the connection service file.

#include <QString>
#include <utility>
#include <vector>

namespace tarvel::appcore::results {

struct ResultsUrl {
    enum class Kind { SQLITE, POSTGRESQL };
    Kind kind = Kind::SQLITE;
    QString path;  // SQLite: the database file
    // PostgreSQL: each part may be empty, leaving it to libpq's defaults (PGHOST, the
    // service file, ...).
    QString host;
    int port = -1;
    QString user;
    QString database;
    std::vector<std::pair<QString, QString>> options;  // such as sslmode=require, service=lab

    // The URL as it may be shown and logged; it holds no secret.
    QString display() const;
};

// ValueError for a URL of another scheme, one holding a password, an unknown option or a
// value that libpq's connection string could not carry.
ResultsUrl parse_results_url(const QString& text);

// "sqlite:" and results.sqlite in the user's data directory.
QString default_results_url();

}  // namespace tarvel::appcore::results
