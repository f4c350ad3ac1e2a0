// SPDX-License-Identifier: GPL-3.0-or-later
// SEND and GET between the parameter set and the sensor's RAM or EEPROM.
#include "params/transfer.h"

#include <cstdio>
#include <cstring>

#include "link/com232.h"
#include "link/frame.h"
#include "params/params.h"
#include "ui/ui.h"

uint16_t TransferTarget = TargetRam;
char TransferStep[kTransferStepBytes];
int32_t WrongAnswerRow = -1;
int32_t SendConfirmed = kSendNothingConfirmed;
uint16_t SendEchoWrong = 0;

namespace {

// Words of the echo that each acknowledge compares (the parameter words: kAckWholeRequest).
constexpr int kAckRow = 6;     // mark, command, row and three teach words
constexpr int kAckCommand = 2; // mark and command

constexpr double kEepromStoreWaitS = 0.5; // the sensor writes its EEPROM meanwhile
constexpr int kHeldTextBytes = 96;

// A marked teach-row answer whose row word is not the row of the request.
bool AnswerNamesAnotherRow() {
    if (GetFrameWord(TxFrame, 1) != kCmdReadTeachRow) return false;
    if (ParameterBlock[0] != AnswerMark || ParameterBlock[1] != ParamAnswerTeachRow) return false;
    return ParameterBlock[2] != GetFrameWord(TxFrame, 2);
}

// A SEND acknowledge failed: an answer that came and did not echo the request
// may still have been taken by the sensor.
void NoteSendStop() {
    SendEchoWrong = BytesOutstanding == 0 ? 1 : 0;
}

void NameStep(const char* text) {
    std::snprintf(TransferStep, sizeof TransferStep, "%s", text);
}

void NameRowStep(uint16_t row) {
    // counted from 1, as the teach table shows its rows
    std::snprintf(TransferStep, sizeof TransferStep, "row %u of the teach table", row + 1u);
}

} // namespace

void SendParameterSet() {
    RunFlag = 0;
    SendConfirmed = kSendNothingConfirmed;
    SendEchoWrong = 0;
    PackParameterBlock();
    FlushSerialLink();

    NameStep("the parameter words");
    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    WriteRequest();
    AwaitAcknowledge(kAckWholeRequest);
    if (LinkOk == 0) {
        NoteSendStop();
        return;
    }
    SendConfirmed = 0;

    for (uint16_t row = 0; row < TeachRows; ++row) {
        ProcessSystemEvents();
        NameRowStep(row);
        BuildRequest(kCmdWriteTeachRow, row, 0, 0);
        FlushSerialLink(); // bytes that came since the last answer are no part of the next
        WriteRequest();
        AwaitAcknowledge(kAckRow);
        if (LinkOk == 0) {
            NoteSendStop();
            return;
        }
        SendConfirmed = row + 1;
    }

    if (TransferTarget == TargetEeprom) {
        NameStep("the EEPROM store");
        BuildRequest(kCmdStoreEeprom, 0, 0, 0);
        FlushSerialLink();
        WriteRequest();
        AwaitAcknowledge(kAckCommand);
        if (LinkOk == 0) NoteSendStop();
        WaitProcessingEvents(kEepromStoreWaitS); // whatever the acknowledge gave
    }
}

void DescribeStoppedSend(char* text, int size) {
    const size_t n = static_cast<size_t>(size);
    const char* why = SendEchoWrong ? "the echo was wrong" : "no echo came";
    const char* eeprom = TransferTarget == TargetEeprom ? " The EEPROM was not written." : "";
    if (SendConfirmed == kSendNothingConfirmed) {
        std::snprintf(
            text, n,
            "The parameter words were not confirmed (%s): the sensor may hold the new ones or its old "
            "ones. Its teach table is unchanged.%s Send again.",
            why, eeprom);
        return;
    }
    if (SendConfirmed >= TeachRows) {
        std::snprintf(
            text, n,
            "The sensor holds the new parameter words and the whole teach table in RAM. The EEPROM store "
            "was not confirmed (%s): the EEPROM may hold the new set or the old one. Send again.",
            why);
        return;
    }
    const int k = SendConfirmed + 1; // the row that stopped, counted from 1
    char held[kHeldTextBytes];
    if (k == 1)
        std::snprintf(held, sizeof held, "the new parameter words");
    else if (k == 2)
        std::snprintf(held, sizeof held, "the new parameter words and row 1 of the teach table");
    else
        std::snprintf(held, sizeof held, "the new parameter words and rows 1 to %d of the teach table",
                      k - 1);
    char after[kHeldTextBytes] = "";
    if (k == TeachRows - 1)
        std::snprintf(after, sizeof after, " Row %d is unchanged.", TeachRows);
    else if (k < TeachRows - 1)
        std::snprintf(after, sizeof after, " Rows %d to %d are unchanged.", k + 1, TeachRows);
    std::snprintf(text, n,
                  "The sensor holds %s. Row %d was not confirmed (%s): it may hold the new row or the old "
                  "one.%s%s Send again.",
                  held, k, why, after, eeprom);
}

void GetParameterSet() {
    RunFlag = 0;
    LinkOk = 1;
    ParamAnswersIgnored = 0;
    WrongAnswerRow = -1;
    FlushSerialLink();
    // Answers with a wrong mark or code are ignored: the models are kept as
    // they were, so that nothing old is shown as if it had been read.
    static uint16_t keptSet[ParamWords];
    static double keptTable[TeachRows][TeachColumns];
    std::memcpy(keptSet, ParameterSet, sizeof keptSet);
    std::memcpy(keptTable, TeachTable, sizeof keptTable);
    ParameterAnswersTaken = 0;

    if (TransferTarget == TargetEeprom) {
        NameStep("the EEPROM load");
        BuildRequest(kCmdLoadEeprom, 0, 0, 0);
        WriteRequest();
        AwaitAcknowledge(kAckCommand);
        if (LinkOk == 0) return;
    }

    // Each answer is applied to the models as it arrives; the rows are decoded
    // with the EVALMODE that the parameter answer has just brought.
    NameStep("the parameter words");
    BuildRequest(kCmdReadParameters, 0, 0, 0);
    ReadBackTransaction();
    if (LinkOk == 0) return;

    for (uint16_t row = 0; row < TeachRows; ++row) {
        NameRowStep(row);
        BuildRequest(kCmdReadTeachRow, row, 0, 0);
        ReadBackTransaction();
        if (LinkOk == 0) return;
        if (WrongAnswerRow >= 0) {
            // Nothing of this GET is kept: its answers do not fit what was asked.
            std::memcpy(ParameterSet, keptSet, sizeof keptSet);
            std::memcpy(TeachTable, keptTable, sizeof keptTable);
            return;
        }
    }

    if (ParameterAnswersTaken == 0) {
        std::memcpy(ParameterSet, keptSet, sizeof keptSet);
        std::memcpy(TeachTable, keptTable, sizeof keptTable);
    }
}

void ReadBackTransaction() {
    DataTransaction();
    if (BytesOutstanding != 0) {
        LinkTimeout();
        return;
    }
    UnpackToParameterBlock();
    if (AnswerNamesAnotherRow()) {
        WrongAnswerRow = ParameterBlock[2];
        return;
    }
    ApplyParameterAnswer();
}

void SendParameterWords() {
    for (int w = 0; w < ParamWords; ++w)
        ParameterBlock[w] = ParameterSet[w];
    FlushSerialLink();
    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    WriteRequest();
}
