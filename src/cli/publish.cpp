// SPDX-License-Identifier: GPL-3.0-or-later
// korvex publish: every data frame of the sensor as one JSON message (the object of
// korvex read --format jsonl) on PREFIX/data of an MQTT broker; PREFIX/status retained
// "online" while connected and "offline" as the broker's last will and at a clean end;
// the sensor's identification retained on PREFIX/identity. While the broker is away the
// frames wait in a bounded queue and the client connects again by itself.
#include "cli/publish.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "link/com232.h"
#include "link/frame.h"
#include "link/linkstate.h"
#include "live/dataframe.h"
#include "params/transfer.h"
#include "plant/modbus.h"
#include "plant/mqtt.h"
#include "ui/ui.h"

PublishRequest Pub;

namespace {

constexpr long kMaxPort = 65535;
constexpr long kMaxQueueFrames = 1000000;
constexpr long kMaxCount = 2000000000;
constexpr int kPasswordBytes = 256;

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

// [HOST:]PORT of the Modbus server: a port alone listens on every address.
int TakeModbus(const char* arg, const char* value) {
    const char* colon = std::strrchr(value, ':');
    const char* portText = colon != nullptr ? colon + 1 : value;
    const size_t hostLen = colon != nullptr ? static_cast<size_t>(colon - value) : 0;
    long n = 0;
    if ((colon != nullptr && (hostLen == 0 || hostLen >= sizeof Pub.modbusHost)) ||
        !ParseLong(portText, 1, kMaxPort, &n)) {
        CliError("%s wants [HOST:]PORT with a port 1 to %ld, not \"%s\"", arg, kMaxPort, value);
        return kExitUsage;
    }
    std::memcpy(Pub.modbusHost, value, hostLen);
    Pub.modbusHost[hostLen] = '\0';
    Pub.modbusPort = static_cast<int32_t>(n);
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

void SayOnStderr(const char* text) {
    CliError("%s", text);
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
    {"modbus", true, TakeModbus},
};
const size_t kPublishOptionCount = sizeof kPublishOptions / sizeof kPublishOptions[0];

const CliOption kServeOptions[] = {
    {"modbus", true, TakeModbus},
    {"interval", true, TakeInterval},
    {"reconnect", false, TakeReconnect},
};
const size_t kServeOptionCount = sizeof kServeOptions / sizeof kServeOptions[0];

int CheckServeRequest() {
    if (Pub.modbusPort == 0) {
        CliError("serve: give the server's port, --modbus [HOST:]PORT");
        return kExitUsage;
    }
    return kExitOk;
}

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
    if (Pub.cafile[0] != '\0' && CheckMqttCaFile(Pub.cafile, SayOnStderr) != 0) return kExitUsage;
    if (Pub.passwordFile[0] != '\0' &&
        ReadMqttPassword(Pub.passwordFile, Password, sizeof Password, "korvex", SayOnStderr) != 0)
        return kExitUsage;
    if (Pub.passwordFile[0] != '\0' && Pub.cafile[0] == '\0')
        CliError("warning: without --cafile (TLS) the password goes to the broker %s:%d unencrypted",
                 Pub.host, static_cast<int>(Pub.port));
    return kExitOk;
}

namespace {

constexpr double kFlushWaitS = 5.0;   // at the end, for the broker to take what is queued
constexpr double kSensorRetryS = 1.0; // between two connection attempts while the sensor is away
constexpr int kSliceMs = 10;          // longest sleep on the broker's socket within a wait

volatile std::sig_atomic_t StopRequested = 0;

void OnStopSignal(int) {
    StopRequested = 1;
}

// Waits the given time while serving the broker and the sensor link.
void WaitServing(double seconds) {
    const double end = Timer() + seconds;
    do {
        const double leftMs = (end - Timer()) * 1000.0;
        const int ms = leftMs <= 0.0 ? 0 : (leftMs < kSliceMs ? static_cast<int>(leftMs) : kSliceMs);
        MqttService(ms);
        ProcessSystemEvents();
    } while (Timer() < end && !StopRequested);
}

// The sensor link again after a failed exchange, until it answers or the command is stopped.
void ReconnectSensor() {
    CliError("the sensor does not answer: connecting again every %.0f s", kSensorRetryS);
    for (int32_t attempt = 1;; ++attempt) {
        CloseLink();
        NoteLinkReconnecting(attempt);
        WaitServing(kSensorRetryS);
        if (StopRequested) return;
        if (!OpenLink()) continue;
        IdentifySensor();
        if (LinkOk == 1) break;
    }
    CliError("the sensor answers again");
}

// The Modbus server when one is asked for; 0, or kExitUsage said.
int StartServer() {
    if (Pub.modbusPort == 0) return kExitOk;
    if (StartModbusServer(Pub.modbusHost, Pub.modbusPort, SayOnStderr) != 0) return kExitUsage;
    AddFrameConsumer(ModbusTakeFrame);
    return kExitOk;
}

// A frame every interval, handed to the consumers, until stopped or count frames.
int RunFrames() {
    int status = kExitOk;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#if defined(SIGPIPE)
    std::signal(SIGPIPE, SIG_IGN); // a peer gone in the middle of a write is a loss, not an end
#endif
    RunFlag = 1; // the acquisition runs (the server's discrete input 2)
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
        HandFrameToConsumers(frame);
        WaitServing(Cli.intervalS - (Timer() - cycleStart));
    }
    RunFlag = 0;
    RemoveFrameConsumer(ModbusTakeFrame);
    StopModbusServer();
    return status;
}

} // namespace

int RunPublish() {
    if (!MqttAvailable()) {
        CliError("publish: this korvex was built without an MQTT client (libmosquitto)");
        return kExitUsage;
    }
    int status = ConnectSensor();
    if (status != kExitOk) return status;
    MqttOpen(Pub, Password, SayOnStderr);
    if (MqttConnectWaiting() != 0) {
        MqttClose(0.0);
        return kExitSensor;
    }
    if (StartServer() != kExitOk) {
        MqttClose(kFlushWaitS);
        return kExitUsage;
    }
    AddFrameConsumer(MqttQueueFrame);
    status = RunFrames();
    RemoveFrameConsumer(MqttQueueFrame);
    MqttClose(kFlushWaitS);
    return status;
}

int RunServe() {
    int status = ConnectSensor();
    if (status != kExitOk) return status;
    if (StartServer() != kExitOk) return kExitUsage;
    return RunFrames();
}
