/*
 * Writes board tests to the tables and reads them back as lists, whole tests and figures. A test
 * is spread over a plan row shared through its hash, one board_tests row, and for each pin a row
 * of results and a row of curves; record() and remove() change these in one transaction. The
 * constructor migrates the database first, so the other methods can count on the current columns.
 * Values go by position: column lists, bound values and the indexes given to value() have to
 * change together.
 */
#include "appcore/results/results_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>

#include "appcore/results/difference_names.h"
#include "appcore/results/measurement_blob.h"
#include "appcore/results/results_schema.h"
#include "core/elements/board_image.h"

namespace tarvel::appcore::results {
namespace {

// Fixed width and year first, which the SQL relies on: started is compared and sorted as text, and
// stats() takes the first 10 characters as the day, "2027-01-02" from "2027-01-02T18:00:00.000Z".
const QString TIME_FORMAT = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");

QString time_text(const QDateTime& time) {
    return time.toUTC().toString(TIME_FORMAT);
}

QDateTime time_from(const QVariant& value) {
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // Marks the time read as UTC without shifting its clock reading.
    time.setTimeSpec(Qt::UTC);
    return time;
}

// Texts the tables require: an unset text (a board without a label) is an empty one, which
// Qt would otherwise bind as NULL.
QString text_of(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// An absent value becomes a null variant that still has a type, which Qt SQL binds as NULL;
// optional_text() turns NULL back into an absent value.
QVariant text_or_null(const std::optional<std::string>& text) {
    return text ? QVariant(QString::fromStdString(*text)) : QVariant(QVariant::String);
}

std::optional<std::string> optional_text(const QVariant& value) {
    return value.isNull() ? std::nullopt
                          : std::optional<std::string>(value.toString().toStdString());
}

// Notes as a JSON array of texts: a note may hold any character a plan's names hold.
QString notes_text(const QStringList& notes) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(notes)).toJson(QJsonDocument::Compact));
}

QStringList notes_from(const QVariant& value) {
    QStringList notes;
    // A text that is not a JSON array gives no notes rather than an error.
    for (const QJsonValue& note : QJsonDocument::fromJson(value.toString().toUtf8()).array()) {
        notes << note.toString();
    }
    return notes;
}

// Absence has to be NULL, as 0 is a real index: the first element or pin.
QVariant index_or_null(const std::optional<std::size_t>& index) {
    return index ? QVariant(static_cast<qint64>(*index)) : QVariant(QVariant::LongLong);
}

std::optional<std::size_t> index_from(const QVariant& value) {
    return value.isNull()
               ? std::nullopt
               : std::optional<std::size_t>(static_cast<std::size_t>(value.toLongLong()));
}

QVariant blob_or_null(const std::optional<core::Measurement>& measurement) {
    return measurement ? QVariant(measurement_blob(*measurement)) : QVariant(QVariant::ByteArray);
}

// "WHERE ..." of a filter on board_tests (as `table`), with its values in order.
QString where_clause(const ResultsFilter& filter, const QString& table, QVariantList& values) {
    // Each condition adds its "?" and its value together, so the two stay in step. With a plan and
    // a start time and the table "b", the result is " WHERE b.plan_name = ? AND b.started >= ?"
    // and two values. An empty filter gives an empty text, which callers that append conditions of
    // their own must allow for.
    QStringList conditions;
    if (filter.plan) {
        conditions << table + QStringLiteral(".plan_name = ?");
        values << *filter.plan;
    }
    if (filter.board) {
        conditions << table + QStringLiteral(".board = ?");
        values << *filter.board;
    }
    if (filter.since) {
        conditions << table + QStringLiteral(".started >= ?");
        values << time_text(*filter.since);
    }
    return conditions.isEmpty()
               ? QString()
               : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// The placeholders of `rows` rows of `columns` values: "(?, ?), (?, ?)".
QString placeholders(std::size_t rows, int columns) {
    QStringList row;
    for (int c = 0; c < columns; ++c) {
        row << QStringLiteral("?");
    }
    const QString one = QLatin1Char('(') + row.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList all;
    for (std::size_t r = 0; r < rows; ++r) {
        all << one;
    }
    return all.join(QStringLiteral(", "));
}

// The counts are worked out from the pins when a test is written and stored in its row, so that
// list() can show them without reading pin rows.
int count_of(const BoardTest& test, report::Verdict verdict) {
    return static_cast<int>(
        std::count_if(test.pins.begin(), test.pins.end(),
                      [&](const PinResult& pin) { return pin.verdict == verdict; }));
}

// summary_from() reads these by number, 0 for id to 11 for not_compared, so a new column goes at
// the end or the numbers move.
const QString SUMMARY_COLUMNS = QStringLiteral(
    "id, plan_name, board, instrument, started, ended, threshold, verdict, pins, passed, failed, "
    "not_compared");

BoardTestSummary summary_from(const QSqlQuery& row) {
    BoardTestSummary summary;
    summary.id = row.value(0).toLongLong();
    summary.plan = row.value(1).toString();
    summary.board = row.value(2).toString();
    summary.instrument = row.value(3).toString();
    summary.started = time_from(row.value(4));
    summary.ended = time_from(row.value(5));
    summary.threshold = row.value(6).toDouble();
    // A verdict name this program does not know is read as not complete, so it cannot pass for a
    // good board.
    summary.verdict =
        board_verdict_from_name(row.value(7).toString()).value_or(BoardVerdict::NOT_COMPLETE);
    summary.pins = row.value(8).toInt();
    summary.passed = row.value(9).toInt();
    summary.failed = row.value(10).toInt();
    summary.not_compared = row.value(11).toInt();
    return summary;
}

}  // namespace

// If the migration throws, no store comes into being, so a ResultsStore in hand has the current
// tables.
ResultsStore::ResultsStore(const ResultsUrl& url) : connection_(url) {
    migrate(connection_);
}

// Writes the plan, the board test and its pins in one transaction, so a reader does not find a
// test with half its pins. The plan goes first because board_tests refers to its hash. Recording a
// uid a second time changes nothing and returns the id it already has.
qint64 ResultsStore::record(const BoardTest& test) {
    const QString doing = QStringLiteral("record the board test of '%1'").arg(test.board);
    connection_.begin(doing);
    try {
        insert_plan(test);
        const qint64 id = insert_board_test(test);
        if (id > 0) {
            insert_pins(id, test);
            connection_.commit(doing);
            return id;
        }
        // The uid was there already. This ends the transaction before the lookup and takes back a
        // plan row that insert_plan() may have added for nothing.
        connection_.rollback();
    } catch (...) {
        connection_.rollback();
        throw;
    }
    // Recorded before: sent again from a spool whose removal did not happen.
    QSqlQuery existing = connection_.run(QStringLiteral("SELECT id FROM board_tests WHERE uid = ?"),
                                         {test.uid}, doing);
    if (!existing.next()) {
        connection_.fail(doing, QStringLiteral("its uid is taken but cannot be found"));
    }
    return existing.value(0).toLongLong();
}

// Looks for the hash first, so that the photograph of a known plan is neither encoded nor sent
// again. The row of a known plan stays as it is, name included; the name used with a particular
// test is kept in board_tests.
void ResultsStore::insert_plan(const BoardTest& test) {
    const QString doing = QStringLiteral("record the plan '%1'").arg(test.plan_name);
    QSqlQuery known = connection_.run(QStringLiteral("SELECT COUNT(*) FROM plans WHERE hash = ?"),
                                      {test.plan_hash}, doing);
    if (known.next() && known.value(0).toInt() > 0) {
        return;  // its photograph is sent once
    }
    // A missing photograph and a null image are both stored as NULL, which load() leaves absent.
    const QVariant image = test.plan_image && !test.plan_image->isNull()
                               ? QVariant(core::png_bytes(*test.plan_image))
                               : QVariant(QVariant::ByteArray);
    // Another program may insert the same plan after the count above; the conflict clause makes
    // that harmless, where a plain INSERT would fail and undo the whole recording.
    connection_.run(QStringLiteral("INSERT INTO plans (hash, name, image) VALUES (?, ?, ?) "
                                   "ON CONFLICT (hash) DO NOTHING"),
                    {text_of(test.plan_hash), text_of(test.plan_name), image}, doing);
}

qint64 ResultsStore::insert_board_test(const BoardTest& test) {
    QSqlQuery inserted = connection_.run(
        QStringLiteral("INSERT INTO board_tests (uid, plan_hash, plan_name, board, instrument, "
                       "started, ended, threshold, verdict, pins, passed, failed, not_compared, "
                       "notes, shape_notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT (uid) DO NOTHING RETURNING id"),
        {text_of(test.uid), text_of(test.plan_hash), text_of(test.plan_name), text_of(test.board),
         text_of(test.instrument), time_text(test.started), time_text(test.ended), test.threshold,
         board_verdict_name(test.verdict), static_cast<int>(test.pins.size()),
         count_of(test, report::Verdict::PASSED), count_of(test, report::Verdict::FAILED),
         count_of(test, report::Verdict::NOT_COMPARABLE), notes_text(test.notes),
         notes_text(test.shape_notes)},
        QStringLiteral("record the board test of '%1'").arg(test.board));
    // On a uid conflict the INSERT returns no row, which becomes 0; record() takes that as
    // "recorded before".
    return inserted.next() ? inserted.value(0).toLongLong() : 0;
}

// Inserts many rows with one statement, as one statement per pin would mean a round trip to the
// server each time, yet keeps to the dialect's row limit because databases cap the values bound to
// a statement. With 1200 pins and a limit of 500, the batches hold 500, 500 and 200 rows, the
// first of them binding 500 x 20 values for the pins. The limit must be above 0, or the loop would
// not advance.
void ResultsStore::insert_pins(qint64 id, const BoardTest& test) {
    const QString doing = QStringLiteral("record the pins of board '%1'").arg(test.board);
    const std::size_t rows_per_insert = connection_.dialect().rows_per_insert;
    for (std::size_t first = 0; first < test.pins.size(); first += rows_per_insert) {
        const std::size_t rows = std::min(rows_per_insert, test.pins.size() - first);
        QVariantList pins;
        QVariantList curves;
        // The position counts through the whole test, not the batch. It is the same in both
        // tables, which is how load() joins a pin to its curves and restores the order of the
        // pins.
        for (std::size_t position = first; position < first + rows; ++position) {
            const PinResult& pin = test.pins[position];
            const report::PinPlace place = row_place(pin);
            // Twenty values in the order of the INSERT below. The element and pin from row_place()
            // are what stats() groups by; the reference and test places are stored besides, as
            // load() needs them to rebuild the pairing.
            pins << id << static_cast<qint64>(position) << static_cast<qint64>(place.element)
                 << static_cast<qint64>(place.pin) << index_or_null(pin.reference_element)
                 << index_or_null(pin.reference_place ? std::optional(pin.reference_place->pin)
                                                      : std::nullopt)
                 << index_or_null(pin.test_element)
                 << index_or_null(pin.test_place ? std::optional(pin.test_place->pin)
                                                 : std::nullopt)
                 << text_of(report::paired_by_name(pin.paired_by)) << text_or_null(pin.element_name)
                 << text_or_null(pin.comment) << pin.x << pin.y
                 << (pin.modes ? QVariant(report::modes_name(*pin.modes))
                               : QVariant(QVariant::String))
                 << (pin.score ? QVariant(*pin.score) : QVariant(QVariant::Double))
                 << report::verdict_name(pin.verdict)
                 << (pin.difference ? QVariant(difference_name(*pin.difference))
                                    : QVariant(QVariant::String))
                 << text_of(pin.explanation) << report::rule_name(pin.rule)
                 << text_of(pin.rule_reason);
            // A row is written even for a pin with neither curve, both being NULL then: load()
            // uses an inner join, so a pin without a row here would be missing from the loaded
            // test.
            curves << id << static_cast<qint64>(position) << blob_or_null(pin.reference)
                   << blob_or_null(pin.test);
        }
        // The 20 given to placeholders() is the number of columns named here and of values added
        // per pin; the three change together.
        connection_.run(QStringLiteral("INSERT INTO pin_results (board_test_id, position, "
                                       "element, pin, reference_element, reference_pin, "
                                       "test_element, test_pin, paired_by, element_name, "
                                       "comment, x, y, modes, score, verdict, difference, "
                                       "explanation, rule, rule_reason) VALUES ") +
                            placeholders(rows, 20),
                        pins, doing);
        connection_.run(QStringLiteral("INSERT INTO pin_curves (board_test_id, position, "
                                       "reference, test) VALUES ") +
                            placeholders(rows, 4),
                        curves, doing);
    }
}

std::vector<BoardTestSummary> ResultsStore::list(const ResultsFilter& filter,
                                                 std::optional<int> limit) {
    QVariantList values;
    // where_clause() fills `values` while the text is put together. The id settles the order of
    // tests started in the same millisecond, so a limited list is the same each time.
    QString statement = QStringLiteral("SELECT ") + SUMMARY_COLUMNS +
                        QStringLiteral(" FROM board_tests") +
                        where_clause(filter, QStringLiteral("board_tests"), values) +
                        QStringLiteral(" ORDER BY started DESC, id DESC");
    // The value is added last because its placeholder is the last of the statement.
    if (limit) {
        statement += QStringLiteral(" LIMIT ?");
        values << *limit;
    }
    QSqlQuery rows = connection_.run(statement, values, QStringLiteral("list the board tests"));
    std::vector<BoardTestSummary> summaries;
    while (rows.next()) {
        summaries.push_back(summary_from(rows));
    }
    return summaries;
}

// Rebuilds a whole board test from two queries, one for the test with its plan and one for its
// pins with their curves. Sending from the spool depends on it: what is not read here does not
// reach the server.
BoardTest ResultsStore::load(qint64 id) {
    const QString doing = QStringLiteral("read board test %1").arg(id);
    QSqlQuery row = connection_.run(
        QStringLiteral("SELECT b.uid, b.plan_name, b.plan_hash, b.board, b.instrument, b.started, "
                       "b.ended, b.threshold, b.verdict, p.image, b.notes, b.shape_notes "
                       "FROM board_tests b "
                       "JOIN plans p ON p.hash = b.plan_hash WHERE b.id = ?"),
        {id}, doing);
    // An unknown id is an error, so a caller does not get an empty test in its place.
    if (!row.next()) {
        connection_.fail(doing, QStringLiteral("there is no board test %1").arg(id));
    }
    BoardTest test;
    test.uid = row.value(0).toString();
    test.plan_name = row.value(1).toString();
    test.plan_hash = row.value(2).toString();
    test.board = row.value(3).toString();
    test.instrument = row.value(4).toString();
    test.started = time_from(row.value(5));
    test.ended = time_from(row.value(6));
    test.threshold = row.value(7).toDouble();
    test.verdict =
        board_verdict_from_name(row.value(8).toString()).value_or(BoardVerdict::NOT_COMPLETE);
    if (!row.value(9).isNull()) {
        test.plan_image = QImage::fromData(row.value(9).toByteArray(), "PNG");
    }
    test.notes = notes_from(row.value(10));
    test.shape_notes = notes_from(row.value(11));
    // The loop reads these columns by number. rule and rule_reason come last, as 16 and 17, after
    // the curves at 14 and 15, although their columns stand elsewhere in the tables.
    QSqlQuery pins = connection_.run(
        QStringLiteral("SELECT r.reference_element, r.reference_pin, r.test_element, r.test_pin, "
                       "r.paired_by, r.element_name, r.comment, r.x, r.y, r.modes, r.score, "
                       "r.verdict, "
                       "r.difference, r.explanation, c.reference, c.test, r.rule, "
                       "r.rule_reason FROM pin_results r "
                       "JOIN pin_curves c ON c.board_test_id = r.board_test_id AND "
                       "c.position = r.position WHERE r.board_test_id = ? ORDER BY r.position"),
        {id}, doing);
    // A ValueError raised while a row is decoded is passed on as a ResultsError, so that callers
    // who catch database errors see it with the database and the board test named.
    try {
        while (pins.next()) {
            PinResult pin;
            pin.reference_element = index_from(pins.value(0));
            // The pin column decides whether there is a place at all: with NULL there the place
            // stays absent, even when the element is known.
            if (const std::optional<std::size_t> place = index_from(pins.value(1))) {
                pin.reference_place = report::PinPlace{pin.reference_element.value_or(0), *place};
            }
            pin.test_element = index_from(pins.value(2));
            if (const std::optional<std::size_t> place = index_from(pins.value(3))) {
                pin.test_place = report::PinPlace{pin.test_element.value_or(0), *place};
            }
            pin.paired_by = paired_by_from_name(pins.value(4).toString());
            pin.element_name = optional_text(pins.value(5));
            pin.comment = optional_text(pins.value(6));
            pin.x = pins.value(7).toDouble();
            pin.y = pins.value(8).toDouble();
            pin.modes = modes_from_name(pins.value(9).toString());
            if (!pins.value(10).isNull()) {
                pin.score = pins.value(10).toDouble();
            }
            // An unknown verdict name becomes not comparable, so it counts neither as passed nor
            // as failed.
            pin.verdict = pin_verdict_from_name(pins.value(11).toString())
                              .value_or(report::Verdict::NOT_COMPARABLE);
            pin.difference = difference_from_name(pins.value(12).toString());
            pin.explanation = pins.value(13).toString();
            if (!pins.value(14).isNull()) {
                pin.reference = measurement_from_blob(pins.value(14).toByteArray());
            }
            if (!pins.value(15).isNull()) {
                pin.test = measurement_from_blob(pins.value(15).toByteArray());
            }
            // Rows recorded before the rule was were all judged by the score.
            pin.rule = pins.value(16).toString() == report::rule_name(report::Rule::LEARNT_SPREAD)
                           ? report::Rule::LEARNT_SPREAD
                           : report::Rule::SCORE;
            pin.rule_reason = pins.value(17).toString();
            test.pins.push_back(std::move(pin));
        }
    } catch (const ValueError& error) {
        connection_.fail(doing, QString::fromStdString(error.message()));
    }
    return test;
}

// Sorted by id, the order of recording, and not by start time. Reading ids alone lets the caller
// load one test at a time instead of holding the curves of a whole spool in memory.
std::vector<qint64> ResultsStore::ids_in_order() {
    QSqlQuery rows = connection_.run(QStringLiteral("SELECT id FROM board_tests ORDER BY id"),
                                     QStringLiteral("list the board tests"));
    std::vector<qint64> ids;
    while (rows.next()) {
        ids.push_back(rows.value(0).toLongLong());
    }
    return ids;
}

// Answers with up to three queries that share one filter, written for the alias b: the boards by
// day and verdict, the pins that fail most, and the plan's photograph.
ResultsStats ResultsStore::stats(const ResultsFilter& filter, int most_failing_pins) {
    const QString doing = QStringLiteral("count the board tests");
    ResultsStats stats;
    QVariantList values;
    const QString where = where_clause(filter, QStringLiteral("b"), values);
    QSqlQuery days = connection_.run(
        QStringLiteral("SELECT substr(b.started, 1, 10) AS day, b.verdict, COUNT(*) FROM "
                       "board_tests b") +
            where + QStringLiteral(" GROUP BY day, b.verdict ORDER BY day"),
        values, doing);
    while (days.next()) {
        const QString day = days.value(0).toString();
        const int count = days.value(2).toInt();
        // Rows come sorted by day, with one row per verdict, so a look at the last entry is enough
        // to gather them. A day with 8 passed and 2 failed boards comes as two rows and makes one
        // entry with 10 boards and 8 passed. Days without tests have no entry.
        if (stats.days.empty() || stats.days.back().day != day) {
            stats.days.push_back({day, 0, 0});
        }
        stats.days.back().boards += count;
        stats.boards += count;
        // Unknown names count as not complete, so boards stays the sum of passed, failed and
        // not_complete.
        switch (board_verdict_from_name(days.value(1).toString())
                    .value_or(BoardVerdict::NOT_COMPLETE)) {
            case BoardVerdict::PASSED:
                stats.days.back().passed += count;
                stats.passed += count;
                break;
            case BoardVerdict::FAILED:
                stats.failed += count;
                break;
            case BoardVerdict::NOT_COMPLETE:
                stats.not_complete += count;
                break;
        }
    }
    // The failed rows alone are read, through their own index.
    QVariantList pin_values = values;
    // The limit's placeholder follows those of the filter, so its value goes after theirs.
    pin_values << most_failing_pins;
    // Groups by the plan's name, so failures from different contents of a plan under one name add
    // up. The name and coordinates are not grouped by, which PostgreSQL accepts only inside an
    // aggregate such as MAX(). The text 'failed' is written out to match the condition of the
    // index pin_results_failed, and has to be the name that insert_pins() stores. The columns
    // after the count in ORDER BY decide which of several equal pins fall within the limit.
    QSqlQuery pins = connection_.run(
        QStringLiteral("SELECT b.plan_name, r.element, r.pin, MAX(r.element_name), MAX(r.x), "
                       "MAX(r.y), COUNT(*) AS failures FROM pin_results r JOIN board_tests b ON "
                       "b.id = r.board_test_id") +
            (where.isEmpty() ? QStringLiteral(" WHERE") : where + QStringLiteral(" AND")) +
            QStringLiteral(" r.verdict = 'failed' GROUP BY b.plan_name, r.element, r.pin "
                           "ORDER BY failures DESC, b.plan_name, r.element, r.pin LIMIT ?"),
        pin_values, doing);
    while (pins.next()) {
        stats.pins.push_back(
            {pins.value(0).toString(), static_cast<std::size_t>(pins.value(1).toLongLong()),
             static_cast<std::size_t>(pins.value(2).toLongLong()), optional_text(pins.value(3)),
             pins.value(4).toDouble(), pins.value(5).toDouble(), pins.value(6).toInt()});
    }
    // With a plan in the filter the WHERE text is not empty, so the query below can go on with
    // AND. It takes the photograph of the latest matching test that has one.
    if (filter.plan) {
        QVariantList image_values = values;
        QSqlQuery image = connection_.run(
            QStringLiteral("SELECT p.image FROM board_tests b JOIN plans p ON p.hash = "
                           "b.plan_hash") +
                where + QStringLiteral(" AND p.image IS NOT NULL ORDER BY b.started DESC LIMIT 1"),
            image_values, doing);
        if (image.next()) {
            stats.plan_image = QImage::fromData(image.value(0).toByteArray(), "PNG");
        }
    }
    return stats;
}

// Deletes a board test and, when it was the last one using its plan, the plan with its photograph.
// Pin rows and curves have no DELETE here: they go by the ON DELETE CASCADE of their tables, which
// SQLite applies only on a connection with foreign keys switched on.
void ResultsStore::remove(qint64 id) {
    const QString doing = QStringLiteral("remove board test %1").arg(id);
    connection_.begin(doing);
    try {
        QSqlQuery plan = connection_.run(
            QStringLiteral("SELECT plan_hash FROM board_tests WHERE id = ?"), {id}, doing);
        // Read before the delete, as the hash is known only from the row about to go.
        const QString hash = plan.next() ? plan.value(0).toString() : QString();
        // Ends the SELECT, which was not read to its end, so that it is not still open during the
        // deletes and the commit.
        plan.finish();
        connection_.run(QStringLiteral("DELETE FROM board_tests WHERE id = ?"), {id}, doing);
        // Has to follow the delete above, or the test being removed would still count as a user of
        // the plan. With two tests of one plan, removing the first keeps the plan and removing the
        // second deletes it.
        connection_.run(QStringLiteral("DELETE FROM plans WHERE hash = ? AND NOT EXISTS "
                                       "(SELECT 1 FROM board_tests WHERE plan_hash = ?)"),
                        {hash, hash}, doing);
        connection_.commit(doing);
    } catch (...) {
        connection_.rollback();
        throw;
    }
}

}  // namespace tarvel::appcore::results
