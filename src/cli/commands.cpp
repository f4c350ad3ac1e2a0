// SPDX-License-Identifier: GPL-3.0-or-later
// The four commands of korvex, each the program's own sequence: the connect and
// identification, GET, SEND, and the data request of a record.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli/korvex.h"
#include "link/com232.h"
#include "link/frame.h"
#include "link/linkstate.h"
#include "link/reconnect.h"
#include "live/dataframe.h"
#include "monrec/dataformats.h"
#include "params/paramfile.h"
#include "params/paramrange.h"
#include "params/params.h"
#include "params/transfer.h"
#include "ui/rs232.h"
#include "ui/ui.h"

namespace {

constexpr int kRangeTextBytes = 160; // the longest list of codes: AVERAGE's sixteen
constexpr int kHeldTextBytes = 512;  // what a stopped SEND left in the sensor
constexpr int kTokenBytes = 32;      // a value of a parameter file shown in a message
constexpr double kMaxWord = 65535.0; // a parameter file's values are 16-bit words

// Names what went wrong with the exchange that just failed.
void ReportFailedExchange(const char* step, bool identification) {
    const double waitS = identification ? IdentifyWaitS() : kLinkAnswerTimeoutS;
    const int got = AnswerBytesReceived();
    if (BytesOutstanding == 0)
        CliError("the sensor's echo of %s was wrong: the sensor may have taken the request", step);
    else if (got > kFrameBytes)
        CliError("the sensor's answer to %s is too long (%d of %d bytes)", step, got, kFrameBytes);
    else if (got > 0)
        CliError("incomplete answer to %s (%d of %d bytes) after %.1f s", step, got, kFrameBytes, waitS);
    else
        CliError("no answer to %s after %.1f s", step, waitS);
}

// Why a parameter file was not taken: it cannot be opened, or the first value that is
// no whole number 0 to 65535, by its line (values stand between blanks, line ends or commas).
void SayUnreadableParameterFile(const char* path) {
    std::FILE* f = OpenUtf8File(path, "rb");
    if (f == nullptr) {
        CliError("cannot read the parameter file %s: %s; nothing was sent", path, std::strerror(errno));
        return;
    }
    char token[kTokenBytes];
    int length = 0;
    int line = 1;
    int tokenLine = 1;
    const char* fault = nullptr;
    for (int c = std::getc(f); fault == nullptr; c = std::getc(f)) {
        const bool separator = c == EOF || std::strchr(" \t\r\n,\f\v", c) != nullptr;
        if (!separator) {
            if (length == 0) tokenLine = line;
            if (length < kTokenBytes - 1) token[length] = static_cast<char>(c);
            ++length;
            continue;
        }
        if (length > 0) {
            token[length < kTokenBytes ? length : kTokenBytes - 1] = '\0';
            char* end = nullptr;
            errno = 0;
            const double v = std::strtod(token, &end);
            if (length >= kTokenBytes || end == token || *end != '\0' || errno == ERANGE)
                fault = "is not a number";
            else if (v > kMaxWord)
                fault = "is above 65535";
            else if (v < 0.0 || v != std::trunc(v))
                fault = "is not a whole number 0 to 65535";
            length = 0;
        }
        if (c == '\n') ++line;
        if (c == EOF) break;
    }
    const bool failed = std::ferror(f) != 0;
    const int readError = errno;
    std::fclose(f);
    if (fault != nullptr)
        CliError("%s, line %d: \"%s\" %s; nothing was sent", path, tokenLine, token, fault);
    else if (failed)
        CliError("cannot read the parameter file %s: %s; nothing was sent", path, std::strerror(readError));
    else
        CliError("%s: the parameter file holds no value; nothing was sent", path);
}

// Opens the link and identifies the sensor, as the connect of the program does.
int Connect() {
    // a serial port refused for want of permission: the hint goes to stderr before the failure
    LinkPermissionReaction = [](const char* hint) { CliError("%s", hint); };
    if (!OpenLink()) {
        // the cause in words; the status display's code names are for the program's panels
        const char* cause = LinkCauseText(LinkFailureCause());
        char device[kCliPathBytes];
        if (LinkKind == kLinkKindTcp)
            CliError("cannot connect to %s:%d: %s", ServerName, TcpPort, cause);
        else if (ComPortDeviceName(ComPort, device, sizeof device))
            CliError("cannot open COM%u (%s): %s", ComPort, device, cause);
        else
            CliError("cannot open COM%u: no device stands behind it here (KORVEX_COM%u=DEVICE puts one)",
                     ComPort, ComPort);
        return kExitSensor;
    }
    IdentifySensor();
    if (LinkOk != 1) {
        ReportFailedExchange("the identification", true);
        return kExitSensor;
    }
    return kExitOk;
}

} // namespace

CliRequest Cli;

namespace {
int gOutputFailed = 0; // said once: the rest of the buffer fails again at the end
} // namespace

void EndAtClosedOutput() {
    // As cat and head do: the reader is gone, so the program ends without a word,
    // by the signal a closed pipe gives (status 141 in a shell). Qt's sockets
    // ignore that signal, so it is set back first.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
#endif
    std::_Exit(kExitOk); // no such signal: quietly
}

int WriteOut(const char* bytes, size_t count) {
#ifndef _WIN32
    // A line that did not go out whole is cut off again, so that a file holds only whole lines.
    const int fd = fileno(stdout);
    std::fflush(stdout);
    const off_t before = lseek(fd, 0, SEEK_CUR);
#endif
    if ((count == 0 || std::fwrite(bytes, 1, count, stdout) == count) && std::fflush(stdout) == 0) return 1;
    const int error = errno;
    if (error == EPIPE) EndAtClosedOutput();
#ifndef _WIN32
    struct stat st;
    const int cut = before >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ftruncate(fd, before) : -1;
    (void)cut; // a file that cannot be cut back is said below all the same
#endif
    CliError("the output could not be written: %s", std::strerror(error));
    gOutputFailed = 1;
    return 0;
}

int FinishOutput(int status) {
    if (gOutputFailed) return kExitUsage;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    const int error = errno;
    if (error == EPIPE) EndAtClosedOutput();
    CliError("the output could not be written: %s", std::strerror(error));
    return kExitUsage;
}

int ConnectSensor() {
    return Connect();
}

void ReportExchangeFailure(const char* step, bool identification) {
    ReportFailedExchange(step, identification);
}

void CliError(const char* format, ...) {
    std::fputs("korvex: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

int RunIdentify() {
    const int status = Connect();
    if (status != kExitOk) return status;
    // The sensor's bytes as text: control bytes would act on the terminal.
    char line[kIdentShownBytes + 1];
    const int length = std::snprintf(line, sizeof line, "%s\n", IdentShown);
    return WriteOut(line, static_cast<size_t>(length)) ? kExitOk : kExitUsage;
}

int RunGet() {
    int status = Connect();
    if (status != kExitOk) return status;
    TransferTarget = Cli.eeprom ? TargetEeprom : TargetRam;
    GetParameterSet();
    if (LinkOk != 1) {
        ReportFailedExchange(TransferStep, false);
        return kExitSensor;
    }
    if (WrongAnswerRow >= 0) {
        CliError("the sensor answered the read of %s with row %d; no file was written", TransferStep,
                 static_cast<int>(WrongAnswerRow) + 1);
        return kExitSensor;
    }
    if (ParamAnswersIgnored > 0) {
        CliError("the sensor refused the parameter read: %d answers without the answer mark",
                 static_cast<int>(ParamAnswersIgnored));
        return kExitSensor;
    }
    // What the program's SEND to a file writes after this GET.
    PackParameterBlock();
    if (WriteParameterFile(Cli.file) < 0) {
        CliError("%s: the parameter file could not be written", Cli.file);
        return kExitUsage;
    }
    return kExitOk;
}

int RunSend() {
    // The file first: a bad one is refused before the link is opened.
    int count = 0;
    const int result = ReadParameterFile(Cli.file, &count);
    if (result == PARAMFILE_SHORT && count == 0) { // empty, or a folder
        SayUnreadableParameterFile(Cli.file);
        return kExitUsage;
    }
    if (result == PARAMFILE_SHORT) {
        CliError("%s: the parameter file holds only %d of %d values; nothing was sent", Cli.file, count,
                 ParameterBlockWords);
        return kExitUsage;
    }
    if (result != PARAMFILE_OK) {
        SayUnreadableParameterFile(Cli.file);
        return kExitUsage;
    }
    // Words the panels would not take are not sent either: the sensor stores
    // whatever comes (POWER 5000 where the slider ends at 1000).
    for (int w = 0; w < ParamWords; ++w) {
        if (ParamWordAccepted(w, ParameterBlock[w])) continue;
        char range[kRangeTextBytes];
        ParamRangeText(w, range, sizeof range);
        CliError("%s: %s is %u, the panels take %s; nothing was sent", Cli.file, ParamRanges[w].name,
                 static_cast<unsigned>(ParameterBlock[w]), range);
        return kExitUsage;
    }
    UnpackParameterBlock(); // as the program's GET from a file
    int status = Connect();
    if (status != kExitOk) return status;
    TransferTarget = Cli.eeprom ? TargetEeprom : TargetRam;
    SendParameterSet();
    if (LinkOk != 1) {
        ReportFailedExchange(TransferStep, false);
        char held[kHeldTextBytes];
        DescribeStoppedSend(held, sizeof held);
        CliError("%s", held);
        return kExitSensor;
    }
    return kExitOk;
}

// read --reconnect: waits for the sensor that was lost (any sensor before the
// first identification). 1 when it answers again; otherwise the reason is said.
int WaitForSensor() {
    RunFlag = 1; // the waits go on until the sensor is back or the time is up
    const int result = ReconnectLink(Cli.giveUpS);
    RunFlag = 0;
    if (result == kReconnected) return 1;
    if (result == kReconnectOtherSensor)
        CliError("another sensor answered (%s); it is not taken", IdentShown);
    else
        CliError("no sensor for %.0f s: given up", Cli.giveUpS);
    return 0;
}

int RunRead() {
    int status = Connect();
    if (status != kExitOk && !Cli.reconnect) return status;
    if (status != kExitOk && !WaitForSensor()) return status;
    DroppedAnswers = 0;
    const char* header = DataFormatHeader(Cli.format);
    if (!WriteOut(header, std::strlen(header))) return kExitUsage;
    char line[kDataLineBytes];
    for (int32_t i = 1; i <= Cli.count; ++i) {
        const double cycleStart = Timer();
        BuildRequest(kCmdReadData, 0, 0, 0);
        DataTransaction();
        if (BytesOutstanding != 0) {
            if (Cli.reconnect) {
                // One line per outage; the frame is asked for again once the sensor is back.
                CliError("the sensor was lost at data request %d (%s); reconnecting", static_cast<int>(i),
                         LinkCauseText(LinkFailureCause()));
                if (!WaitForSensor()) return kExitSensor;
                --i;
                continue;
            }
            char step[kTransferStepBytes];
            std::snprintf(step, sizeof step, "data request %d", static_cast<int>(i));
            ReportFailedExchange(step, false);
            return kExitSensor;
        }
        UnpackAnswerWords();
        MeasuredFrame frame{};
        DecodeAnswerWords(AnswerWords, &frame);
        const int length = FormatDataLine(line, sizeof line, Cli.format, frame);
        // flushed: a reader of the pipe sees each frame as it comes
        if (length > 0 && !WriteOut(line, static_cast<size_t>(length))) return kExitUsage;
        if (i < Cli.count) WaitProcessingEvents(Cli.intervalS - (Timer() - cycleStart));
    }
    // Every line printed is a frame the sensor sent; what else came was dropped.
    if (DroppedAnswers > 0)
        CliError("%lu answers dropped: not the sensor's answer to the request",
                 static_cast<unsigned long>(DroppedAnswers));
    return kExitOk;
}
