// SPDX-License-Identifier: GPL-3.0-or-later
// What every test program has, the link-only ones too: the build's bin folder
// and waiting while events are processed.
#include "app_fixture.h"

#include <QCoreApplication>

#include <cstdlib>

#include "ui/ui.h"

std::string BinDir() {
    const char* dir = std::getenv("KORVEX_BIN_DIR");
    if (dir != nullptr && dir[0] != '\0') return dir;
    if (QCoreApplication::instance() == nullptr) return ".";
    return QCoreApplication::applicationDirPath().toStdString();
}

void PumpEvents(double seconds) {
    double start = Timer();
    while (Timer() - start < seconds)
        ProcessSystemEvents();
}

bool PumpEventsUntil(const std::function<bool()>& done, double deadlineS) {
    const double start = Timer();
    while (!done() && Timer() - start < deadlineS)
        ProcessSystemEvents();
    return done();
}
