/*
 * Keeps the tables as a list of steps and brings a database up to the last of them. migrate()
 * reads the stored version, refuses a newer one, and runs the missing steps inside a single write
 * transaction, storing the new version after each step. A failure on the way therefore undoes all
 * the steps of that run. Statements are written once for both databases, with marks such as {blob}
 * and {id} that in_dialect() replaces before they run.
 */
#include "appcore/results/results_schema.h"

#include <QStringList>
#include <vector>

namespace tarvel::appcore::results {
namespace {

// Step k brings version k to version k + 1. Times are UTC texts "2027-01-02T18:00:00.000Z",
// which sort as the times they name in both databases. Pin rows and curves are apart so that
// counting failures never reads the curves.
const std::vector<QStringList>& steps() {
    // A database stores how many steps it has had, so a step it has passed is not run again.
    // Changes to the tables belong in a new step at the end: editing, removing or reordering an
    // earlier one would leave existing databases with other tables than new ones.
    static const std::vector<QStringList> STEPS = {
        {
            QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO schema_version (version) VALUES (0)"),
            QStringLiteral("CREATE TABLE plans (hash TEXT PRIMARY KEY, name TEXT NOT NULL, "
                           "image {blob})"),
            QStringLiteral(
                "CREATE TABLE board_tests (id {id}, uid TEXT NOT NULL UNIQUE, "
                "plan_hash TEXT NOT NULL REFERENCES plans (hash), "
                "plan_name TEXT NOT NULL, board TEXT NOT NULL, instrument TEXT NOT NULL, "
                "started TEXT NOT NULL, ended TEXT NOT NULL, threshold {real} NOT NULL, "
                "verdict TEXT NOT NULL, pins INTEGER NOT NULL, passed INTEGER NOT NULL, "
                "failed INTEGER NOT NULL, not_compared INTEGER NOT NULL, "
                "notes TEXT NOT NULL, shape_notes TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX board_tests_by_start ON board_tests (started)"),
            QStringLiteral("CREATE INDEX board_tests_by_plan ON board_tests (plan_name, started)"),
            QStringLiteral("CREATE INDEX board_tests_by_board ON board_tests (board, started)"),
            QStringLiteral(
                "CREATE TABLE pin_results (board_test_id {bigint} NOT NULL "
                "REFERENCES board_tests (id) ON DELETE CASCADE, position INTEGER NOT NULL, "
                "element INTEGER NOT NULL, pin INTEGER NOT NULL, reference_element INTEGER, "
                "reference_pin INTEGER, test_element INTEGER, test_pin INTEGER, "
                "paired_by TEXT NOT NULL, element_name TEXT, "
                "comment TEXT, x {real} NOT NULL, y {real} NOT NULL, modes TEXT, "
                "score {real}, "
                "verdict TEXT NOT NULL, difference TEXT, explanation TEXT NOT NULL, "
                "PRIMARY KEY (board_test_id, position))"),
            QStringLiteral(
                "CREATE INDEX pin_results_failed ON pin_results (board_test_id, element, "
                "pin) WHERE verdict = 'failed'"),
            QStringLiteral(
                "CREATE TABLE pin_curves (board_test_id {bigint} NOT NULL "
                "REFERENCES board_tests (id) ON DELETE CASCADE, position INTEGER NOT NULL, "
                "reference {blob}, test {blob}, PRIMARY KEY (board_test_id, position))"),
        },
        {
            // Which rule judged each pin (the score, or the spread of good boards learnt on it).
            QStringLiteral("ALTER TABLE pin_results ADD COLUMN rule TEXT"),
            QStringLiteral("ALTER TABLE pin_results ADD COLUMN rule_reason TEXT"),
        }};
    return STEPS;
}

const QString SCHEMA_TABLE = QStringLiteral("schema_version");

}  // namespace

// The number of steps is the version, so adding a step raises it without another edit.
int current_schema_version() {
    return static_cast<int>(steps().size());
}

int schema_version(ResultsConnection& connection) {
    const QString doing = QStringLiteral("read its version");
    // Asks the database's catalogue first, as selecting from a missing table would be an error. A
    // missing table means version 0; a table without its row is a failure, not version 0, since
    // running the first step again would meet tables that exist.
    QSqlQuery exists = connection.run(connection.dialect().has_table, {SCHEMA_TABLE}, doing);
    if (!exists.next() || exists.value(0).toInt() == 0) {
        return 0;
    }
    QSqlQuery version = connection.run(QStringLiteral("SELECT version FROM schema_version"), doing);
    if (!version.next()) {
        connection.fail(doing, QStringLiteral("its version table is empty"));
    }
    return version.value(0).toInt();
}

void migrate(ResultsConnection& connection) {
    // Checked on both readings of the version, because a newer program may migrate the database
    // between them.
    const auto refuse_newer = [&](int version) {
        if (version > current_schema_version()) {
            connection.fail(QStringLiteral("use it"),
                            QStringLiteral("its schema version %1 is newer than this program's "
                                           "%2; update the program")
                                .arg(version)
                                .arg(current_schema_version()));
        }
    };
    // Read first without writing, so that an up-to-date read-only file can still be read.
    int version = schema_version(connection);
    refuse_newer(version);
    if (version == current_schema_version()) {
        return;
    }
    const QString doing =
        QStringLiteral("bring its tables to version %1").arg(current_schema_version());
    connection.begin(doing);
    try {
        // Runs before the version is read again, so that the reading still holds while the steps
        // run. The text is empty for a dialect that needs no such statement.
        if (!connection.dialect().migration_lock.isEmpty()) {
            connection.run(connection.dialect().migration_lock, doing);
        }
        // Another program may have migrated meanwhile.
        version = schema_version(connection);
        refuse_newer(version);
        // A new database starts at 0: step 0 makes the tables and the version row, which becomes
        // 1, then step 1 adds the rule columns and it becomes 2. A database at version 1 runs step
        // 1 alone.
        for (; version < current_schema_version(); ++version) {
            for (const QString& statement : steps()[static_cast<std::size_t>(version)]) {
                connection.run(in_dialect(connection.dialect(), statement), doing);
            }
            // Needs no WHERE, as the table holds the single row that step 0 inserts.
            connection.run(QStringLiteral("UPDATE schema_version SET version = ?"), {version + 1},
                           doing);
        }
        connection.commit(doing);
    } catch (...) {
        // Since rollback() does not throw, the error passed on is the one that stopped the step.
        connection.rollback();
        throw;
    }
}

}  // namespace tarvel::appcore::results
