// SPDX-License-Identifier: GPL-3.0-or-later
// PLANTP: the plant link. The publisher and the server take the frames the program
// shows (AddFrameConsumer) and are served between frames by a short tick of the event
// processing, so neither the window nor GO ever waits for the broker or a client.
#include "shell/plantlink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/linkstate.h"
#include "live/dataframe.h"
#include "monrec/quality.h"
#include "plant/modbus.h"
#include "plant/mqtt.h"
#include "plant/ticks.h"
#include "shell/statusline.h"
#include "ui/panels.h"
#include "ui/ui.h"

char PlantSettingsPath[kPathBufferBytes];

namespace {

constexpr int kTickMs = 10;           // the broker's socket is looked at this often between frames
constexpr double kStateEveryS = 0.25; // the panel's state line is brought up to date this often
constexpr double kCloseWaitS = 1.0;   // at the end or a switch off, for "offline" to reach the broker
constexpr long kMaxPort = 65535;
constexpr int kLineMax = 4200;
constexpr int kSaidBytes = 1200;
constexpr int kAlarmJsonBytes = 2048;
constexpr int kStateBytes = 160;
constexpr int32_t kDefaultModbusPort = 1502;

const char kKeyPublish[] = "PUBLISH";
const char kKeyBroker[] = "BROKER";
const char kKeyTopic[] = "TOPIC";
const char kKeyQos[] = "QOS";
const char kKeyClientId[] = "CLIENT_ID";
const char kKeyUser[] = "USER";
const char kKeyPasswordFile[] = "PASSWORD_FILE";
const char kKeyCaFile[] = "CA_FILE";
const char kKeyModbus[] = "MODBUS";
const char kKeyModbusPort[] = "MODBUS_PORT";

char Said[kSaidBytes]; // what a check said, for the popup
double NextStateS = 0.0;
char LastState[kStateBytes];

void SayInStatusLine(const char* text) {
    ShowStatusLineF("MQTT: %s", text);
}

void SayIntoPopup(const char* text) {
    std::snprintf(Said, sizeof Said, "%s", text);
}

void Tick() {
    MqttService(0);
    if (Timer() >= NextStateS) {
        NextStateS = Timer() + kStateEveryS;
        ShowPlantState();
    }
}

void TicksAsNeeded() {
    if (MqttIsOpen() || ModbusIsServing()) {
        StartPlantTicks(Tick, kTickMs);
    } else {
        StopPlantTicks();
        ShowPlantState();
    }
}

// Each frame leaves at once: a frame shown is a frame on the wire to the broker.
void PublishFrame(const MeasuredFrame& frame) {
    MqttQueueFrame(frame);
    MqttService(0);
}

// A text of a JSON string without its quotes.
int JsonText(char* out, size_t size, const char* in) {
    size_t n = 0;
    for (; *in != '\0' && n + 3 < size; ++in) {
        if (*in == '"' || *in == '\\') out[n++] = '\\';
        out[n++] = static_cast<unsigned char>(*in) < 0x20 ? ' ' : *in;
    }
    out[n] = '\0';
    return static_cast<int>(n);
}

// The open alarms as one retained message on PREFIX/alarm; none open clears it.
void AlarmsToPlant() {
    SetModbusAlarm(OpenAlarmCount > 0);
    if (!MqttIsOpen()) return;
    if (OpenAlarmCount == 0) {
        MqttSetAlarm(nullptr);
        return;
    }
    char json[kAlarmJsonBytes];
    int used = std::snprintf(json, sizeof json, "{\"open\":%d,\"alarms\":[", OpenAlarmCount);
    for (int i = 0; i < OpenAlarmCount && used < static_cast<int>(sizeof json); ++i) {
        const MonitorAlarm& a = OpenAlarms[i];
        char rule[200];
        JsonText(rule, sizeof rule, RunRuleText(a.rule));
        used += std::snprintf(json + used, sizeof json - static_cast<size_t>(used),
                              "%s{\"rule\":\"%s\",\"part\":%d,\"gf\":%.1f,\"time\":\"%s\",\"parts\":%d}",
                              i > 0 ? "," : "", rule, static_cast<int>(a.part), a.gf, a.time,
                              static_cast<int>(a.parts));
    }
    if (used < static_cast<int>(sizeof json))
        std::snprintf(json + used, sizeof json - static_cast<size_t>(used), "]}");
    MqttSetAlarm(json);
}

// HOST:PORT into the request; 0, or -1 said.
int TakeBroker(const char* text, MqttRequest* r) {
    const char* colon = std::strrchr(text, ':');
    const size_t hostLen = colon != nullptr ? static_cast<size_t>(colon - text) : 0;
    char* end = nullptr;
    const long port = colon != nullptr ? std::strtol(colon + 1, &end, 10) : 0;
    if (colon == nullptr || hostLen == 0 || hostLen >= sizeof r->host || end == colon + 1 || *end != '\0' ||
        port < 1 || port > kMaxPort) {
        std::snprintf(Said, sizeof Said, "BROKER wants HOST:PORT (a port 1 to %ld), not \"%s\"", kMaxPort,
                      text);
        return -1;
    }
    std::memcpy(r->host, text, hostLen);
    r->host[hostLen] = '\0';
    r->port = static_cast<int32_t>(port);
    return 0;
}

// The panel's MQTT fields into a request; 0, or -1 with Said filled.
int ReadMqttFields(MqttRequest* r, char* broker, size_t brokerSize) {
    *r = MqttRequest{};
    GetCtrlVal(hPLANTP, PLANTP_BROKER, broker, brokerSize);
    GetCtrlVal(hPLANTP, PLANTP_TOPIC, r->topic);
    int qos = 0;
    GetCtrlVal(hPLANTP, PLANTP_QOS, &qos);
    r->qos = qos == 1 ? 1 : 0;
    GetCtrlVal(hPLANTP, PLANTP_CLIENTID, r->clientId);
    GetCtrlVal(hPLANTP, PLANTP_USER, r->username);
    GetCtrlVal(hPLANTP, PLANTP_PASSWORDFILE, r->passwordFile);
    GetCtrlVal(hPLANTP, PLANTP_CAFILE, r->cafile);
    r->queueFrames = kDefaultQueueFrames;
    return TakeBroker(broker, r);
}

// What publishing needs, checked before anything is connected; 0, or -1 with Said filled.
int CheckMqttRequest(const MqttRequest& r, char* password, size_t size) {
    password[0] = '\0';
    if (r.topic[0] == '\0' || std::strpbrk(r.topic, "+#") != nullptr) {
        std::snprintf(Said, sizeof Said, "TOPIC PREFIX wants a topic without a wildcard (+ or #), not \"%s\"",
                      r.topic);
        return -1;
    }
    if (r.passwordFile[0] != '\0' && r.username[0] == '\0') {
        std::snprintf(Said, sizeof Said, "A PASSWORD FILE goes with a USER");
        return -1;
    }
    if (r.cafile[0] != '\0' && CheckMqttCaFile(r.cafile, SayIntoPopup) != 0) return -1;
    if (r.passwordFile[0] != '\0' &&
        ReadMqttPassword(r.passwordFile, password, size, "the program", SayIntoPopup) != 0)
        return -1;
    return 0;
}

void PopupSaid(const char* what) {
    char text[kSaidBytes + 100];
    std::snprintf(text, sizeof text, " %s is not switched on: \n %s ", what, Said);
    MessagePopup("ATTENTION!", text);
}

void StopPublishing() {
    if (!MqttIsOpen()) return;
    RemoveFrameConsumer(PublishFrame);
    MqttClose(kCloseWaitS);
    ShowStatusLine("MQTT: publishing stopped");
}

// 1 publishing (connecting in the background), 0 not (said).
int StartPublishing() {
    StopPublishing();
    MqttRequest r{};
    char broker[kHostBytes + 8];
    char password[256];
    if (ReadMqttFields(&r, broker, sizeof broker) != 0 ||
        CheckMqttRequest(r, password, sizeof password) != 0) {
        PopupSaid("PUBLISH");
        return 0;
    }
    if (MqttOpen(r, password, SayInStatusLine) != 0) {
        std::snprintf(Said, sizeof Said, "this program was built without an MQTT client (libmosquitto)");
        PopupSaid("PUBLISH");
        return 0;
    }
    std::memset(password, 0, sizeof password);
    if (r.passwordFile[0] != '\0' && r.cafile[0] == '\0')
        ShowStatusLineF("MQTT: without a CA FILE (TLS) the password goes to the broker %.120s unencrypted",
                        broker);
    MqttConnectLater();
    if (OpenAlarmCount > 0) AlarmsToPlant();
    AddFrameConsumer(PublishFrame);
    return 1;
}

void StopServing() {
    if (!ModbusIsServing()) return;
    RemoveFrameConsumer(ModbusTakeFrame);
    StopModbusServer();
    ShowStatusLine("Modbus: server stopped");
}

int StartServing() {
    StopServing();
    int port = 0;
    GetCtrlVal(hPLANTP, PLANTP_MODBUSPORT, &port);
    if (StartModbusServer("", port, SayIntoPopup) != 0) {
        PopupSaid("MODBUS SERVER");
        return 0;
    }
    SetModbusAlarm(OpenAlarmCount > 0);
    AddFrameConsumer(ModbusTakeFrame);
    ShowStatusLineF("Modbus: serving the last frame on port %d", port);
    return 1;
}

void WriteSetting(char* text, int* used, int size, const char* key, const char* value) {
    if (*used < size)
        *used += std::snprintf(text + *used, static_cast<size_t>(size - *used), "%s %s\r\n", key, value);
}

// The panel as it is, whole into the settings file; said when it cannot be written.
void SavePlantSettings() {
    if (PlantSettingsPath[0] == '\0') return;
    static char text[6 * kLineMax];
    char value[kLineMax];
    int used = 0;
    const int size = static_cast<int>(sizeof text);
    int on = 0;
    GetCtrlVal(hPLANTP, PLANTP_PUBLISH, &on);
    WriteSetting(text, &used, size, kKeyPublish, on ? "1" : "0");
    const struct {
        const char* key;
        int ctrl;
    } texts[] = {{kKeyBroker, PLANTP_BROKER},
                 {kKeyTopic, PLANTP_TOPIC},
                 {kKeyClientId, PLANTP_CLIENTID},
                 {kKeyUser, PLANTP_USER},
                 {kKeyPasswordFile, PLANTP_PASSWORDFILE},
                 {kKeyCaFile, PLANTP_CAFILE}};
    for (const auto& t : texts) {
        GetCtrlVal(hPLANTP, t.ctrl, value);
        WriteSetting(text, &used, size, t.key, value);
    }
    int n = 0;
    GetCtrlVal(hPLANTP, PLANTP_QOS, &n);
    std::snprintf(value, sizeof value, "%d", n);
    WriteSetting(text, &used, size, kKeyQos, value);
    GetCtrlVal(hPLANTP, PLANTP_MODBUS, &on);
    WriteSetting(text, &used, size, kKeyModbus, on ? "1" : "0");
    GetCtrlVal(hPLANTP, PLANTP_MODBUSPORT, &n);
    std::snprintf(value, sizeof value, "%d", n);
    WriteSetting(text, &used, size, kKeyModbusPort, value);
    if (used >= size || WriteWholeFile(PlantSettingsPath, text, used) != 0)
        ShowStatusLineF("The plant link settings cannot be written to %.140s", PlantSettingsPath);
}

// "KEY value" of one line: the value after the key and one blank, or nullptr.
const char* ValueOf(const char* line, const char* key) {
    const size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0) return nullptr;
    if (line[n] == '\0') return line + n;
    return line[n] == ' ' ? line + n + 1 : nullptr;
}

// What the switches say, started anew (MQTT, Modbus or both) or stopped, then kept.
void ApplyAndSave(bool mqtt, bool modbus) {
    int on = 0;
    if (mqtt) {
        GetCtrlVal(hPLANTP, PLANTP_PUBLISH, &on);
        if (on && !StartPublishing()) SetCtrlVal(hPLANTP, PLANTP_PUBLISH, 0);
        if (!on) StopPublishing();
    }
    if (modbus) {
        GetCtrlVal(hPLANTP, PLANTP_MODBUS, &on);
        if (on && !StartServing()) SetCtrlVal(hPLANTP, PLANTP_MODBUS, 0);
        if (!on) StopServing();
    }
    SavePlantSettings();
    TicksAsNeeded();
    ShowPlantState();
}

} // namespace

void LoadPlantLink() {
    MonitorAlarmsReaction = AlarmsToPlant;
    const int file =
        PlantSettingsPath[0] ? OpenFile(PlantSettingsPath, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII) : -1;
    if (file >= 0) {
        static char line[kLineMax + 1];
        while (ReadLine(file, line, kLineMax) >= 0) {
            const char* v = nullptr;
            if ((v = ValueOf(line, kKeyPublish)) != nullptr)
                SetCtrlVal(hPLANTP, PLANTP_PUBLISH, std::atoi(v) == 1);
            else if ((v = ValueOf(line, kKeyBroker)) != nullptr)
                SetCtrlVal(hPLANTP, PLANTP_BROKER, v);
            else if ((v = ValueOf(line, kKeyTopic)) != nullptr)
                SetCtrlVal(hPLANTP, PLANTP_TOPIC, v);
            else if ((v = ValueOf(line, kKeyQos)) != nullptr)
                SetCtrlVal(hPLANTP, PLANTP_QOS, std::atoi(v) == 1);
            else if ((v = ValueOf(line, kKeyClientId)) != nullptr)
                SetCtrlVal(hPLANTP, PLANTP_CLIENTID, v);
            else if ((v = ValueOf(line, kKeyUser)) != nullptr)
                SetCtrlVal(hPLANTP, PLANTP_USER, v);
            else if ((v = ValueOf(line, kKeyPasswordFile)) != nullptr)
                SetCtrlVal(hPLANTP, PLANTP_PASSWORDFILE, v);
            else if ((v = ValueOf(line, kKeyCaFile)) != nullptr)
                SetCtrlVal(hPLANTP, PLANTP_CAFILE, v);
            else if ((v = ValueOf(line, kKeyModbusPort)) != nullptr) {
                const int port = std::atoi(v);
                SetCtrlVal(hPLANTP, PLANTP_MODBUSPORT,
                           port >= 1 && port <= kMaxPort ? port : kDefaultModbusPort);
            } else if ((v = ValueOf(line, kKeyModbus)) != nullptr)
                SetCtrlVal(hPLANTP, PLANTP_MODBUS, std::atoi(v) == 1);
        }
        CloseFile(file);
    }
    int publish = 0, modbus = 0;
    GetCtrlVal(hPLANTP, PLANTP_PUBLISH, &publish);
    GetCtrlVal(hPLANTP, PLANTP_MODBUS, &modbus);
    if (publish && !StartPublishing()) SetCtrlVal(hPLANTP, PLANTP_PUBLISH, 0);
    if (modbus && !StartServing()) SetCtrlVal(hPLANTP, PLANTP_MODBUS, 0);
    TicksAsNeeded();
    ShowPlantState();
}

void StopPlantLink() {
    StopPublishing();
    StopServing();
    StopPlantTicks();
}

void ShowPlantState() {
    char state[kStateBytes];
    int used = 0;
    if (MqttIsOpen())
        used +=
            std::snprintf(state, sizeof state, "MQTT %s, %d queued, %lu dropped",
                          MqttIsConnected() ? "connected" : "not connected", static_cast<int>(MqttQueued()),
                          static_cast<unsigned long>(MqttFramesDropped()));
    else
        used += std::snprintf(state, sizeof state, "MQTT off");
    if (ModbusIsServing())
        std::snprintf(state + used, sizeof state - static_cast<size_t>(used), "; Modbus %d client%s",
                      ModbusClientCount(), ModbusClientCount() == 1 ? "" : "s");
    else
        std::snprintf(state + used, sizeof state - static_cast<size_t>(used), "; Modbus off");
    if (std::strcmp(state, LastState) == 0) return;
    std::snprintf(LastState, sizeof LastState, "%s", state);
    SetCtrlVal(hPLANTP, PLANTP_STATE, state);
}

int CBF_ButtonPlantLink(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) DisplayPanel(hPLANTP);
    return 0;
}

int CBF_SwitchPublish(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ApplyAndSave(true, false);
    return 0;
}

int CBF_SwitchModbus(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ApplyAndSave(false, true);
    return 0;
}

int CBF_ButtonPlantApply(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ApplyAndSave(true, true);
    return 0;
}

int CBF_ButtonClosePlantLink(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) HidePanel(hPLANTP);
    return 0;
}

int CBF_PLANTP(int, int, int event, int, int) {
    if (event == EVENT_CLOSE) HidePanel(hPLANTP);
    return 0;
}
