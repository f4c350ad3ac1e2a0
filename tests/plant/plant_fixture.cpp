// SPDX-License-Identifier: GPL-3.0-or-later
#include "plant_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ui/ui.h"

namespace {
constexpr int kStartMs = 10000;
constexpr int kPollMs = 10;
} // namespace

std::string Program(const char* name) {
    return QStandardPaths::findExecutable(name,
                                          {"/usr/sbin", "/usr/local/sbin", "/usr/bin", "/usr/local/bin"})
        .toStdString();
}

int FreePort() {
    int first = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> first;
    const int low = 10000, high = std::max(low + 1000, first) - 1;
    static std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> ports(low, high);
    for (int i = 0; i < 1000; ++i) {
        const int port = ports(pick);
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) return port;
    }
    return 0;
}

bool WaitEvents(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
        QThread::msleep(1);
    }
    return true;
}

void StopProcess(QProcess& p, int signal) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(p.processId()), signal);
    if (!p.waitForFinished(kStartMs)) {
        p.kill();
        p.waitForFinished(kStartMs);
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

Broker::Broker(const std::string& dir) : port_(FreePort()) {
    conf_ = dir + "/mosquitto.conf";
    // started as root, mosquitto becomes the user mosquitto: its store must stay writable
    QFile::setPermissions(QString::fromStdString(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                           QFileDevice::WriteOther | QFileDevice::ExeOther);
    std::ofstream(conf_) << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\n"
                         << "persistence true\npersistence_location " << dir << "/\nautosave_interval 1\n";
    store_ = dir + "/mosquitto.db";
}

Broker::~Broker() {
    StopProcess(process_, SIGKILL);
}

bool Broker::Start() {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QString::fromStdString(Program("mosquitto")), {"-c", QString::fromStdString(conf_)});
    if (!process_.waitForStarted(kStartMs)) return false;
    return WaitEvents([&] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
        return s.waitForConnected(kPollMs * 10);
    });
}

void Broker::Shutdown() {
    StopProcess(process_, SIGTERM);
}

bool Broker::Stored() const {
    return QFile::exists(QString::fromStdString(store_));
}

Subscriber::Subscriber(const Broker& broker, const std::string& topic, const char* id) {
    // line by line: mosquitto_sub writes into a pipe in blocks otherwise
    process_.start(QString::fromStdString(Program("stdbuf")),
                   {"-oL", QString::fromStdString(Program("mosquitto_sub")), "-h", "127.0.0.1", "-p",
                    QString::number(broker.Port()), "-i", id, "-c", "-q", "1", "-d", "-v", "-t",
                    QString::fromStdString(topic)});
}

Subscriber::~Subscriber() {
    StopProcess(process_, SIGKILL);
}

bool Subscriber::Subscribed() {
    return WaitEvents([&] { return Read().find("SUBACK") != std::string::npos; });
}

const std::string& Subscriber::Read() {
    out_ += process_.readAllStandardOutput().toStdString();
    return out_;
}

std::vector<std::string> Subscriber::Messages(const std::string& prefix) {
    std::vector<std::string> m;
    for (const std::string& line : Lines(Read()))
        if (line.rfind(prefix, 0) == 0) m.push_back(line);
    return m;
}

SilentHost::SilentHost() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 0) != 0)
        return;
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // connections never accepted fill the queue; later SYNs are dropped
    for (int& f : fillers_) {
        f = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(f, F_SETFL, O_NONBLOCK);
        ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ::usleep(50000);
}

SilentHost::~SilentHost() {
    for (int f : fillers_)
        if (f >= 0) ::close(f);
    if (listener_ >= 0) ::close(listener_);
}
