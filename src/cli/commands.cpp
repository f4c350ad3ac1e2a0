// The four commands of korvex, each the program's own sequence: the connect and
// identification, GET, SEND, and the data request of a record.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cli/korvex.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/dataframe.h"
#include "monrec/recordformat.h"
#include "params/paramfile.h"
#include "params/params.h"
#include "params/transfer.h"
#include "ui/rs232.h"
#include "ui/ui.h"

namespace {

constexpr int kStampBytes = 16; // "MM-DD-YYYY" or "HH:MM:SS" and its end

// The time a failed exchange waited: the TCP identification waits longer.
double AnswerWaitS(bool identification) {
    return identification && LinkKind == kLinkKindTcp ? kLinkIdentifyTimeoutS : kLinkAnswerTimeoutS;
}

// Names what went wrong with the exchange that just failed.
void ReportFailedExchange(const char* step, bool identification) {
    const double waitS = AnswerWaitS(identification);
    const int got = LinkKind == kLinkKindTcp ? kFrameBytes - BytesOutstanding : BytesReceived;
    if (BytesOutstanding == 0)
        CliError("the sensor refused %s: its answer does not echo the request", step);
    else if (got > kFrameBytes)
        CliError("the sensor's answer to %s is too long (%d of %d bytes)", step, got, kFrameBytes);
    else if (got > 0)
        CliError("incomplete answer to %s (%d of %d bytes) after %.1f s", step, got, kFrameBytes, waitS);
    else
        CliError("no answer to %s after %.1f s", step, waitS);
}

// Opens the link and identifies the sensor, as the connect of the program does.
int Connect() {
    // a serial port refused for want of permission: the hint goes to stderr before the failure
    LinkPermissionReaction = [](const char* hint) { CliError("%s", hint); };
    if (!OpenLink()) {
        if (LinkKind == kLinkKindTcp)
            CliError("cannot connect to %s:%d: %s", ServerName, TcpPort, StatusText);
        else
            CliError("cannot open COM%u: %s", ComPort, StatusText);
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
    std::printf("%s\n", IdentText);
    return kExitOk;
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
    if (result == PARAMFILE_SHORT) {
        CliError("%s: the parameter file holds only %d of %d values; nothing was sent", Cli.file, count,
                 ParameterBlockWords);
        return kExitUsage;
    }
    if (result != PARAMFILE_OK) {
        CliError(
            "%s: the parameter file cannot be read, is damaged or holds a value above 65535; nothing was "
            "sent",
            Cli.file);
        return kExitUsage;
    }
    UnpackParameterBlock(); // as the program's GET from a file
    int status = Connect();
    if (status != kExitOk) return status;
    TransferTarget = Cli.eeprom ? TargetEeprom : TargetRam;
    SendParameterSet();
    if (LinkOk != 1) {
        ReportFailedExchange(TransferStep, false);
        return kExitSensor;
    }
    return kExitOk;
}

int RunRead() {
    int status = Connect();
    if (status != kExitOk) return status;
    std::fputs(kRecordHeader, stdout);
    std::fflush(stdout);
    char line[kRecordLineBytes];
    for (int32_t i = 1; i <= Cli.count; ++i) {
        const double cycleStart = Timer();
        BuildRequest(kCmdReadData, 0, 0, 0);
        DataTransaction();
        if (BytesOutstanding != 0) {
            char step[kTransferStepBytes];
            std::snprintf(step, sizeof step, "data request %d", static_cast<int>(i));
            ReportFailedExchange(step, false);
            return kExitSensor;
        }
        UnpackAnswerWords();
        MeasuredFrame frame{};
        DecodeAnswerWords(AnswerWords, &frame);
        char date[kStampBytes];
        char time[kStampBytes];
        DateTimeStr(date, sizeof date, time, sizeof time); // one reading: a line at midnight keeps its day
        const int length = FormatRecordLine(line, sizeof line, date, time, frame);
        if (length > 0) std::fwrite(line, 1, static_cast<size_t>(length), stdout);
        std::fflush(stdout); // a reader of the pipe sees each frame as it comes
        if (i < Cli.count) WaitProcessingEvents(Cli.intervalS - (Timer() - cycleStart));
    }
    return kExitOk;
}
