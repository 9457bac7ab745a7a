#pragma once

// What SQLite and PostgreSQL say differently; every other statement is written once for both.

#include <QString>
#include <cstddef>

#include "appcore/results/results_url.h"

namespace tarvel::appcore::results {

struct SqlDialect {
    QString driver;         // the Qt SQL driver
    QString id_column;      // an identity primary key
    QString big_integer;    // a column that refers to it
    QString real;           // an IEEE double
    QString blob;           // bytes
    QString begin_writing;  // starts a transaction that will write
    // Held until the transaction ends, so that two programs migrating one empty database at
    // once do it one after the other. Empty where beginning to write already locks.
    QString migration_lock;
    QString has_table;  // one bound name: 1 when such a table exists, else 0
    // Rows one INSERT writes: a server is spared round trips; SQLite, whose Qt driver looks up
    // every bound value by its position in a list, is faster with short statements.
    std::size_t rows_per_insert;
};

const SqlDialect& dialect_of(ResultsUrl::Kind kind);

// A statement with "{id}", "{bigint}", "{real}" and "{blob}" put in the dialect's words.
QString in_dialect(const SqlDialect& dialect, QString statement);

}  // namespace tarvel::appcore::results
