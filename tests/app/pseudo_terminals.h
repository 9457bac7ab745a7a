#pragma once

// Serial ports for tests: pseudo-terminals whose slave ends are linked under a temporary
// directory with the names a scan looks for ("ttyACM0", ...). They stay open while the
// object lives.

#include <pty.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

namespace tarvel::test {

class PseudoTerminals {
  public:
    explicit PseudoTerminals(const QStringList& names) {
        for (const QString& name : names) {
            int master = -1;
            int slave = -1;
            char path[256] = {};
            if (::openpty(&master, &slave, path, nullptr, nullptr) != 0) {
                throw std::runtime_error("openpty failed");
            }
            fds_.push_back(master);
            fds_.push_back(slave);
            if (!QFile::link(QString::fromLocal8Bit(path), dir_.filePath(name))) {
                throw std::runtime_error("cannot link a pseudo-terminal");
            }
        }
    }
    ~PseudoTerminals() {
        for (int fd : fds_) {
            ::close(fd);
        }
    }
    PseudoTerminals(const PseudoTerminals&) = delete;
    PseudoTerminals& operator=(const PseudoTerminals&) = delete;

    QString dir() const { return dir_.path(); }
    // The RAVO10 library's address of the port `name`.
    QString url(const QString& name) const { return "com://" + dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    std::vector<int> fds_;
};

}  // namespace tarvel::test
