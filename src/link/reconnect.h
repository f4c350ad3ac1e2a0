// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a lost sensor again: the same port or host is tried every second at
// first, after half a minute less and less often, until the sensor that was lost answers its
// identification again. GO, the records, the monitor and korvex read use it
// when the operator asked for it.
#pragma once

#include <cstdint>

constexpr double kReconnectFirstWaitS = 1.0;    // between the attempts of the first half minute, seconds
constexpr double kReconnectFastPhaseS = 30.0;   // a sensor restarted within this is found within a second
constexpr double kReconnectLongestWaitS = 10.0; // the wait then grows by a second per attempt up to this
constexpr double kReconnectNeverGiveUp = 0.0;

// 1: a lost link is found again by itself (the RECONNECT AUTOMATICALLY option); 0 at start.
extern uint16_t ReconnectEnabled;

constexpr int kReconnected = 1;
constexpr int kReconnectStopped = 0;      // RunFlag cleared, the program ends, or given up
constexpr int kReconnectOtherSensor = -1; // a sensor answered with another identification

// Marks the link lost (with the cause of the failed exchange, unless it is
// already lost) and tries again until the lost sensor identifies itself, the
// run is stopped (RunFlag no longer 1), the program ends, or giveUpS seconds
// have passed (0: never). No time-out reaction runs and no box is shown.
int ReconnectLink(double giveUpS);

// A link lost while the sensor streams: 1 when the connection or the port is gone.
int StreamLinkGone();
// ReconnectLink for a streaming loop; once reconnected the stream is switched on again.
int ReconnectStream();

// The next frame of a stream, unpacked into AnswerWords: 1 a data answer; 0 nothing to
// take (an incomplete or batched read, or a foreign answer, is dropped and the next part
// follows); -1 the link was lost and not found again: the streaming loop ends.
int AwaitStreamAnswer();

// After a reconnect (null: none): the program compares what it shows with the sensor.
extern void (*LinkReconnectedReaction)();
// A sensor with another identification answered (null: none): the run stops; lost, found.
extern void (*LinkOtherSensorReaction)(const char* lost, const char* found);
