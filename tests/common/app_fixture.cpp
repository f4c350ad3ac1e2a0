#include "app_fixture.h"

#include <cstdlib>

#include "shell/startup.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {
int gArgc = 1;
char gArg0[] = "korvex-test";
char* gArgv[] = {gArg0, nullptr};
bool gPanelsLoaded = false;
} // namespace

std::string BinDir() {
    const char* dir = std::getenv("KORVEX_BIN_DIR");
    return dir ? std::string(dir) : std::string(".");
}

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
    if (gPanelsLoaded) return true;
    std::string uir = BinDir() + "/" + kResourceFile;
    if (LoadAllPanels(uir.c_str()) < 0) return false;
    PlacePanels();
    gPanelsLoaded = true;
    return true;
}

void PumpEvents(double seconds) {
    double start = Timer();
    while (Timer() - start < seconds)
        ProcessSystemEvents();
}
