// SPDX-License-Identifier: GPL-3.0-or-later
// Small link and timing helpers shared by the calibration sequences.
#pragma once

// On RS-232, flushes the serial input and output queues; nothing for TCP/IP.
void CalibFlushSerialQueues();

// Waits until the given seconds have passed, processing user-interface events.
void CalibWaitProcessingEvents(double seconds);

// Waits until the given seconds have passed without processing any event.
void CalibWaitQuietly(double seconds);
