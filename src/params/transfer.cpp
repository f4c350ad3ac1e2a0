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

namespace {

// Words of the echo that each acknowledge compares.
constexpr int kAckWholeRequest = 18;
constexpr int kAckRow = 6;     // mark, command, row and three teach words
constexpr int kAckCommand = 2; // mark and command

constexpr double kEepromStoreWaitS = 0.5; // the sensor writes its EEPROM meanwhile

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
    PackParameterBlock();
    FlushSerialLink();

    NameStep("the parameter words");
    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    WriteRequest();
    AwaitAcknowledge(kAckWholeRequest);
    if (LinkOk == 0) return;

    for (uint16_t row = 0; row < TeachRows; ++row) {
        ProcessSystemEvents();
        NameRowStep(row);
        BuildRequest(kCmdWriteTeachRow, row, 0, 0);
        FlushSerialLink(); // bytes that came since the last answer are no part of the next
        WriteRequest();
        AwaitAcknowledge(kAckRow);
        if (LinkOk == 0) return;
    }

    if (TransferTarget == TargetEeprom) {
        NameStep("the EEPROM store");
        BuildRequest(kCmdStoreEeprom, 0, 0, 0);
        FlushSerialLink();
        WriteRequest();
        AwaitAcknowledge(kAckCommand);
        WaitProcessingEvents(kEepromStoreWaitS); // whatever the acknowledge gave
    }
}

void GetParameterSet() {
    RunFlag = 0;
    LinkOk = 1;
    ParamAnswersIgnored = 0;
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
    ApplyParameterAnswer();
}

void SendParameterWords() {
    for (int w = 0; w < ParamWords; ++w)
        ParameterBlock[w] = ParameterSet[w];
    FlushSerialLink();
    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    WriteRequest();
}
