// SPDX-License-Identifier: GPL-3.0-or-later
#include "plant/mqtt.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "link/com232.h"
#include "monrec/dataformats.h"
#include "ui/ui.h"

#if defined(KORVEX_HAVE_MQTT)
#include <mosquitto.h>
#endif

namespace {

constexpr unsigned kModeBits = 07777;
constexpr unsigned kGroupOtherBits = 0077; // any access for the file's group or others
constexpr int kSayBytes = 600;

MqttSayFn Say = nullptr;

void SayF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SayF(const char* format, ...) {
    char text[kSayBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (Say != nullptr) Say(text);
}

#if !defined(_WIN32)
// A credential systemd hands the service (LoadCredential=, in $CREDENTIALS_DIRECTORY)
// is readable by the service's user alone, though its mode may show the mask of the
// access list that grants it: its mode is not held against it.
bool IsServiceCredential(const char* path) {
    const char* dir = std::getenv("CREDENTIALS_DIRECTORY");
    if (dir == nullptr || dir[0] == '\0') return false;
    const size_t n = std::strlen(dir);
    return std::strncmp(path, dir, n) == 0 && path[n] == '/' && path[n + 1] != '\0' &&
           std::strchr(path + n + 1, '/') == nullptr;
}
#endif

} // namespace

// The file is the owner's secret, as ssh holds its keys.
int ReadMqttPassword(const char* path, char* out, size_t size, const char* user, MqttSayFn say) {
    Say = say;
    out[0] = '\0';
    std::FILE* f = OpenUtf8File(path, "rb");
    if (f == nullptr) {
        SayF("cannot read the password file %s: %s", path, std::strerror(errno));
        return -1;
    }
#if !defined(_WIN32)
    struct stat st {};
    const bool stated = fstat(fileno(f), &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        SayF("the password file %s is not a file", path);
        std::fclose(f);
        return -1;
    }
    const unsigned mode = static_cast<unsigned>(st.st_mode) & kModeBits;
    if ((mode & kGroupOtherBits) != 0 && !IsServiceCredential(path)) {
        SayF("the password file %s is open to others than its owner (mode %04o); make it its owner's "
             "alone: chmod 600 %s",
             path, mode, path);
        std::fclose(f);
        return -1;
    }
    if (st.st_uid != geteuid() && st.st_uid != 0) {
        SayF("the password file %s belongs to another user (uid %u); it must be the file of the user "
             "%s runs as (uid %u) or of root",
             path, static_cast<unsigned>(st.st_uid), user, static_cast<unsigned>(geteuid()));
        std::fclose(f);
        return -1;
    }
#else
    (void)user;
#endif
    const bool got = std::fgets(out, static_cast<int>(size), f) != nullptr;
    std::fclose(f);
    out[got ? std::strcspn(out, "\r\n") : 0] = '\0';
    if (out[0] == '\0') {
        SayF("the password file %s holds no password on its first line", path);
        return -1;
    }
    return 0;
}

// A CA file that cannot be read is said before anything is connected (the TLS
// library would only call it an invalid argument).
int CheckMqttCaFile(const char* path, MqttSayFn say) {
    Say = say;
    std::FILE* f = OpenUtf8File(path, "rb");
    if (f == nullptr) {
        SayF("cannot read the CA file %s (--cafile): %s", path, std::strerror(errno));
        return -1;
    }
#if !defined(_WIN32)
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        SayF("the CA file %s (--cafile) is not a file", path);
        std::fclose(f);
        return -1;
    }
#endif
    std::fclose(f);
    return 0;
}

#if !defined(KORVEX_HAVE_MQTT)

int MqttAvailable() {
    return 0;
}
int MqttOpen(const MqttRequest&, const char*, MqttSayFn say) {
    Say = say;
    SayF("this build has no MQTT client (libmosquitto)");
    return -1;
}
int MqttConnectWaiting() {
    return -1;
}
void MqttConnectLater() {}
void MqttService(int) {}
void MqttQueueFrame(const MeasuredFrame&) {}
void MqttSetAlarm(const char*) {}
void MqttClose(double) {}
int MqttIsOpen() {
    return 0;
}
int MqttIsConnected() {
    return 0;
}
int32_t MqttQueued() {
    return 0;
}
uint32_t MqttFramesDropped() {
    return 0;
}

#else

namespace {

constexpr int kKeepAliveS = 10;
constexpr double kConnackWaitS = 5.0; // for the broker's answer to a connection
constexpr double kRetryS = 0.25;      // between two connection attempts while the broker is away
constexpr int kSliceMs = 10;          // longest sleep on the broker's socket within a wait
constexpr int kStatusQos = 1;
constexpr int kPasswordBytes = 256;
constexpr int kTopicRoomBytes = kTopicBytes + 16;
const char kOnline[] = "online";
const char kOffline[] = "offline";

constexpr uint16_t kWaiting = 0; // not yet handed to the client
constexpr uint16_t kSent = 1;    // handed over, not yet acknowledged
constexpr uint16_t kAcked = 2;   // taken by the broker (QoS 1) or written out (QoS 0)

struct QueuedFrame {
    char text[kDataLineBytes];
    int32_t length;
    int mid;
    uint16_t state;
};

MqttRequest Req;
char Password[kPasswordBytes];
int Opened = 0;
int ConnectAsync = 0; // connections started without waiting for the TCP connect

// The frames not yet taken by the broker, oldest first; allocated once at the start.
std::vector<QueuedFrame> Queue;
int32_t QueueHead = 0;
int32_t QueueCount = 0;
int32_t Publishing = -1; // index into Queue of the entry being handed over: QoS 0 may be written out at once

mosquitto* Client = nullptr;
int Connected = 0;     // the broker accepted the connection
int ConnackCode = -1;  // the broker's answer to the last connection, -1 none yet
int LinkLost = 0;      // the connection ended: the client is made anew
int EverConnected = 0; // a loss after this is reported
double NextAttemptS = 0.0;
double AttemptStartS = 0.0;
double LostAtS = 0.0;
uint32_t DroppedSinceLoss = 0;
uint32_t FramesDropped = 0;
int QueueFullSaid = 0;
bool RefusalSaid = false;
bool SilenceSaid = false;
int OfflineMid = -1;
int OfflineAcked = 0;

char TopicData[kTopicRoomBytes];
char TopicStatus[kTopicRoomBytes];
char TopicIdentity[kTopicRoomBytes];
char TopicAlarm[kTopicRoomBytes];
constexpr int kAlarmBytes = 2048;
char AlarmText[kAlarmBytes]; // what PREFIX/alarm holds
int AlarmKnown = 0;          // PREFIX/alarm was set or cleared since MqttOpen

QueuedFrame& At(int32_t k) {
    return Queue[static_cast<size_t>((QueueHead + k) % static_cast<int32_t>(Queue.size()))];
}

// The sensor's identification, retained, so a subscriber that comes later knows the sensor.
void PublishIdentity(mosquitto* mosq) {
    mosquitto_publish(mosq, nullptr, TopicIdentity, static_cast<int>(std::strlen(IdentShown)), IdentShown,
                      kStatusQos, true);
}

void OnConnect(mosquitto* mosq, void*, int rc) {
    ConnackCode = rc;
    if (rc != 0) return;
    Connected = 1;
    mosquitto_publish(mosq, nullptr, TopicStatus, static_cast<int>(sizeof kOnline - 1), kOnline, kStatusQos,
                      true);
    PublishIdentity(mosq);
    if (AlarmKnown)
        mosquitto_publish(mosq, nullptr, TopicAlarm, static_cast<int>(std::strlen(AlarmText)), AlarmText,
                          kStatusQos, true);
    // a new client knows nothing of the last one: what was not acknowledged goes again, in order
    for (int32_t k = 0; k < QueueCount; ++k)
        if (At(k).state == kSent) At(k).state = kWaiting;
}

void OnDisconnect(mosquitto*, void*, int) {
    Connected = 0;
    LinkLost = 1;
}

void OnPublish(mosquitto*, void*, int mid) {
    if (mid == OfflineMid) OfflineAcked = 1;
    bool found = false;
    for (int32_t k = 0; k < QueueCount && !found; ++k)
        if (At(k).state == kSent && At(k).mid == mid) {
            At(k).state = kAcked;
            found = true;
        }
    if (!found && Publishing >= 0) Queue[static_cast<size_t>(Publishing)].state = kAcked;
    while (QueueCount > 0 && At(0).state == kAcked) {
        QueueHead = (QueueHead + 1) % static_cast<int32_t>(Queue.size());
        --QueueCount;
    }
}

// The library's failure in the words of the sensor's link where it has its own
// terse ones ("Lookup error."); a system error by its text.
const char* ErrorText(int rc) {
    if (rc == MOSQ_ERR_ERRNO) return errno != 0 ? std::strerror(errno) : "the connection was closed";
    if (rc == MOSQ_ERR_EAI) return "host not found";
    return mosquitto_strerror(rc);
}

void DropClient() {
    if (Client != nullptr) mosquitto_destroy(Client);
    Client = nullptr;
    Connected = 0;
    LinkLost = 0;
}

// A new client and its TCP connection; the broker's answer comes in MqttService.
// Without waiting, the TCP connect goes on in the background (a non-blocking socket).
int StartConnection() {
    Client = mosquitto_new(Req.clientId[0] != '\0' ? Req.clientId : nullptr, true, nullptr);
    if (Client == nullptr) return MOSQ_ERR_NOMEM;
    mosquitto_connect_callback_set(Client, OnConnect);
    mosquitto_disconnect_callback_set(Client, OnDisconnect);
    mosquitto_publish_callback_set(Client, OnPublish);
    int rc = mosquitto_will_set(Client, TopicStatus, static_cast<int>(sizeof kOffline - 1), kOffline,
                                kStatusQos, true);
    if (rc == MOSQ_ERR_SUCCESS && Req.username[0] != '\0')
        rc = mosquitto_username_pw_set(Client, Req.username, Password[0] != '\0' ? Password : nullptr);
    if (rc == MOSQ_ERR_SUCCESS && Req.cafile[0] != '\0')
        rc = mosquitto_tls_set(Client, Req.cafile, nullptr, nullptr, nullptr, nullptr);
    // small messages leave at once, not held back until the broker acknowledges the last
    // segment (at QoS 0 it sends nothing back to carry that)
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_int_option(Client, MOSQ_OPT_TCP_NODELAY, 1);
    ConnackCode = -1;
    AttemptStartS = Timer();
    if (rc == MOSQ_ERR_SUCCESS)
        rc = ConnectAsync ? mosquitto_connect_async(Client, Req.host, Req.port, kKeepAliveS)
                          : mosquitto_connect(Client, Req.host, Req.port, kKeepAliveS);
    if (rc != MOSQ_ERR_SUCCESS) {
        const int saved = errno;
        DropClient();
        errno = saved;
    }
    return rc;
}

// Hands the waiting frames to the client, oldest first.
void SendWaiting() {
    for (int32_t k = 0; k < QueueCount; ++k) {
        QueuedFrame& f = At(k);
        if (f.state != kWaiting) continue;
        int mid = 0;
        Publishing = (QueueHead + k) % static_cast<int32_t>(Queue.size());
        const int rc = mosquitto_publish(Client, &mid, TopicData, f.length, f.text, Req.qos, false);
        Publishing = -1;
        if (rc != MOSQ_ERR_SUCCESS) return; // the loss shows in the next loop
        if (f.state == kWaiting) {
            f.state = kSent;
            f.mid = mid;
        }
        if (QueueCount == 0) return; // all taken at once
    }
}

void SayBack() {
    SayF("the broker %s:%d is back after %.1f s", Req.host, static_cast<int>(Req.port), Timer() - LostAtS);
    if (DroppedSinceLoss > 0)
        SayF("%lu frames were dropped while it was away: the queue holds %d",
             static_cast<unsigned long>(DroppedSinceLoss), static_cast<int>(Queue.size()));
    DroppedSinceLoss = 0;
    QueueFullSaid = 0;
}

} // namespace

int MqttAvailable() {
    return 1;
}

int MqttOpen(const MqttRequest& request, const char* password, MqttSayFn say) {
    if (Opened) MqttClose(0.0);
    Say = say;
    Req = request;
    std::snprintf(Password, sizeof Password, "%s", password != nullptr ? password : "");
    std::snprintf(TopicData, sizeof TopicData, "%s/data", Req.topic);
    std::snprintf(TopicStatus, sizeof TopicStatus, "%s/status", Req.topic);
    std::snprintf(TopicIdentity, sizeof TopicIdentity, "%s/identity", Req.topic);
    std::snprintf(TopicAlarm, sizeof TopicAlarm, "%s/alarm", Req.topic);
    AlarmText[0] = '\0';
    AlarmKnown = 0;
    Queue.assign(static_cast<size_t>(Req.queueFrames > 0 ? Req.queueFrames : kDefaultQueueFrames),
                 QueuedFrame{});
    QueueHead = 0;
    QueueCount = 0;
    Connected = 0;
    ConnackCode = -1;
    LinkLost = 0;
    EverConnected = 0;
    NextAttemptS = 0.0;
    DroppedSinceLoss = 0;
    FramesDropped = 0;
    QueueFullSaid = 0;
    RefusalSaid = false;
    SilenceSaid = false;
    OfflineMid = -1;
    OfflineAcked = 0;
    ConnectAsync = 0;
    mosquitto_lib_init();
    Opened = 1;
    return 0;
}

// A broker that is not there or refuses is said; the caller ends.
int MqttConnectWaiting() {
    const int rc = StartConnection();
    if (rc != MOSQ_ERR_SUCCESS) {
        SayF("cannot connect to the broker %s:%d: %s", Req.host, static_cast<int>(Req.port), ErrorText(rc));
        return -1;
    }
    const double deadline = Timer() + kConnackWaitS;
    while (ConnackCode < 0 && Timer() < deadline) {
        const int loop = mosquitto_loop(Client, kSliceMs, 1);
        if (loop != MOSQ_ERR_SUCCESS && ConnackCode < 0) {
            if (loop == MOSQ_ERR_ERRNO && errno == 0)
                SayF("the broker %s:%d closed the connection before it answered: is it an MQTT broker, "
                     "with TLS (--cafile) where it wants TLS?",
                     Req.host, static_cast<int>(Req.port));
            else
                SayF("the broker %s:%d closed the connection: %s", Req.host, static_cast<int>(Req.port),
                     ErrorText(loop));
            DropClient();
            return -1;
        }
    }
    if (ConnackCode != 0) {
        if (ConnackCode < 0)
            SayF("no answer from the broker %s:%d after %.1f s", Req.host, static_cast<int>(Req.port),
                 kConnackWaitS);
        else
            SayF("the broker %s:%d refused the connection: %s", Req.host, static_cast<int>(Req.port),
                 mosquitto_connack_string(ConnackCode));
        DropClient();
        return -1;
    }
    EverConnected = 1;
    return 0;
}

void MqttConnectLater() {
    ConnectAsync = 1;
    NextAttemptS = 0.0;
    SayF("connecting to the broker %s:%d", Req.host, static_cast<int>(Req.port));
}

void MqttService(int timeoutMs) {
    if (!Opened) return;
    if (Client == nullptr) {
        if (Timer() < NextAttemptS) return;
        if (StartConnection() != MOSQ_ERR_SUCCESS) {
            NextAttemptS = Timer() + kRetryS;
            return;
        }
    }
    const int wasConnected = Connected;
    const int rc = mosquitto_loop(Client, timeoutMs, 1);
    if (!wasConnected && Connected && EverConnected) SayBack();
    if (!wasConnected && Connected && !EverConnected && ConnectAsync)
        SayF("connected to the broker %s:%d", Req.host, static_cast<int>(Req.port));
    if (Connected) {
        EverConnected = 1;
        SilenceSaid = false;
    }
    // a host that does not answer at all never ends the TCP connect by itself
    const bool silent = !Connected && ConnackCode < 0 && Timer() - AttemptStartS > kConnackWaitS;
    if (rc != MOSQ_ERR_SUCCESS || LinkLost || (ConnackCode > 0) || silent) {
        if (wasConnected || Connected) {
            LostAtS = Timer();
            SayF("lost the broker %s:%d: connecting again, frames wait in a queue of %d", Req.host,
                 static_cast<int>(Req.port), static_cast<int>(Queue.size()));
        }
        if (silent && !SilenceSaid)
            SayF("no answer from the broker %s:%d after %.1f s; trying again", Req.host,
                 static_cast<int>(Req.port), kConnackWaitS);
        SilenceSaid = SilenceSaid || silent;
        // a broker back that turns the client away (its users changed, say) is said once
        if (ConnackCode > 0 && !RefusalSaid)
            SayF("the broker %s:%d refused the connection: %s; trying again", Req.host,
                 static_cast<int>(Req.port), mosquitto_connack_string(ConnackCode));
        RefusalSaid = ConnackCode > 0;
        DropClient();
        NextAttemptS = Timer() + kRetryS;
        return;
    }
    if (Connected) SendWaiting();
}

void MqttQueueFrame(const MeasuredFrame& frame) {
    if (!Opened) return;
    if (QueueCount == static_cast<int32_t>(Queue.size())) {
        ++FramesDropped;
        ++DroppedSinceLoss;
        if (!QueueFullSaid)
            SayF("the queue of %d frames is full: new frames are dropped until the broker takes them",
                 static_cast<int>(Queue.size()));
        QueueFullSaid = 1;
        return;
    }
    QueuedFrame& f = At(QueueCount);
    const int length = FormatDataLine(f.text, sizeof f.text, kFormatJsonl, frame);
    if (length <= 0) return;
    f.length = length - 1; // the message without its line end
    f.state = kWaiting;
    f.mid = 0;
    ++QueueCount;
}

void MqttSetAlarm(const char* text) {
    if (!Opened) return;
    std::snprintf(AlarmText, sizeof AlarmText, "%s", text != nullptr ? text : "");
    AlarmKnown = 1;
    if (Client != nullptr && Connected)
        mosquitto_publish(Client, nullptr, TopicAlarm, static_cast<int>(std::strlen(AlarmText)), AlarmText,
                          kStatusQos, true);
}

void MqttClose(double waitS) {
    if (!Opened) return;
    const double deadline = Timer() + waitS;
    while (Timer() < deadline && (Client == nullptr || !Connected || QueueCount > 0)) {
        MqttService(Client != nullptr ? kSliceMs : 0);
        if (Client == nullptr) Sleep(kSliceMs);
        ProcessSystemEvents();
    }
    if (Client != nullptr && Connected) {
        mosquitto_publish(Client, &OfflineMid, TopicStatus, static_cast<int>(sizeof kOffline - 1), kOffline,
                          kStatusQos, true);
        while (Timer() < deadline && Connected && !OfflineAcked)
            mosquitto_loop(Client, kSliceMs, 1);
        mosquitto_disconnect(Client);
        mosquitto_loop(Client, kSliceMs, 1);
    }
    if (QueueCount > 0)
        SayF("%d frames did not reach the broker %s:%d", static_cast<int>(QueueCount), Req.host,
             static_cast<int>(Req.port));
    if (FramesDropped > 0)
        SayF("%lu frames were dropped in all: the queue was full", static_cast<unsigned long>(FramesDropped));
    DropClient();
    mosquitto_lib_cleanup();
    Queue.clear();
    Queue.shrink_to_fit();
    QueueCount = 0;
    Opened = 0;
    std::memset(Password, 0, sizeof Password);
}

int MqttIsOpen() {
    return Opened;
}
int MqttIsConnected() {
    return Connected;
}
int32_t MqttQueued() {
    return QueueCount;
}
uint32_t MqttFramesDropped() {
    return FramesDropped;
}

#endif
