/*
 * Sends board tests straight to a SQLite file, or to a PostgreSQL server with a local spool behind
 * it. For a server, record() first empties the spool through sync() and tries the server only when
 * nothing is left waiting; otherwise the test joins the spool. Both stores are opened at first
 * need and kept, but a ResultsError while sending drops the server's store, so that the next call
 * connects again.
 */
#include "appcore/results/results_destination.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "appcore/results/results_error.h"
#include "core/log.h"
#include "core/user_data_dir.h"

namespace tarvel::appcore::results {
namespace {

// The name depends only on the directory and the displayed URL, so a later run finds the board
// tests an earlier one left behind.
QString spool_file(const QString& directory, const ResultsUrl& url) {
    const QByteArray key =
        QCryptographicHash::hash(url.display().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(directory).filePath(
        QStringLiteral("spool-%1.sqlite").arg(QString::fromLatin1(key)));
}

QString what(const std::exception& error) {
    return QString::fromStdString(error_text(error));
}

}  // namespace

// spool_file() reads the member url_, since the parameter has been moved from by then; url_ must
// therefore stay declared before spool_path_.
ResultsDestination::ResultsDestination(ResultsUrl url, QString spool_directory)
    : url_(std::move(url)), spool_path_(spool_file(spool_directory, url_)) {}

ResultsDestination::~ResultsDestination() = default;

ResultsStore& ResultsDestination::store() {
    if (!store_) {
        store_ = std::make_unique<ResultsStore>(url_);
    }
    return *store_;
}

ResultsStore* ResultsDestination::spool(bool create) {
    // Opening a store creates its file, so without `create` a missing file gives null rather than
    // an empty spool.
    if (!spool_ && (create || QFileInfo::exists(spool_path_))) {
        ResultsUrl url;
        url.path = spool_path_;
        spool_ = std::make_unique<ResultsStore>(url);
    }
    return spool_.get();
}

int ResultsDestination::waiting() {
    ResultsStore* spooled = is_server() ? spool(false) : nullptr;
    return spooled != nullptr ? static_cast<int>(spooled->ids_in_order().size()) : 0;
}

void ResultsDestination::send_spooled(ResultsStore& spooled, SyncOutcome& outcome) {
    for (qint64 id : spooled.ids_in_order()) {
        // Recorded on the server before it leaves the spool: a failure between the two sends
        // it again, and its uid keeps it once.
        store().record(spooled.load(id));
        spooled.remove(id);
        ++outcome.sent;
    }
}

SyncOutcome ResultsDestination::sync() {
    SyncOutcome outcome;
    ResultsStore* spooled = is_server() ? spool(false) : nullptr;
    if (spooled == nullptr) {
        return outcome;
    }
    try {
        send_spooled(*spooled, outcome);
    } catch (const ResultsError& error) {
        outcome.problem = what(error);
        store_.reset();  // a connection that failed is opened afresh next time
    }
    // Counted after a failure too: with 5 spooled and the third refused, sent is 2 and waiting is
    // 3.
    outcome.waiting = waiting();
    if (outcome.sent > 0) {
        TARVEL_LOG_INFO(QStringLiteral("%1 spooled board tests sent to %2")
                            .arg(outcome.sent)
                            .arg(url_.display()));
    }
    return outcome;
}

RecordOutcome ResultsDestination::record(const BoardTest& test) {
    RecordOutcome outcome;
    if (!is_server()) {
        outcome.id = store().record(test);
        return outcome;
    }
    // Older board tests go first, so the server receives them in order.
    const SyncOutcome earlier = sync();
    // While older tests wait, this one goes behind them in the spool without trying the server, or
    // it would overtake them.
    if (earlier.waiting == 0) {
        try {
            outcome.id = store().record(test);
            return outcome;
        } catch (const ResultsError& error) {
            outcome.problem = what(error);
            store_.reset();
        }
    } else {
        outcome.problem = earlier.problem;
    }
    // Outside the try: an error of the spool itself reaches the caller.
    spool(true)->record(test);
    outcome.waiting = waiting();
    TARVEL_LOG_WARNING(QStringLiteral("Board test of '%1' kept in the spool %2 (%3 waiting): %4")
                           .arg(test.board, spool_path_)
                           .arg(outcome.waiting)
                           .arg(outcome.problem));
    return outcome;
}

QString default_spool_directory() {
    return QDir(core::user_data_dir()).filePath(QStringLiteral("spool"));
}

}  // namespace tarvel::appcore::results
