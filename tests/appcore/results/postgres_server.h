#pragma once

// A throwaway PostgreSQL server for the tests, from Debian's postgresql package: a fresh
// cluster made by initdb in a temporary directory, owned by an unprivileged user (the tests
// may run as root, which the server refuses), listening on a free port of 127.0.0.1 only,
// without Unix sockets. Logins over TCP need the superuser's password, which a password file
// given to libpq holds, as a user's would. Stopped and removed at the end.

#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace tarvel::test {

class PostgresServer {
  public:
    // Why the server cannot be made here, such as the package being absent; nothing when it can.
    static std::optional<QString> missing();

    // Makes the cluster and starts it; a test failure when that does not work.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    void start();
    void stop();  // at once ("fast"): open transactions are cut off
    bool running() const { return running_; }

    // "postgresql://tarvel@127.0.0.1:PORT/DATABASE", without any password.
    QString url(const QString& database = QStringLiteral("postgres"),
                const QString& user = QStringLiteral("tarvel")) const;
    // A new empty database.
    void create_database(const QString& name) const;
    // A password file for libpq (PGPASSFILE) with the right password, or a wrong one.
    QString password_file(bool right = true) const;
    const QString& password() const { return password_; }

  private:
    void run_as_owner(const QString& program, const QStringList& arguments) const;

    QTemporaryDir dir_;
    QString bin_;
    QString data_;
    QString password_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace tarvel::test
