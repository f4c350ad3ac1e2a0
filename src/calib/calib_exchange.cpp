// SPDX-License-Identifier: GPL-3.0-or-later
// Request sequences of the calibration data.
#include "calib/calib_exchange.h"

#include "calib/bestfit.h"
#include "calib/calib_codec.h"
#include "calib/calib_table.h"
#include "calib/calib_waits.h"
#include "calib/power_search.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/dataframe.h"

namespace {

constexpr int kAckCommand = 2;      // mark and command
constexpr int kAckTableBlock = 13;  // mark, command, block and ten image words
constexpr int kAckSampleBlock = 17; // mark, command, address, count and thirteen samples

constexpr int32_t kTableBlocks = 10;
constexpr int32_t kWordsPerTableBlock = 10;
constexpr int kTableBlockFirstWord = 3; // of the answer, as unpacked into ParameterBlock

constexpr int32_t kSampleBlocks = 77;
constexpr uint16_t kSamplesPerBlock = 13;
constexpr int kPagesPerArea = 4;
constexpr uint16_t kArea1Pages[kPagesPerArea] = {0x1700, 0x1800, 0x1900, 0x1A00}; // words; base first
constexpr uint16_t kArea2Pages[kPagesPerArea] = {0x1B00, 0x1C00, 0x1D00, 0x1E00};
constexpr double kPagePauseS = 0.2; // the sensor prepares the page meanwhile

constexpr int kStore2 = 2;
constexpr int kArea2 = 2;

// Writes the request built in TxFrame; 1 when all 36 bytes were written,
// otherwise the time-out reaction has run.
int WriteCounted() {
    WriteRequest();
    if (WriteResult != kFrameBytes) {
        LinkTimeout();
        return 0;
    }
    return 1;
}

} // namespace

void SendCalibrationFactors(uint16_t reference) {
    if (CalibrationSucceeded != 1) return;
    CalibFlushSerialQueues();
    const uint16_t chDir = MeasuredValues.chDir;
    const uint16_t chRef = MeasuredValues.chRef;
    ParameterBlock[0] = reference;
    ParameterBlock[1] = chDir;
    ParameterBlock[2] = chRef;
    BuildRequest(kCmdCalibFactors, 0, 0, 0);
    if (!WriteCounted()) return;
    AwaitAcknowledge(kAckCommand);
    if (LinkOk == 0) return;
    // The answer holds the factors of both references: words 2, 3 and 4, 5.
    const int first = reference == 1 ? 2 : 4;
    if (GetFrameWord(RxFrame, first) != chDir || GetFrameWord(RxFrame, first + 1) != chRef) {
        LinkOk = 0;
        LinkTimeout();
    }
}

void WriteCalibTable(int32_t store) {
    static double cells[kCalibRows][kCalibColumns];
    ReadCalibTableCells(cells);
    EncodeTableImage(cells, CalibTableImage);
    CalibFlushSerialQueues();
    const uint16_t command = store == kStore2 ? kCmdWriteTable2 : kCmdWriteTable1;
    for (int32_t k = 0; k < kTableBlocks; ++k) {
        BuildRequest(command, static_cast<uint16_t>(k), 0, kWordsPerTableBlock);
        if (!WriteCounted()) return;
        AwaitAcknowledge(kAckTableBlock);
        if (LinkOk == 0) return;
    }
}

void ReadCalibTable(int32_t store) {
    for (int i = 0; i < kCalibImageWords; ++i)
        CalibTableImage[i] = 0;
    const uint16_t command = store == kStore2 ? kCmdReadTable2 : kCmdReadTable1;
    for (int32_t k = 0; k < kTableBlocks; ++k) {
        BuildRequest(command, static_cast<uint16_t>(k), 0, 0);
        DataTransaction();
        if (BytesOutstanding != 0) {
            LinkTimeout(); // the table keeps its cells
            return;
        }
        UnpackToParameterBlock();
        for (int32_t w = 0; w < kWordsPerTableBlock; ++w)
            CalibTableImage[kWordsPerTableBlock * k + w] =
                static_cast<int16_t>(ParameterBlock[kTableBlockFirstWord + w]);
    }
    static double cells[kCalibRows][kCalibColumns];
    DecodeTableImage(CalibTableImage, cells);
    WriteCalibTableCells(cells);
}

void SendBestFitCurve(int32_t area) {
    FillCurveSamples(BestFitCurve, CurveSamples);
    CalibFlushSerialQueues();
    const uint16_t* pages = area == kArea2 ? kArea2Pages : kArea1Pages;
    for (int i = 0; i < kPagesPerArea; ++i) {
        BuildRequest(kCmdPreparePage, 0, pages[i], 0);
        WriteRequest();
        AwaitAcknowledge(kAckCommand);
        if (LinkOk == 0) return;
        CalibWaitQuietly(kPagePauseS);
    }
    const uint16_t base = pages[0];
    for (int32_t p = 0; p < kSampleBlocks; ++p) {
        const uint16_t first = static_cast<uint16_t>(kSamplesPerBlock * p);
        BuildRequest(kCmdWriteCurveBlock, first, static_cast<uint16_t>(base + first), kSamplesPerBlock);
        if (!WriteCounted()) return;
        AwaitAcknowledge(kAckSampleBlock);
        if (LinkOk == 0) return;
    }
}
