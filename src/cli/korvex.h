// SPDX-License-Identifier: GPL-3.0-or-later
// korvex: the sensor's identification, parameter backup and restore and data
// frames from a shell, on the link library alone (no window, no panels).
#pragma once

#include <cstddef>
#include <cstdint>

// Exit status of every command.
constexpr int kExitOk = 0;
constexpr int kExitSensor = 1; // the sensor did not answer or refused; the step is named on stderr
constexpr int kExitUsage = 2;  // bad usage, a bad file, or output that could not be written

constexpr int kCliPathBytes = 4096;

// What the command line asked for.
struct CliRequest {
    char command[16];
    int eeprom; // get/send: the sensor's EEPROM instead of its RAM
    char file[kCliPathBytes];
    int32_t count;    // read: data frames
    double intervalS; // read: from one request to the next, seconds
    uint16_t format;  // read: kFormatTsv, kFormatCsv or kFormatJsonl
    char trace[kCliPathBytes];
    int reconnect;  // read: a lost sensor is waited for and the frames go on
    double giveUpS; // read --reconnect: status 1 after this long without the sensor (0: never)
};

extern CliRequest Cli;

// One option of a command, without its dashes ("tcp", "o"); take gets the option as
// written and its value (null for a flag) and returns kExitOk or the status to end with.
struct CliOption {
    const char* name;
    bool takesValue;
    int (*take)(const char* arg, const char* value);
};

// Every message goes to stderr, prefixed "korvex: ".
void CliError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes to stdout and flushes; 1 when all of it went out. A failure (a full
// disk) is said on stderr and gives 0: the command ends with kExitUsage. A
// reader that has gone (a closed pipe) ends the program quietly, as cat does.
int WriteOut(const char* bytes, size_t count);
[[noreturn]] void EndAtClosedOutput();
// The status to end with once what else went to stdout (the help texts) is
// flushed: kExitUsage when that failed, said unless WriteOut has said it.
int FinishOutput(int status);

// The commands; each returns its exit status. The link is set up (LinkKind,
// ComPort, BaudCode, ServerName, TcpPort) before.
// A whole decimal number from lo to hi; false for anything else.
bool ParseLong(const char* text, long lo, long hi, long* out);
// Seconds from 0 to one day, a decimal number; false for anything else.
bool ParseSeconds(const char* text, double* out);
// Says why value is no HOST:PORT for the option arg: a port out of range, or the form.
void SayBadHostPort(const char* arg, const char* value, long maxPort);
// text into out when it fits with its end; false (out untouched) when it does not.
bool CopyArg(char* out, size_t size, const char* text);

int RunIdentify();
int RunGet();
int RunSend();
int RunRead();
// The connect and identification of every command, and the report of a failed exchange.
int ConnectSensor();
void ReportExchangeFailure(const char* step, bool identification);
