// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_fixture.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "live/acquisition.h"
#include "live/livedisplay.h"
#include "shell/startup.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {
int gArgc = 1;
char gArg0[] = "korvex-test";
char* gArgv[] = {gArg0, nullptr};
bool gPanelsLoaded = false;
constexpr int kFramePx = 3; // a control's frame and focus ring, not its face
} // namespace

void EnsureApplication() {
    static bool done = false;
    if (done) return;
    // Listing the tests at build time runs without CTest's environment: draw offscreen then too.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    InitUserInterface(gArgc, gArgv);
    UiTest_SetPopupScript(true);
    done = true;
}

bool EnsurePanelsLoaded() {
    EnsureApplication();
    // a test of the shutdown may have discarded them since
    if (gPanelsLoaded && UiTest_PanelWidget(hMAINP) != nullptr) return true;
    EndFlag = 0; // a program that starts again has not been closed
    std::string uir = BinDir() + "/" + kResourceFile;
    if (LoadAllPanels(uir.c_str()) < 0) return false;
    PlacePanels();
    gPanelsLoaded = true;
    return true;
}

void ForgetPanels() {
    gPanelsLoaded = false;
}

void ForgetLiveFrames() {
    if (LastFrameTime <= 0.0) return; // none shown: nothing to undo
    NoteLiveFrame();                  // drawn in their colours again
    LastFrameTime = 0.0;              // and never old from now on
}

int PanelHandle(int panelRes) {
    const int* handles[] = {&hMAINP,   &hPARAP,    &hTTP,        &hDATAP,   &hINTERFACEP,
                            &hRECP,    &hGRAPHP,   &hCALIBP1,    &hCALIBP2, &hCALIBP3,
                            &hGFPANEL, &hVECPANEL, &hSCALEAXISP, &hMONITORP, &hPLANTP};
    if (panelRes < MAINP || panelRes > PLANTP) return 0;
    return *handles[panelRes - MAINP];
}

int PanelVisible(int panel) {
    int v = -1;
    GetPanelAttribute(panel, ATTR_VISIBLE, &v);
    return v;
}

int CtrlDimmed(int panel, int ctrl) {
    int d = -1;
    GetCtrlAttribute(panel, ctrl, ATTR_DIMMED, &d);
    return d;
}

std::string CtrlText(int panel, int ctrl) {
    char buf[300] = "";
    GetCtrlVal(panel, ctrl, buf);
    return buf;
}

int PaintedBackground(int panel, int ctrl) {
    QWidget* w = UiTest_Widget(panel, ctrl);
    if (w == nullptr) return -1;
    const QImage image = w->grab().toImage();
    QHash<QRgb, int> counts;
    // inside its frame
    for (int y = kFramePx; y < image.height() - kFramePx; ++y)
        for (int x = kFramePx; x < image.width() - kFramePx; ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFFu];
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    return static_cast<int>(most);
}
