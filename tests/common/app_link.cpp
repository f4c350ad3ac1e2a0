// SPDX-License-Identifier: GPL-3.0-or-later
// The application of a test program on the panel-free link core: Qt Core alone,
// no panels and no widgets, as the command line runs.
#include "app_fixture.h"

#include <QCoreApplication>

namespace {
int gArgc = 1;
char gArg0[] = "korvex-test";
char* gArgv[] = {gArg0, nullptr};
} // namespace

void EnsureApplication() {
    static QCoreApplication* app = nullptr;
    if (app == nullptr && QCoreApplication::instance() == nullptr) app = new QCoreApplication(gArgc, gArgv);
}
