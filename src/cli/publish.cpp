// korvex publish: every data frame of the sensor as one JSON message (the object of
// korvex read --format jsonl) on PREFIX/data of an MQTT broker; PREFIX/status retained
// "online" while connected and "offline" as the broker's last will and at a clean end;
// the sensor's identification retained on PREFIX/identity. While the broker is away the
// frames wait in a bounded queue and the client connects again by itself.
#include "cli/publish.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "link/com232.h"
#include "link/frame.h"
#include "live/dataframe.h"
#include "monrec/dataformats.h"
#include "params/transfer.h"
#include "ui/ui.h"

#if defined(KORVEX_HAVE_MQTT)
#include <mosquitto.h>
#endif

PublishRequest Pub;

namespace {

constexpr long kMaxPort = 65535;
constexpr long kMaxQueueFrames = 1000000;
constexpr long kMaxCount = 2000000000;
constexpr int kPasswordBytes = 256;
constexpr unsigned kModeBits = 07777;
constexpr unsigned kGroupOtherBits = 0077; // any access for the file's group or others

} // namespace

namespace {

int TakeText(const char* arg, const char* value, char* out, size_t size) {
    if (CopyArg(out, size, value) && value[0] != '\0') return kExitOk;
    CliError("%s wants a text of 1 to %d bytes", arg, static_cast<int>(size) - 1);
    return kExitUsage;
}

int TakeTopic(const char* arg, const char* value) {
    return TakeText(arg, value, Pub.topic, sizeof Pub.topic);
}

int TakeClientId(const char* arg, const char* value) {
    return TakeText(arg, value, Pub.clientId, sizeof Pub.clientId);
}

int TakeUsername(const char* arg, const char* value) {
    return TakeText(arg, value, Pub.username, sizeof Pub.username);
}

int TakePasswordFile(const char* arg, const char* value) {
    return TakeText(arg, value, Pub.passwordFile, sizeof Pub.passwordFile);
}

int TakeCafile(const char* arg, const char* value) {
    return TakeText(arg, value, Pub.cafile, sizeof Pub.cafile);
}

int TakeReconnect(const char*, const char*) {
    Pub.reconnect = 1;
    return kExitOk;
}

int TakeBroker(const char* arg, const char* value) {
    const char* colon = std::strrchr(value, ':');
    const size_t hostLen = colon != nullptr ? static_cast<size_t>(colon - value) : 0;
    long n = 0;
    if (colon == nullptr || hostLen == 0 || hostLen >= sizeof Pub.host ||
        !ParseLong(colon + 1, 1, kMaxPort, &n)) {
        SayBadHostPort(arg, value, kMaxPort);
        return kExitUsage;
    }
    std::memcpy(Pub.host, value, hostLen);
    Pub.host[hostLen] = '\0';
    Pub.port = static_cast<int32_t>(n);
    return kExitOk;
}

int TakeQos(const char*, const char* value) {
    long n = 0;
    if (!ParseLong(value, 0, 1, &n)) {
        CliError("--qos wants 0 or 1, not \"%s\"", value);
        return kExitUsage;
    }
    Pub.qos = static_cast<int32_t>(n);
    return kExitOk;
}

int TakeQueue(const char*, const char* value) {
    long n = 0;
    if (!ParseLong(value, 1, kMaxQueueFrames, &n)) {
        CliError("--queue wants a number of frames 1 to %ld, not \"%s\"", kMaxQueueFrames, value);
        return kExitUsage;
    }
    Pub.queueFrames = static_cast<int32_t>(n);
    return kExitOk;
}

int TakeCount(const char*, const char* value) {
    long n = 0;
    if (!ParseLong(value, 1, kMaxCount, &n)) {
        CliError("--count wants a number 1 to %ld, not \"%s\"", kMaxCount, value);
        return kExitUsage;
    }
    Pub.count = static_cast<int32_t>(n);
    return kExitOk;
}

int TakeInterval(const char*, const char* value) {
    if (ParseSeconds(value, &Cli.intervalS)) return kExitOk;
    CliError("--interval wants seconds 0 to 86400, not \"%s\"", value);
    return kExitUsage;
}

char Password[kPasswordBytes];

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

// The password from the first line of its file. The file is the owner's secret, as
// ssh holds its keys: one that its group or others may read or write, or that belongs
// to another user than the one korvex runs as (or root), is refused with the mend.
int ReadPassword() {
    if (Pub.passwordFile[0] == '\0') return kExitOk;
    std::FILE* f = OpenUtf8File(Pub.passwordFile, "rb");
    if (f == nullptr) {
        CliError("cannot read the password file %s: %s", Pub.passwordFile, std::strerror(errno));
        return kExitUsage;
    }
#if !defined(_WIN32)
    struct stat st {};
    const bool stated = fstat(fileno(f), &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        CliError("the password file %s is not a file", Pub.passwordFile);
        std::fclose(f);
        return kExitUsage;
    }
    const unsigned mode = static_cast<unsigned>(st.st_mode) & kModeBits;
    if ((mode & kGroupOtherBits) != 0 && !IsServiceCredential(Pub.passwordFile)) {
        CliError("the password file %s is open to others than its owner (mode %04o); make it its owner's "
                 "alone: chmod 600 %s",
                 Pub.passwordFile, mode, Pub.passwordFile);
        std::fclose(f);
        return kExitUsage;
    }
    if (st.st_uid != geteuid() && st.st_uid != 0) {
        CliError("the password file %s belongs to another user (uid %u); it must be the file of the user "
                 "korvex runs as (uid %u) or of root",
                 Pub.passwordFile, static_cast<unsigned>(st.st_uid), static_cast<unsigned>(geteuid()));
        std::fclose(f);
        return kExitUsage;
    }
#endif
    const bool got = std::fgets(Password, sizeof Password, f) != nullptr;
    std::fclose(f);
    Password[got ? std::strcspn(Password, "\r\n") : 0] = '\0';
    if (Password[0] == '\0') {
        CliError("the password file %s holds no password on its first line", Pub.passwordFile);
        return kExitUsage;
    }
    return kExitOk;
}

// A CA file that cannot be read is said before anything is connected (the TLS
// library would only call it an invalid argument).
int CheckCaFile() {
    if (Pub.cafile[0] == '\0') return kExitOk;
    std::FILE* f = OpenUtf8File(Pub.cafile, "rb");
    if (f == nullptr) {
        CliError("cannot read the CA file %s (--cafile): %s", Pub.cafile, std::strerror(errno));
        return kExitUsage;
    }
#if !defined(_WIN32)
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        CliError("the CA file %s (--cafile) is not a file", Pub.cafile);
        std::fclose(f);
        return kExitUsage;
    }
#endif
    std::fclose(f);
    return kExitOk;
}

} // namespace

const CliOption kPublishOptions[] = {
    {"mqtt", true, TakeBroker},
    {"topic", true, TakeTopic},
    {"qos", true, TakeQos},
    {"interval", true, TakeInterval},
    {"count", true, TakeCount},
    {"client-id", true, TakeClientId},
    {"username", true, TakeUsername},
    {"password-file", true, TakePasswordFile},
    {"cafile", true, TakeCafile},
    {"queue", true, TakeQueue},
    {"reconnect", false, TakeReconnect},
};
const size_t kPublishOptionCount = sizeof kPublishOptions / sizeof kPublishOptions[0];

int CheckPublishRequest() {
    if (Pub.host[0] == '\0' || Pub.topic[0] == '\0') {
        CliError("publish: give the broker and the topic, --mqtt HOST:PORT --topic PREFIX");
        return kExitUsage;
    }
    if (std::strpbrk(Pub.topic, "+#") != nullptr) {
        CliError(
            "publish: the topic prefix \"%s\" holds a wildcard (+ or #); a topic to publish on holds none",
            Pub.topic);
        return kExitUsage;
    }
    if (Pub.passwordFile[0] != '\0' && Pub.username[0] == '\0') {
        CliError("publish: --password-file goes with --username");
        return kExitUsage;
    }
    if (CheckCaFile() != kExitOk || ReadPassword() != kExitOk) return kExitUsage;
    if (Pub.passwordFile[0] != '\0' && Pub.cafile[0] == '\0')
        CliError("warning: without --cafile (TLS) the password goes to the broker %s:%d unencrypted",
                 Pub.host, static_cast<int>(Pub.port));
    return kExitOk;
}

#if !defined(KORVEX_HAVE_MQTT)

int RunPublish() {
    CliError("publish: this korvex was built without an MQTT client (libmosquitto)");
    return kExitUsage;
}

#else

namespace {

constexpr int kKeepAliveS = 10;
constexpr double kConnackWaitS = 5.0; // for the broker's answer to a connection
constexpr double kRetryS = 0.25;      // between two connection attempts while the broker is away
constexpr double kFlushWaitS = 5.0;   // at the end, for the broker to take what is queued
constexpr double kSensorRetryS = 1.0; // between two connection attempts while the sensor is away
constexpr int kSliceMs = 10;          // longest sleep on the broker's socket within a wait
constexpr int kStatusQos = 1;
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
double LostAtS = 0.0;
uint32_t DroppedSinceLoss = 0;
uint32_t FramesDropped = 0;
int QueueFullSaid = 0;
bool RefusalSaid = false;
int OfflineMid = -1;
int OfflineAcked = 0;

char TopicData[kTopicRoomBytes];
char TopicStatus[kTopicRoomBytes];
char TopicIdentity[kTopicRoomBytes];

volatile std::sig_atomic_t StopRequested = 0;

void OnStopSignal(int) {
    StopRequested = 1;
}

QueuedFrame& At(int32_t k) {
    return Queue[static_cast<size_t>((QueueHead + k) % static_cast<int32_t>(Queue.size()))];
}

void OnConnect(mosquitto* mosq, void*, int rc) {
    ConnackCode = rc;
    if (rc != 0) return;
    Connected = 1;
    mosquitto_publish(mosq, nullptr, TopicStatus, static_cast<int>(sizeof kOnline - 1), kOnline, kStatusQos,
                      true);
    mosquitto_publish(mosq, nullptr, TopicIdentity, static_cast<int>(std::strlen(IdentShown)), IdentShown,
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

// A new client and its TCP connection; the broker's answer comes in ServiceBroker.
int StartConnection() {
    Client = mosquitto_new(Pub.clientId[0] != '\0' ? Pub.clientId : nullptr, true, nullptr);
    if (Client == nullptr) return MOSQ_ERR_NOMEM;
    mosquitto_connect_callback_set(Client, OnConnect);
    mosquitto_disconnect_callback_set(Client, OnDisconnect);
    mosquitto_publish_callback_set(Client, OnPublish);
    int rc = mosquitto_will_set(Client, TopicStatus, static_cast<int>(sizeof kOffline - 1), kOffline,
                                kStatusQos, true);
    if (rc == MOSQ_ERR_SUCCESS && Pub.username[0] != '\0')
        rc =
            mosquitto_username_pw_set(Client, Pub.username, Pub.passwordFile[0] != '\0' ? Password : nullptr);
    if (rc == MOSQ_ERR_SUCCESS && Pub.cafile[0] != '\0')
        rc = mosquitto_tls_set(Client, Pub.cafile, nullptr, nullptr, nullptr, nullptr);
    // small messages leave at once, not held back until the broker acknowledges the last
    // segment (at QoS 0 it sends nothing back to carry that)
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_int_option(Client, MOSQ_OPT_TCP_NODELAY, 1);
    ConnackCode = -1;
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_connect(Client, Pub.host, Pub.port, kKeepAliveS);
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
        const int rc = mosquitto_publish(Client, &mid, TopicData, f.length, f.text, Pub.qos, false);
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
    CliError("the broker %s:%d is back after %.1f s", Pub.host, static_cast<int>(Pub.port),
             Timer() - LostAtS);
    if (DroppedSinceLoss > 0)
        CliError("%lu frames were dropped while it was away: the queue holds %d",
                 static_cast<unsigned long>(DroppedSinceLoss), static_cast<int>(Queue.size()));
    DroppedSinceLoss = 0;
    QueueFullSaid = 0;
}

// The broker's socket for at most timeoutMs, a new connection when the last one ended.
void ServiceBroker(int timeoutMs) {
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
    if (Connected) EverConnected = 1;
    if (rc != MOSQ_ERR_SUCCESS || LinkLost || (ConnackCode > 0)) {
        if (wasConnected || Connected) {
            LostAtS = Timer();
            CliError("lost the broker %s:%d: connecting again, frames wait in a queue of %d", Pub.host,
                     static_cast<int>(Pub.port), static_cast<int>(Queue.size()));
        }
        // a broker back that turns the client away (its users changed, say) is said once
        if (ConnackCode > 0 && !RefusalSaid)
            CliError("the broker %s:%d refused the connection: %s; trying again", Pub.host,
                     static_cast<int>(Pub.port), mosquitto_connack_string(ConnackCode));
        RefusalSaid = ConnackCode > 0;
        DropClient();
        NextAttemptS = Timer() + kRetryS;
        return;
    }
    if (Connected) SendWaiting();
}

// The frame as one JSON object at the end of the queue; counted and said when it is full.
void QueueFrame(const MeasuredFrame& frame) {
    if (QueueCount == static_cast<int32_t>(Queue.size())) {
        ++FramesDropped;
        ++DroppedSinceLoss;
        if (!QueueFullSaid)
            CliError("the queue of %d frames is full: new frames are dropped until the broker takes them",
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

// Waits the given time while serving the broker and the sensor link.
void WaitServing(double seconds) {
    const double end = Timer() + seconds;
    do {
        const double leftMs = (end - Timer()) * 1000.0;
        const int ms = leftMs <= 0.0 ? 0 : (leftMs < kSliceMs ? static_cast<int>(leftMs) : kSliceMs);
        if (Client != nullptr) {
            ServiceBroker(ms);
        } else {
            ServiceBroker(0);
            if (ms > 0) Sleep(ms);
        }
        ProcessSystemEvents();
    } while (Timer() < end && !StopRequested);
}

// The first connection: a broker that is not there or refuses ends the command.
int ConnectBroker() {
    const int rc = StartConnection();
    if (rc != MOSQ_ERR_SUCCESS) {
        CliError("cannot connect to the broker %s:%d: %s", Pub.host, static_cast<int>(Pub.port),
                 ErrorText(rc));
        return kExitSensor;
    }
    const double deadline = Timer() + kConnackWaitS;
    while (ConnackCode < 0 && Timer() < deadline) {
        const int loop = mosquitto_loop(Client, kSliceMs, 1);
        if (loop != MOSQ_ERR_SUCCESS && ConnackCode < 0) {
            if (loop == MOSQ_ERR_ERRNO && errno == 0)
                CliError("the broker %s:%d closed the connection before it answered: is it an MQTT broker, "
                         "with TLS (--cafile) where it wants TLS?",
                         Pub.host, static_cast<int>(Pub.port));
            else
                CliError("the broker %s:%d closed the connection: %s", Pub.host, static_cast<int>(Pub.port),
                         ErrorText(loop));
            DropClient();
            return kExitSensor;
        }
    }
    if (ConnackCode != 0) {
        if (ConnackCode < 0)
            CliError("no answer from the broker %s:%d after %.1f s", Pub.host, static_cast<int>(Pub.port),
                     kConnackWaitS);
        else
            CliError("the broker %s:%d refused the connection: %s", Pub.host, static_cast<int>(Pub.port),
                     mosquitto_connack_string(ConnackCode));
        DropClient();
        return kExitSensor;
    }
    EverConnected = 1;
    return kExitOk;
}

// "offline" on the status topic, what is queued handed over, then a clean disconnect.
void FinishBroker() {
    const double deadline = Timer() + kFlushWaitS;
    while (Timer() < deadline && (Client == nullptr || !Connected || QueueCount > 0))
        WaitServing(static_cast<double>(kSliceMs) / 1000.0);
    if (Client != nullptr && Connected) {
        mosquitto_publish(Client, &OfflineMid, TopicStatus, static_cast<int>(sizeof kOffline - 1), kOffline,
                          kStatusQos, true);
        while (Timer() < deadline && Connected && !OfflineAcked)
            mosquitto_loop(Client, kSliceMs, 1);
        mosquitto_disconnect(Client);
        mosquitto_loop(Client, kSliceMs, 1);
    }
    if (QueueCount > 0)
        CliError("%d frames did not reach the broker %s:%d", static_cast<int>(QueueCount), Pub.host,
                 static_cast<int>(Pub.port));
    if (FramesDropped > 0)
        CliError("%lu frames were dropped in all: the queue was full",
                 static_cast<unsigned long>(FramesDropped));
    DropClient();
}

// The sensor link again after a failed exchange, until it answers or the command is stopped.
void ReconnectSensor() {
    CliError("the sensor does not answer: connecting again every %.0f s", kSensorRetryS);
    for (;;) {
        CloseLink();
        WaitServing(kSensorRetryS);
        if (StopRequested) return;
        if (!OpenLink()) continue;
        IdentifySensor();
        if (LinkOk == 1) break;
    }
    CliError("the sensor answers again");
}

} // namespace

int RunPublish() {
    std::snprintf(TopicData, sizeof TopicData, "%s/data", Pub.topic);
    std::snprintf(TopicStatus, sizeof TopicStatus, "%s/status", Pub.topic);
    std::snprintf(TopicIdentity, sizeof TopicIdentity, "%s/identity", Pub.topic);
    Queue.assign(static_cast<size_t>(Pub.queueFrames), QueuedFrame{});

    int status = ConnectSensor();
    if (status != kExitOk) return status;
    mosquitto_lib_init();
    status = ConnectBroker();
    if (status != kExitOk) {
        mosquitto_lib_cleanup();
        return status;
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#if defined(SIGPIPE)
    std::signal(SIGPIPE, SIG_IGN); // a broker gone in the middle of a write is a loss, not an end
#endif
    for (int32_t i = 1; !StopRequested && (Pub.count == 0 || i <= Pub.count); ++i) {
        const double cycleStart = Timer();
        BuildRequest(kCmdReadData, 0, 0, 0);
        DataTransaction();
        if (BytesOutstanding != 0) {
            if (!Pub.reconnect) {
                char step[kTransferStepBytes];
                std::snprintf(step, sizeof step, "data request %d", static_cast<int>(i));
                ReportExchangeFailure(step, false);
                status = kExitSensor;
                break;
            }
            ReconnectSensor();
            --i; // the frame is still to come
            continue;
        }
        UnpackAnswerWords();
        MeasuredFrame frame{};
        DecodeAnswerWords(AnswerWords, &frame);
        QueueFrame(frame);
        WaitServing(Cli.intervalS - (Timer() - cycleStart));
    }
    FinishBroker();
    mosquitto_lib_cleanup();
    return status;
}

#endif
