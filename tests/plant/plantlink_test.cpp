// SPDX-License-Identifier: GPL-3.0-or-later
// The plant link of the program against a real broker and real Modbus clients:
// what GO shows is what reaches the plant, and neither a broker away nor a client
// holds GO or the window up.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/dataframe.h"
#include "monrec/dataformats.h"
#include "plant/modbus.h"
#include "plant/mqtt.h"
#include "plant_fixture.h"
#include "sensor_fixture.h"
#include "shell/eventlog.h"
#include "shell/plantlink.h"
#include "sim_sensor.h"
#include "trace_frames.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kWatchMs = 2;
const char kTopic[] = "plant/test/korvex";

// The JSON line of a frame the sensor sent, its time left out.
std::string ExpectedJson(const TraceFrame& bytes) {
    uint16_t words[kFrameWordCount];
    for (int i = 0; i < kFrameWordCount; ++i)
        words[i] = GetFrameWord(bytes.data(), i);
    MeasuredFrame m{};
    DecodeAnswerWords(words, &m);
    char line[kDataLineBytes];
    const int n = FormatIsoDataLine(line, sizeof line, kFormatJsonl, "T", m);
    return std::string(line, static_cast<size_t>(n > 0 ? n - 1 : 0));
}

// A message's payload with its time left out; "" when it is not a frame.
std::string WithoutTime(const std::string& message) {
    const size_t open = message.find("{\"TIME\":\"");
    if (open == std::string::npos) return "";
    const size_t close = message.find('"', open + 9);
    if (close == std::string::npos) return "";
    return "{\"TIME\":\"T" + message.substr(close);
}

std::string Text(int panel, int ctrl) {
    char text[512] = "";
    GetCtrlVal(panel, ctrl, text);
    return text;
}

// The event log's last lines, one a line.
std::string Events() {
    std::string all;
    for (int i = 0; i < LastEventCount(); ++i)
        all += std::string(LastEvent(i)) + "\n";
    return all;
}

class PlantLink : public SensorTest {
  protected:
    void SetUp() override {
        SensorTest::SetUp();
        std::snprintf(PlantSettingsPath, sizeof PlantSettingsPath, "%s", Path("PlantLink.cfg").c_str());
        SetCtrlVal(hPLANTP, PLANTP_PUBLISH, 0);
        SetCtrlVal(hPLANTP, PLANTP_MODBUS, 0);
        SetCtrlVal(hPLANTP, PLANTP_TOPIC, kTopic);
        SetCtrlVal(hPLANTP, PLANTP_QOS, 1);
        SetCtrlVal(hPLANTP, PLANTP_USER, "");
        SetCtrlVal(hPLANTP, PLANTP_PASSWORDFILE, "");
        SetCtrlVal(hPLANTP, PLANTP_CAFILE, "");
        SetCtrlVal(hPLANTP, PLANTP_CLIENTID, "");
    }
    void TearDown() override {
        StopPlantLink();
        PlantSettingsPath[0] = '\0';
        SensorTest::TearDown();
    }
    void Publish(const QString& broker) {
        SetCtrlVal(hPLANTP, PLANTP_BROKER, broker.toUtf8().constData());
        UiTest_UserSetValue(hPLANTP, PLANTP_PUBLISH, 1);
    }
    void Serve(int port) {
        SetCtrlVal(hPLANTP, PLANTP_MODBUSPORT, port);
        UiTest_UserSetValue(hPLANTP, PLANTP_MODBUS, 1);
    }
    // GO until stop() holds; during() runs every few ms in GO's own waits.
    void RunGo(
        const std::function<bool()>& stop, const std::function<void()>& during = [] {}) {
        QTimer t;
        const double deadline = Timer() + 120.0;
        QObject::connect(&t, &QTimer::timeout, [&] {
            during();
            if (stop() || Timer() > deadline) {
                t.stop();
                UiTest_Commit(hMAINP, MAINP_STOP);
            }
        });
        t.start(kWatchMs);
        UiTest_Commit(hMAINP, MAINP_GO);
    }
};

// Frame for frame over either link, across a broker that is restarted in the
// middle of GO: at QoS 1 with a subscriber whose session lives on, none is missing.
TEST_F(PlantLink, PublishesEveryFrameShownAcrossABrokerRestart) {
    ASSERT_FALSE(Program("mosquitto").empty()) << "no mosquitto: tools/install-deps.sh installs it";
    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "pseudo-terminal" : "TCP");
        QTemporaryDir brokerDir;
        Broker broker(brokerDir.path().toStdString());
        ASSERT_TRUE(broker.Start());
        const std::string id = serial ? "plant-test-serial" : "plant-test-tcp";
        Subscriber sub(broker, std::string(kTopic) + "/#", id.c_str());
        ASSERT_TRUE(sub.Subscribed());
        ASSERT_TRUE(WaitEvents([&] { return broker.Stored(); }));
        sim::SimOptions options;
        options.target.noise = 100; // every frame differs from the last
        if (serial)
            StartSerialSensor(options);
        else
            StartSensor(options);
        Publish(broker.Address());
        ASSERT_TRUE(PumpEventsUntil([] { return MqttIsConnected() != 0; }));
        sensor_->ClearTrace();
        bool restarted = false;
        RunGo([&] { return sensor_->FramesSent() >= 120; },
              [&] {
                  if (!restarted && sensor_->FramesSent() >= 30) {
                      restarted = true;
                      broker.Shutdown();
                      ASSERT_TRUE(broker.Start());
                  }
              });
        ASSERT_TRUE(PumpEventsUntil([] { return MqttIsConnected() && MqttQueued() == 0; }, 60.0));
        const std::vector<TraceFrame> sent = SensorFrames(*sensor_, 0, kCmdReadData);
        ASSERT_GE(sent.size(), 120u);
        const std::string dataTopic = std::string(kTopic) + "/data ";
        ASSERT_TRUE(WaitEvents([&] {
            std::set<std::string> unique;
            for (const std::string& m : sub.Messages(dataTopic))
                unique.insert(m);
            return unique.size() >= sent.size();
        }));
        // a QoS 1 message may come twice around the restart: the first of each counts
        std::vector<std::string> got;
        std::set<std::string> seen;
        for (const std::string& m : sub.Messages(dataTopic))
            if (seen.insert(m).second) got.push_back(WithoutTime(m));
        ASSERT_EQ(got.size(), sent.size()) << "none missing, none foreign";
        for (size_t i = 0; i < sent.size(); ++i)
            ASSERT_EQ(got[i], ExpectedJson(sent[i])) << "frame " << i;
        EXPECT_FALSE(sub.Messages(std::string(kTopic) + "/status online").empty());
        EXPECT_FALSE(sub.Messages(std::string(kTopic) + "/identity " + IdentText).empty()) << sub.Read();
        const std::string log = Events();
        EXPECT_NE(log.find("MQTT: connected to the broker " + broker.Address().toStdString()),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("MQTT: lost the broker"), std::string::npos) << log;
        EXPECT_NE(log.find("MQTT: the broker " + broker.Address().toStdString() + " is back after"),
                  std::string::npos)
            << log;
        UiTest_UserSetValue(hPLANTP, PLANTP_PUBLISH, 0);
        EXPECT_FALSE(MqttIsOpen());
        ASSERT_TRUE(
            WaitEvents([&] { return !sub.Messages(std::string(kTopic) + "/status offline").empty(); }));
        CloseLink();
    }
}

// A broker host that never answers the TCP connect: GO keeps its pace and the
// window its events; the operator is told that the broker does not answer.
TEST_F(PlantLink, BrokerHostThatNeverAnswersHoldsNothingUp) {
    SilentHost silent;
    ASSERT_GT(silent.Port(), 0);
    StartSensor(sim::SimOptions());
    Publish(QString("127.0.0.1:%1").arg(silent.Port()));
    ASSERT_TRUE(MqttIsOpen());
    double longestGap = 0.0, lastTick = Timer();
    int frames = 0;
    const int start = sensor_->FramesSent();
    const std::string silence = "MQTT: no answer from the broker 127.0.0.1:" + std::to_string(silent.Port());
    RunGo(
        [&] {
            return Timer() - lastTick > 1.0 || (sensor_->FramesSent() - start >= 400 &&
                                                Text(hMAINP, MAINP_STATUSLINE).find(silence) == 0);
        },
        [&] {
            longestGap = std::max(longestGap, Timer() - lastTick);
            lastTick = Timer();
            frames = sensor_->FramesSent() - start;
        });
    EXPECT_GE(frames, 400) << Events();
    EXPECT_LT(longestGap, 0.25) << "the window's events waited";
    EXPECT_FALSE(MqttIsConnected());
    EXPECT_GE(MqttQueued(), frames) << "the frames wait for the broker";
    const std::string log = Events();
    EXPECT_NE(log.find(silence), std::string::npos) << log;
    EXPECT_NE(Text(hPLANTP, PLANTP_STATE).find("MQTT not connected"), std::string::npos);
}

// The settings file holds the password file's path, never the password; a password
// file others may read is refused and publishing stays off, said in a popup.
TEST_F(PlantLink, SettingsKeepThePathNotThePasswordAndOpenFilesAreRefused) {
    const std::string passwords = Path("broker.pw");
    std::FILE* f = std::fopen(passwords.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("s3cret-word\n", f);
    std::fclose(f);
    SetCtrlVal(hPLANTP, PLANTP_USER, "line1");
    SetCtrlVal(hPLANTP, PLANTP_PASSWORDFILE, passwords.c_str());
    const struct {
        mode_t mode;
        bool on;
    } cases[] = {{0644, false}, {0600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ::chmod(passwords.c_str(), c.mode);
        UiTest_ClearPopups();
        Publish("127.0.0.1:1");
        int on = -1;
        GetCtrlVal(hPLANTP, PLANTP_PUBLISH, &on);
        EXPECT_EQ(on, c.on ? 1 : 0);
        EXPECT_EQ(MqttIsOpen(), c.on ? 1 : 0);
        if (!c.on) {
            ASSERT_EQ(UiTest_Popups().size(), 1u);
            EXPECT_NE(UiTest_Popups()[0].text.find("is open to others than its owner (mode 0644)"),
                      std::string::npos)
                << UiTest_Popups()[0].text;
            UiTest_ClearPopups();
        }
        const std::string file = ReadFileBytes(PlantSettingsPath);
        EXPECT_NE(file.find("PASSWORD_FILE " + passwords + "\r\n"), std::string::npos) << file;
        EXPECT_NE(file.find(std::string("PUBLISH ") + (c.on ? "1" : "0") + "\r\n"), std::string::npos)
            << file;
        EXPECT_EQ(file.find("s3cret"), std::string::npos) << file;
    }
    // what was on at the end is on again at the next start
    StopPlantLink();
    SetCtrlVal(hPLANTP, PLANTP_PUBLISH, 0);
    SetCtrlVal(hPLANTP, PLANTP_USER, "");
    LoadPlantLink();
    EXPECT_EQ(Text(hPLANTP, PLANTP_USER), "line1");
    EXPECT_TRUE(MqttIsOpen());
}

} // namespace
