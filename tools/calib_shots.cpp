// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the three calibration panels after a calculation of a sample table,
// and the main window with CALIBP2 and CALIBP3 in their places, so their look
// can be checked without a display.
//
//   QT_QPA_PLATFORM=offscreen calib_shots <output dir> [path of Korvex2RefV48.uir]
#include <cstdio>
#include <string>

#include "calib/bestfit.h"
#include "shell/startup.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

struct Sample {
    int row;
    double korvex, other;
};
// GF RAW of this sensor against the GF another system gives for the same sample.
const Sample kSamples[] = {{2, 150.0, 180.0}, {3, 420.0, 500.0}, {4, 800.0, 870.0}, {5, 1400.0, 1380.0}};

int Save(int panel, const std::string& dir, const char* name) {
    std::string path = dir + "/" + name;
    if (UiTest_SavePanelImage(panel, path.c_str()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: calib_shots <output dir> [Korvex2RefV48.uir]\n");
        return 2;
    }
    const std::string dir = argv[1];
    InitUserInterface(argc, argv);
    UiTest_SetPopupScript(true);
    if (LoadAllPanels(argc > 2 ? argv[2] : kResourceFile) < 0) {
        std::fprintf(stderr, "cannot load the panels\n");
        return 1;
    }
    PlacePanels();

    for (const Sample& s : kSamples) {
        SetTableCellVal(hCALIBP2, CALIBP2_TABLE, MakePoint(1, s.row), s.korvex);
        SetTableCellVal(hCALIBP2, CALIBP2_TABLE, MakePoint(2, s.row), s.other);
    }
    SetCtrlVal(hCALIBP2, CALIBP2_GFRAW, 87.3);
    SetCtrlVal(hCALIBP1, CALIBP1_POWER, 601);
    CalculateBestFit();
    if (CalibDataValid != 1) {
        std::fprintf(stderr, "the sample table did not calculate\n");
        return 1;
    }

    int failed = 0;
    DisplayPanel(hMAINP);
    DisplayPanel(hCALIBP1);
    failed += Save(hCALIBP1, dir, "CALIBP1.png");
    HidePanel(hCALIBP1);
    DisplayPanel(hCALIBP2);
    DisplayPanel(hCALIBP3);
    ProcessSystemEvents();
    failed += Save(hCALIBP2, dir, "CALIBP2.png");
    failed += Save(hCALIBP3, dir, "CALIBP3.png");
    failed += Save(hMAINP, dir, "MAINP_calibration_table.png");
    return failed ? 1 : 0;
}
