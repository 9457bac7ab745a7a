/*
 * Runs PostgreSQL's own initdb and pg_ctl as child processes to give tests a private server. The
 * constructor picks an installation and a port, writes a generated superuser password to a file,
 * has initdb build the cluster with it and calls start(). The server programs go through
 * run_as_owner(), which changes user when the tests are root. url(), password_file() and
 * create_database() work from the same port and password, and running_ tells the destructor
 * whether a stop is still due. Ask missing() first, as the constructor relies on what it checks.
 */
#include "tests/appcore/results/postgres_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace tarvel::test {
namespace {

// The unprivileged user that owns the cluster when the tests run as root.
const char* const CLUSTER_OWNER = "nobody";
const QString SUPERUSER = QStringLiteral("tarvel");

// The newest installed server's programs.
QString server_bin() {
    // The directories are named after versions. A missing parent directory gives an empty list and
    // so an empty result, which missing() reports.
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    // Compares runs of digits as numbers, so 9.6 sorts before 16; as plain text it would come last
    // and be taken for the newest.
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        // A version directory may lack the server programs, so the search goes on to the next
        // older one until both are found.
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl"))) {
            return bin;
        }
    }
    return {};
}

int free_loopback_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port asked for is 0 and the kernel chooses a free one, which getsockname()
    // then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    // Closed before returning, because the server has to bind this port itself.
    close(fd);
    EXPECT_TRUE(bound) << "no free port on 127.0.0.1";
    return ntohs(address.sin_port);
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. Permissions are set
// after closing, once the content is written.
void write_file(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    file.close();
    file.setPermissions(permissions);
}

}  // namespace

std::optional<QString> PostgresServer::missing() {
    if (server_bin().isEmpty()) {
        return QStringLiteral(
            "PostgreSQL is not installed (Debian package postgresql): the "
            "server tests are skipped");
    }
    // Only root needs the other user; anyone else owns the cluster themselves.
    if (geteuid() == 0 && getpwnam(CLUSTER_OWNER) == nullptr) {
        return QStringLiteral("running as root without a user '%1' to own the test cluster")
            .arg(QLatin1String(CLUSTER_OWNER));
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        return QStringLiteral(
            "Qt's QPSQL driver is not installed (Debian package "
            "libqt5sql5-psql)");
    }
    return std::nullopt;
}

// data_ is built from dir_, so dir_ must stay declared before it in the class: members are
// initialised in order of declaration, not in the order written here.
PostgresServer::PostgresServer()
    : bin_(server_bin()),
      data_(dir_.filePath(QStringLiteral("data"))),
      password_(QUuid::createUuid().toString(QUuid::Id128)),
      port_(free_loopback_port()) {
    const QString password_path = dir_.filePath(QStringLiteral("superuser-password"));
    // When the tests run as root, initdb runs as another user and has to read this file, hence the
    // read permission for others.
    write_file(password_path, password_.toUtf8(),
               QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QDir().mkpath(data_);
    if (geteuid() == 0) {
        const passwd* owner = getpwnam(CLUSTER_OWNER);
        // QTemporaryDir makes its directory for its owner alone. Execute permission for others
        // lets the cluster's owner pass through to data_ without listing what lies beside it.
        QFile::setPermissions(
            dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
        // initdb accepts an existing directory if it is empty, and must own it. Only data_ changes
        // hands; the temporary directory stays with the test user.
        EXPECT_EQ(chown(QFile::encodeName(data_).constData(), owner->pw_uid, owner->pw_gid), 0);
    }
    // Local logins are trusted while those over TCP need the password, and start() opens no Unix
    // socket, so clients come in by the second rule.
    run_as_owner(bin_ + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data_, QStringLiteral("-U"), SUPERUSER,
                  QStringLiteral("--pwfile=") + password_path, QStringLiteral("--auth-local=trust"),
                  QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--no-sync")});
    start();
}

PostgresServer::~PostgresServer() {
    if (running_) {
        stop();
    }
}

void PostgresServer::run_as_owner(const QString& program, const QStringList& arguments) const {
    QProcess process;
    if (geteuid() == 0) {
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QLatin1String(CLUSTER_OWNER),
                                  QStringLiteral("--"), program} +
                          arguments);
    } else {
        process.start(program, arguments);
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Two minutes at most, for initdb as well as for pg_ctl. A timeout, a crash and a non-zero
    // exit code all fail the test with the program's output.
    const bool finished = process.waitForFinished(120000);
    ASSERT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " " << arguments.join(' ').toStdString() << ":\n"
        << process.readAll().toStdString();
}

void PostgresServer::start() {
    // Loopback only, no socket file; no flushing either: the cluster is thrown away.
    run_as_owner(
        bin_ + QStringLiteral("/pg_ctl"),
        {QStringLiteral("-D"), data_, QStringLiteral("-l"), data_ + QStringLiteral("/server.log"),
         QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-o"),
         QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -c unix_socket_directories='' "
                        "-c fsync=off -c synchronous_commit=off -c max_connections=40")
             .arg(port_),
         QStringLiteral("start")});
    running_ = true;
}

void PostgresServer::stop() {
    // Waits for the shutdown to end, so that a start() right after it does not meet the old server
    // on the same data directory.
    run_as_owner(bin_ + QStringLiteral("/pg_ctl"),
                 {QStringLiteral("-D"), data_, QStringLiteral("-m"), QStringLiteral("fast"),
                  QStringLiteral("-w"), QStringLiteral("stop")});
    running_ = false;
}

// Both names go into the URL as given, so characters with a meaning in URLs must already be
// percent-encoded.
QString PostgresServer::url(const QString& database, const QString& user) const {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(port_).arg(database);
}

QString PostgresServer::password_file(bool right) const {
    const QString path =
        dir_.filePath(right ? QStringLiteral("pgpass") : QStringLiteral("pgpass-wrong"));
    // The line has libpq's form host:port:database:user:password, with * matching each database.
    // The host must be spelled as in url(), since libpq compares it as text. On Unix libpq ignores
    // a password file that group or others can access, hence owner only.
    write_file(path,
               QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                   .arg(port_)
                   .arg(SUPERUSER, right ? password_ : QStringLiteral("not-the-password"))
                   .toUtf8(),
               QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The name goes unquoted into the statement, so PostgreSQL folds it to lower case; use a plain
// lower-case identifier to have url() reach the same database.
void PostgresServer::create_database(const QString& name) const {
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port_);
        db.setUserName(SUPERUSER);
        db.setPassword(password_);
        // CREATE DATABASE needs a connection to a database that already exists, and initdb makes
        // this one.
        db.setDatabaseName(QStringLiteral("postgres"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        // A name made by the test itself.
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE DATABASE ") + name))
            << query.lastError().text().toStdString();
    }
    // Comes after the inner block because Qt wants no QSqlDatabase or QSqlQuery left on a
    // connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
}

}  // namespace tarvel::test
