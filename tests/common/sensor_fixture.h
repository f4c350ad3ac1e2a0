// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of every test program that runs the program against a sensor: the
// loaded panels and a fresh simulated sensor in the same process, connected over
// TCP on loopback or a pseudo-terminal, and a way to act while a loop runs inside
// a callback. Area fixtures build on it or on the connections of sensor_link.h.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "sim_sensor.h"

class SensorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Connects the program's link to a fresh simulated sensor with these options,
    // over TCP on loopback or over a pseudo-terminal as serial port.
    void StartSensor(const sim::SimOptions& options);
    void StartSerialSensor(const sim::SimOptions& options);
    // Requests of the given command seen by the sensor, with word 2 of each.
    std::vector<uint16_t> RequestIndexes(uint16_t command) const;

    // While a loop runs in the callback that the test calls next, checks
    // condition every few milliseconds and runs action once it holds. After
    // limitS without it the loop is ended (RunFlag 0) and the test fails.
    void When(std::function<bool()> condition, std::function<void()> action, double limitS = 10.0);

    std::string Path(const char* name) const { return dir_.path().toStdString() + "/" + name; }

    std::unique_ptr<sim::SimSensor> sensor_;
    QTemporaryDir dir_;

  private:
    std::unique_ptr<QTimer> watch_;
};

std::string ReadFileBytes(const std::string& path);
// Data lines of a record file after its header, or -1 when the header is missing.
int RecordLines(const std::string& path);
