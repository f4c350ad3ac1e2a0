// SPDX-License-Identifier: GPL-3.0-or-later
// What the plant link's tests share: a mosquitto broker and a subscriber of their
// own, programs found on the system, a host that never answers a TCP connect.
#pragma once

#include <QProcess>
#include <QString>

#include <functional>
#include <string>
#include <vector>

std::string Program(const char* name);
// A free port below the range the system hands out to clients and port 0.
int FreePort();
// Waits until done() holds while events are processed; false after ms.
bool WaitEvents(const std::function<bool()>& done, int ms = 60000);
void StopProcess(QProcess& p, int signal);
std::vector<std::string> Lines(const std::string& text);

// A mosquitto broker on its own port in dir; it keeps its sessions across a restart.
class Broker {
  public:
    explicit Broker(const std::string& dir);
    ~Broker();
    bool Start();
    void Shutdown(); // as a service manager ends it: sessions stored
    bool Stored() const;
    int Port() const { return port_; }
    QString Address() const { return QString("127.0.0.1:%1").arg(port_); }

  private:
    int port_;
    std::string conf_;
    std::string store_;
    QProcess process_;
};

// mosquitto_sub at QoS 1 with a session that outlives a restart of the broker.
class Subscriber {
  public:
    Subscriber(const Broker& broker, const std::string& topic, const char* id);
    ~Subscriber();
    bool Subscribed();
    const std::string& Read();
    // "topic payload" of every message on topics that begin with prefix, in order.
    std::vector<std::string> Messages(const std::string& prefix);

  private:
    QProcess process_;
    std::string out_;
};

// A loopback port whose listen queue is full: a connect to it is never answered
// (its SYN is dropped), as with a host that is away. Closed at the end.
class SilentHost {
  public:
    SilentHost();
    ~SilentHost();
    int Port() const { return port_; }

  private:
    int listener_ = -1;
    int fillers_[4] = {-1, -1, -1, -1};
    int port_ = 0;
};
