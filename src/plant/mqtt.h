// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT publisher of data frames, used by korvex publish and by the program:
// every frame as one JSON message (the object of korvex read --format jsonl) on
// PREFIX/data; PREFIX/status retained "online" while connected and "offline" as the
// broker's last will and at a clean end; the sensor's identification retained on
// PREFIX/identity. While the broker is away the frames wait in a bounded queue and
// the client connects again by itself. One client, driven by MqttService from the
// caller's own waits: no thread, no lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "live/dataframe.h"

constexpr int kTopicBytes = 200;
constexpr int kHostBytes = 256;
constexpr int kMqttPathBytes = 4096;
constexpr int32_t kDefaultQueueFrames = 10000;

// What the publisher is asked to do.
struct MqttRequest {
    char host[kHostBytes];
    int32_t port;
    char topic[kTopicBytes];           // PREFIX: PREFIX/data, PREFIX/status, PREFIX/identity
    int32_t qos;                       // 0 or 1
    char clientId[kTopicBytes];        // empty: the library makes one
    char username[kTopicBytes];        // empty: none
    char passwordFile[kMqttPathBytes]; // the password is read from it, never given as text
    char cafile[kMqttPathBytes];       // empty: no TLS
    int32_t queueFrames;               // frames kept while the broker is away
};

// Where the publisher's messages go (korvex's standard error, the program's event log).
using MqttSayFn = void (*)(const char* text);

// 1 when this build has an MQTT client (libmosquitto).
int MqttAvailable();

// The password file's first line into out; 0, or -1 with the reason said. A file its
// group or others may read or write, or of another user than this one or root, is refused.
// user names who reads it ("korvex", "the program").
int ReadMqttPassword(const char* path, char* out, size_t size, const char* user, MqttSayFn say);
// 0 when the CA file can be read, -1 with the reason said.
int CheckMqttCaFile(const char* path, MqttSayFn say);

// Takes the request (copied) and the password (copied; "" none), fills the topics and
// makes the queue. Nothing is connected yet. 0, or -1 without an MQTT client.
int MqttOpen(const MqttRequest& request, const char* password, MqttSayFn say);
// The first connection, waiting for the broker's answer: 0, or -1 with the reason said.
int MqttConnectWaiting();
// The connection started without waiting (no TCP connect that blocks on a host that
// does not answer); its outcome and every loss are said and tried again by MqttService.
void MqttConnectLater();
// The broker's socket for at most timeoutMs, a new connection when the last one ended.
void MqttService(int timeoutMs);
// The frame at the end of the queue; counted and said when the queue is full.
void MqttQueueFrame(const MeasuredFrame& frame);
// PREFIX/alarm, retained, set to text (a JSON object) while an alarm is open and
// cleared (an empty retained message) with nullptr; told again after every reconnection.
void MqttSetAlarm(const char* text);
// "offline" on the status topic, what is queued handed over for at most waitS, a clean
// disconnect; what did not reach the broker is said. The queue is freed.
void MqttClose(double waitS);

// The publisher as the operator sees it.
int MqttIsOpen();
int MqttIsConnected();
int32_t MqttQueued();         // frames not yet taken by the broker
uint32_t MqttFramesDropped(); // frames dropped because the queue was full, since MqttOpen
