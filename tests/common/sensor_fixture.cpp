// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensor_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "link/com232.h"
#include "live/acquisition.h"
#include "monrec/recordformat.h"
#include "sensor_link.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {
constexpr int kWatchPeriodMs = 5;
constexpr int kTestComPort = 9;
constexpr uint16_t kTestBaudCode = 4; // 115200
} // namespace

void SensorTest::SetUp() {
    ASSERT_TRUE(EnsurePanelsLoaded());
    ASSERT_TRUE(dir_.isValid());
    UiTest_ClearPopups();
    RunFlag = 0;
}

void SensorTest::TearDown() {
    watch_.reset();
    CloseTestLink(kTestComPort);
    sensor_.reset();
    PumpEvents(0.01);
    ForgetLiveFrames();
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

void SensorTest::StartSensor(const sim::SimOptions& options) {
    sensor_ = std::make_unique<sim::SimSensor>(options);
    ASSERT_GT(sensor_->ListenTcp(0), 0);
    ASSERT_TRUE(ConnectLinkTo(*sensor_));
    sensor_->ClearTrace();
}

void SensorTest::StartSerialSensor(const sim::SimOptions& options) {
    sensor_ = std::make_unique<sim::SimSensor>(options);
    ASSERT_TRUE(ConnectSerialLinkTo(*sensor_, kTestComPort, kTestBaudCode));
    PumpEvents(0.02);
    sensor_->ClearTrace();
}

std::vector<uint16_t> SensorTest::RequestIndexes(uint16_t command) const {
    std::vector<uint16_t> out;
    for (const sim::TraceEntry& e : sensor_->Trace())
        if (e.kind == sim::TraceKind::Request && e.command == command && e.bytes.size() >= 6)
            out.push_back(static_cast<uint16_t>(e.bytes[4] << 8 | e.bytes[5]));
    return out;
}

void SensorTest::When(std::function<bool()> condition, std::function<void()> action, double limitS) {
    watch_ = std::make_unique<QTimer>();
    const double deadline = Timer() + limitS;
    QTimer* t = watch_.get();
    QObject::connect(t, &QTimer::timeout, [t, condition, action, deadline]() {
        if (condition()) {
            t->stop();
            action();
        } else if (Timer() > deadline) {
            t->stop();
            ADD_FAILURE() << "the awaited state did not come";
            RunFlag = 0;
        }
    });
    t->start(kWatchPeriodMs);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int RecordLines(const std::string& path) {
    const std::string text = ReadFileBytes(path);
    const std::string header = kRecordHeader;
    if (text.rfind(header, 0) != 0) return -1;
    int lines = 0;
    for (size_t i = header.size(); (i = text.find("\r\n", i)) != std::string::npos; i += 2)
        ++lines;
    return lines;
}
