// SPDX-License-Identifier: GPL-3.0-or-later
// PROFILE: reads the profile of the last piece in ten blocks and draws it.
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "live/live_callbacks.h"
#include "live/live_program.h"
#include "live/profile.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <limits>

double ProfileReadTime = -1.0;

namespace {
double ProfileShown[kProfilePoints]; // what the chart is given: the profile's points, gaps after them
} // namespace

void ReadProfile() {
    RunFlag = 0; // a GO loop that runs ends after its cycle
    FlushSerialLink();
    DroppedAnswers = 0;
    // A missing block keeps its old points; the readout goes on with the next one.
    for (int b = 0; b < kProfileBlocks; ++b) {
        BuildRequest(kCmdReadProfileBlock, static_cast<uint16_t>(b), 0, 0);
        DataTransaction();
        if (BytesOutstanding != 0) {
            LinkTimeout();
        } else {
            UnpackAnswerWords();
            StoreProfileBlock(b, AnswerWords);
        }
        ProcessSystemEvents();
    }
    ProfileReadTime = Timer();
    PlotProfile();

    // One data frame, so that the displays and PP belong to the same piece.
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    if (BytesOutstanding != 0) {
        LinkTimeout();
    } else {
        UnpackAnswerWords();
        DecodeDataAnswer();
        ShowDataFrame();
    }
}

void PlotProfile() {
    SetCtrlVal(hDATAP, DATAP_PP, MeasuredValues.pp);
    ProfileView view;
    ProfileViewLimits(ProfileAutoZoom, ProfileMaxWord, ProfileMinWord, ProfileLength, &view);
    SetAxisScalingMode(hDATAP, DATAP_CHART_PROFILE, VAL_LEFT_YAXIS, VAL_MANUAL, view.yMin, view.yMax);
    SetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_POINTS_PER_SCREEN, view.pointsPerScreen);
    // The fixed view spans all 150 points; those past the profile's length are
    // none of this piece's and are left out (a gap), not drawn as a drop to 0.
    for (int i = 0; i < view.points; ++i)
        ProfileShown[i] = i < ProfileLength ? ProfileBuffer[i] : std::numeric_limits<double>::quiet_NaN();
    // Each drawing starts at the left edge, so a redraw shows the same picture.
    ClearStripChart(hDATAP, DATAP_CHART_PROFILE);
    PlotStripChart(hDATAP, DATAP_CHART_PROFILE, ProfileShown, view.points, 0, 0, VAL_DOUBLE);
}

int CBF_ButtonProfile(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        LiveSetBusy(1);
        SetCtrlAttribute(hDATAP, DATAP_CHART_PROFILE, ATTR_VISIBLE, 1);
        ReadProfile();
        LiveSetBusy(0);
    }
    return 0;
}

int CBF_GraphProfile(int, int, int event, int, int) {
    if (event == EVENT_LEFT_CLICK) {
        ProfileAutoZoom = 0;
        PlotProfile();
    } else if (event == EVENT_LEFT_DOUBLE_CLICK) {
        ProfileAutoZoom = 1;
        PlotProfile();
    }
    return 0;
}
