/*
 * Turns the text of a results URL into a ResultsUrl and back into text. parse_results_url chooses
 * by the leading scheme: the SQLite branch keeps a cleaned path, the PostgreSQL one goes through
 * parse_postgresql, which splits the URL and checks its options. Whatever cannot be accepted ends
 * in refuse, which throws, so a caller gets a complete ResultsUrl or a ValueError. The text that
 * default_results_url gives is in the form parse_results_url reads.
 */
#include "appcore/results/results_url.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <array>

#include "core/errors.h"
#include "core/user_data_dir.h"

namespace tarvel::appcore::results {
namespace {

const QString SQLITE_SCHEME = QStringLiteral("sqlite:");

// Connection options a results URL may set. "password" is not among them, nor anything that
// runs or loads code.
constexpr std::array<const char*, 8> ALLOWED_OPTIONS = {
    "application_name", "connect_timeout", "service", "sslmode",
    "sslrootcert",      "sslcert",         "sslkey",  "target_session_attrs"};

// Both texts go into one arg() call, so a "%2" inside the quoted URL, as in an encoded "%2F", is
// not taken for the place of the reason.
[[noreturn]] void refuse(const QString& text, const QString& reason) {
    throw ValueError(
        QStringLiteral("Invalid results URL '%1': %2").arg(text, reason).toStdString());
}

ResultsUrl parse_postgresql(const QString& text) {
    const QUrl url(text);
    if (!url.isValid()) {
        // Qt's reason quotes the text, which may hold a password.
        refuse(QStringLiteral("postgresql://…"), QStringLiteral("not a valid URL"));
    }
    // Shown without the password it holds.
    const QString shown = url.toString(QUrl::RemovePassword);
    const QString no_password = QStringLiteral(
        "a password must not be written in the URL; put it in the password file "
        "(PGPASSFILE or ~/.pgpass) or a service file");
    if (!url.password().isEmpty()) {
        refuse(shown, no_password);
    }
    ResultsUrl result;
    result.kind = ResultsUrl::Kind::POSTGRESQL;
    result.host = url.host();
    result.port = url.port(-1);
    result.user = url.userName();
    result.database = url.path().mid(1);
    // Names and values are compared after percent-decoding, so "%70assword" is caught as
    // "password" and "%3B" as ";". Options keep their order, and a repeated one is kept twice.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        // A std::string makes the std::find below compare text; two const char pointers would be
        // compared by address.
        const std::string name = key.toStdString();
        if (name == "password") {
            // Here the password stands in the query, so the query is left out of the message too.
            refuse(url.toString(QUrl::RemovePassword | QUrl::RemoveQuery), no_password);
        }
        if (std::find(ALLOWED_OPTIONS.begin(), ALLOWED_OPTIONS.end(), name) ==
            ALLOWED_OPTIONS.end()) {
            refuse(shown, QStringLiteral("unknown option '%1'").arg(key));
        }
        // The driver joins options with ';' and hands them to libpq's connection string.
        if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('\0'))) {
            refuse(shown,
                   QStringLiteral("the value of '%1' holds a character it cannot carry").arg(key));
        }
        result.options.emplace_back(key, value);
    }
    return result;
}

}  // namespace

QString ResultsUrl::display() const {
    if (kind == Kind::SQLITE) {
        return SQLITE_SCHEME + path;
    }
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    // A port of -1, which parsing gives when the URL names none, leaves the port out of the text.
    url.setPort(port);
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    QUrlQuery query;
    for (const auto& [key, value] : options) {
        query.addQueryItem(key, value);
    }
    url.setQuery(query);
    return url.toString();
}

ResultsUrl parse_results_url(const QString& text) {
    if (text.startsWith(SQLITE_SCHEME)) {
        const QString path = text.mid(SQLITE_SCHEME.size());
        if (path.isEmpty()) {
            refuse(text, QStringLiteral("no database file after \"sqlite:\""));
        }
        ResultsUrl url;
        // Tidies the path without touching the disk: "data//old/../r.sqlite" becomes
        // "data/r.sqlite". A relative path stays relative, and kind keeps its default, SQLITE.
        url.path = QDir::cleanPath(path);
        return url;
    }
    if (text.startsWith(QLatin1String("postgresql://")) ||
        text.startsWith(QLatin1String("postgres://"))) {
        return parse_postgresql(text);
    }
    refuse(text, QStringLiteral("give \"sqlite:PATH\" or \"postgresql://user@host/database\""));
}

QString default_results_url() {
    return SQLITE_SCHEME + QDir(core::user_data_dir()).filePath(QStringLiteral("results.sqlite"));
}

}  // namespace tarvel::appcore::results
