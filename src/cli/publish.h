// SPDX-License-Identifier: GPL-3.0-or-later
// korvex publish: the data frames of one sensor as JSON messages on an MQTT broker.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cli/korvex.h"
#include "plant/mqtt.h"

// What the command line asked of the publisher: the broker and topics, and the frames.
struct PublishRequest : MqttRequest {
    int32_t count;               // frames to publish, 0: until stopped
    int reconnect;               // the sensor link is opened again when it fails
    char modbusHost[kHostBytes]; // the Modbus server's address, "" every address
    int32_t modbusPort;          // 0: no Modbus server
};

extern PublishRequest Pub;

// The options of korvex publish, each with what takes it (kExitOk, or kExitUsage said on stderr).
extern const CliOption kPublishOptions[];
extern const size_t kPublishOptionCount;
// Checks what korvex publish needs; kExitOk or kExitUsage (said on stderr).
int CheckPublishRequest();
int RunPublish();

// korvex serve: the Modbus TCP server of the last frame, alone.
extern const CliOption kServeOptions[];
extern const size_t kServeOptionCount;
constexpr double kServeIntervalS = 0.1; // serve's default from one request to the next
int CheckServeRequest();
int RunServe();
