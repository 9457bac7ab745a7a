/*
 * Provides servers for client tests: a device simulator run as a separate process, and a small TCP
 * server on a thread that either stays silent or answers with something that is no XML. Both give
 * their address as a loopback URL, with a port learnt at run time. The simulator's port is read
 * from the line it prints at start, and the thread's listener gets a free one from the system.
 */
#include "tests/platform/orla/orla_test_servers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "tests/support/test_support.h"

namespace tarvel::test {
namespace {

// A socket bound to 127.0.0.1 on a free port.
int bound_loopback_socket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in `address` is still 0, which makes the system pick a free one; `getsockname` then
    // writes the chosen port back.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "cannot bind a loopback socket";
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string loopback_url(int port) {
    return "xmlrpc://127.0.0.1:" + std::to_string(port);
}

}  // namespace

OrlaSimulator::OrlaSimulator(int port, const QStringList& extra_arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(build_root() + QStringLiteral("/platform/orla/orla-device-sim"),
                   QStringList{QStringLiteral("--port"), QString::number(port)} + extra_arguments);
    const QString prefix = QStringLiteral("orla-device-sim: listening on 127.0.0.1:");
    QString line;
    // The line may arrive in pieces, so reading goes on until its line end. The 10 seconds apply
    // to each wait, which also ends if the process exits.
    while (!line.endsWith(QLatin1Char('\n')) && process_.waitForReadyRead(10000)) {
        line += QString::fromUtf8(process_.readAll());
    }
    if (!line.startsWith(prefix)) {
        ADD_FAILURE() << "the device simulator did not start: " << line.toStdString();
        return;
    }
    // A line ending in ":40123" gives 40123. The port printed is used, not the one passed in.
    port_ = line.mid(prefix.size()).trimmed().toInt();
}

OrlaSimulator::~OrlaSimulator() {
    kill();
}

std::string OrlaSimulator::url() const {
    return loopback_url(port_);
}

void OrlaSimulator::kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

std::string unused_port_url() {
    int port = 0;
    // The socket never listened and is closed at once; the port was free a moment ago, so a
    // connection to it should be refused.
    close(bound_loopback_socket(port));
    return loopback_url(port);
}

BadTcpServer::BadTcpServer(Answer answer) : answer_(answer) {
    listener_ = bound_loopback_socket(port_);
    // Listening starts before the thread does, so clients can connect as soon as the constructor
    // returns and wait in the queue.
    listen(listener_, 16);
    thread_ = std::thread([this] { serve(); });
}

BadTcpServer::~BadTcpServer() {
    stopping_ = true;
    // The thread has to end before the listener is closed, or it could poll a descriptor that is
    // gone.
    thread_.join();
    close(listener_);
}

std::string BadTcpServer::url() const {
    return loopback_url(port_);
}

void BadTcpServer::serve() {
    std::vector<int> held;
    while (!stopping_) {
        pollfd wait{listener_, POLLIN, 0};
        // The 50 ms limit lets the loop see `stopping_` even when nobody connects.
        if (poll(&wait, 1, 50) <= 0) {
            continue;
        }
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) {
            continue;
        }
        if (answer_ == Answer::NONE) {
            // Kept open on purpose: closing would tell the client at once that no answer is
            // coming, instead of leaving it to wait.
            held.push_back(connection);
            continue;
        }
        // The request is read first because closing a socket with unread data can reset the
        // connection and lose the answer.
        char request[4096];
        (void)!read(connection, request, sizeof(request));
        // The HTTP part is valid, and the body is exactly the 21 bytes announced, line end
        // included, so a client fails on the XML and not on the transfer.
        const char garbage[] =
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 21\r\n"
            "Connection: close\r\n\r\n<<<this is no xml>>>\n";
        (void)!write(connection, garbage, sizeof(garbage) - 1);
        close(connection);
    }
    for (int connection : held) {
        close(connection);
    }
}

}  // namespace tarvel::test
