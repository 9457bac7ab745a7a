#pragma once

// What the Orla tests talk to, all on 127.0.0.1: the device simulator program, started on a
// free port and stopped or killed; and a bare TCP server that answers every request with
// garbage or not at all.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <atomic>
#include <string>
#include <thread>

namespace tarvel::test {

class OrlaSimulator {
  public:
    // Starts build/platform/orla/orla-device-sim on `port` (0: a free one) and waits until it
    // listens (at most 10 s; the test fails otherwise).
    explicit OrlaSimulator(int port = 0, const QStringList& extra_arguments = {});
    ~OrlaSimulator();
    OrlaSimulator(const OrlaSimulator&) = delete;
    OrlaSimulator& operator=(const OrlaSimulator&) = delete;

    int port() const { return port_; }
    // "xmlrpc://127.0.0.1:PORT"
    std::string url() const;
    // SIGKILL, as a device that loses power.
    void kill();

  private:
    QProcess process_;
    int port_ = 0;
};

// "xmlrpc://127.0.0.1:PORT" of a loopback port where nothing listens.
std::string unused_port_url();

class BadTcpServer {
  public:
    enum class Answer { GARBAGE, NONE };
    explicit BadTcpServer(Answer answer);
    ~BadTcpServer();
    BadTcpServer(const BadTcpServer&) = delete;
    BadTcpServer& operator=(const BadTcpServer&) = delete;

    std::string url() const;

  private:
    void serve();

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tarvel::test
