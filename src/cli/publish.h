// korvex publish: the data frames of one sensor as JSON messages on an MQTT broker.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cli/korvex.h"

constexpr int kTopicBytes = 200;
constexpr int kHostBytes = 256;
constexpr int32_t kDefaultQueueFrames = 10000;

// What the command line asked of the publisher.
struct PublishRequest {
    char host[kHostBytes];
    int32_t port;
    char topic[kTopicBytes];          // PREFIX: PREFIX/data, PREFIX/status, PREFIX/identity
    int32_t qos;                      // 0 or 1
    char clientId[kTopicBytes];       // empty: the library makes one
    char username[kTopicBytes];       // empty: none
    char passwordFile[kCliPathBytes]; // the password is read from it, never from the command line
    char cafile[kCliPathBytes];       // empty: no TLS
    int32_t queueFrames;              // frames kept while the broker is away
    int32_t count;                    // frames to publish, 0: until stopped
    int reconnect;                    // the sensor link is opened again when it fails
};

extern PublishRequest Pub;

// The options of korvex publish, each with what takes it (kExitOk, or kExitUsage said on stderr).
extern const CliOption kPublishOptions[];
extern const size_t kPublishOptionCount;
// Checks what korvex publish needs; kExitOk or kExitUsage (said on stderr).
int CheckPublishRequest();
int RunPublish();
