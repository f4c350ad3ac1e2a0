// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_fixture.h"

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdlib>

std::vector<Ev> gEvents;

static int CBF_Test(int panel, int control, int event, int d1, int d2) {
    gEvents.push_back(Ev{panel, control, event, d1, d2});
    return 0;
}

static int CBF_TESTP(int panel, int control, int event, int d1, int d2) {
    gEvents.push_back(Ev{panel, control, event, d1, d2});
    return 0;
}

static const CallbackEntry kCallbacks[] = {
    {"CBF_Test", CBF_Test},
    {"CBF_TESTP", CBF_TESTP},
};

static const PanelDef kPanels[] = {
    {TESTP, "TESTP"}, {CHILDP, "CHILDP"}, {BADCBP, "BADCBP"}, {NOFILEP, "NOFILEP"}};

static const CtrlDef kCtrls[] = {
    {TESTP, TESTP_BUTTON, "TESTP_BUTTON", KIND_COMMAND_BUTTON},
    {TESTP, TESTP_TOGGLE, "TESTP_TOGGLE", KIND_TOGGLE_BUTTON},
    {TESTP, TESTP_NUM, "TESTP_NUM", KIND_NUMERIC},
    {TESTP, TESTP_IND, "TESTP_IND", KIND_NUMERIC},
    {TESTP, TESTP_RING, "TESTP_RING", KIND_RING},
    {TESTP, TESTP_STRING, "TESTP_STRING", KIND_STRING},
    {TESTP, TESTP_SWITCH, "TESTP_SWITCH", KIND_BINARY_SWITCH},
    {TESTP, TESTP_LED, "TESTP_LED", KIND_LED},
    {TESTP, TESTP_MSG, "TESTP_MSG", KIND_TEXT_MSG},
    {TESTP, TESTP_TABLE, "TESTP_TABLE", KIND_TABLE},
    {TESTP, TESTP_STRIP, "TESTP_STRIP", KIND_STRIP_CHART},
    {TESTP, TESTP_GRAPH, "TESTP_GRAPH", KIND_GRAPH},
    {TESTP, TESTP_PIC, "TESTP_PIC", KIND_PICTURE},
    {TESTP, TESTP_DECO, "TESTP_DECO", KIND_DECORATION},
    {TESTP, TESTP_TEXTBOX, "TESTP_TEXTBOX", KIND_TEXT_BOX},
    {TESTP, TESTP_SLIDE, "TESTP_SLIDE", KIND_SLIDE},
    {TESTP, TESTP_BAR, "TESTP_BAR", KIND_BAR},
    {TESTP, TESTP_SEND, "TESTP_SEND", KIND_COMMAND_BUTTON},
    {TESTP, TESTP_NAMED, "TESTP_NAMED", KIND_STRIP_CHART},
    {CHILDP, CHILDP_OK, "CHILDP_OK", KIND_COMMAND_BUTTON},
};

void RegisterFixtureTables() {
    RegisterCallbacks(kCallbacks, static_cast<int>(sizeof kCallbacks / sizeof kCallbacks[0]));
    RegisterPanelDefs(kPanels, static_cast<int>(sizeof kPanels / sizeof kPanels[0]), kCtrls,
                      static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]));
}

std::string FixtureUir() {
    const char* bin = std::getenv("KORVEX_BIN_DIR");
    std::string dir = bin != nullptr ? bin : QCoreApplication::applicationDirPath().toStdString();
    return dir + "/ui_fixture.uir";
}

int DifferingPixels(const QImage& a, const QImage& b) {
    int differ = 0;
    for (int y = 0; y < a.height(); y++)
        for (int x = 0; x < a.width(); x++)
            differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return differ;
}

void WaitUntilShown(int panel, int ctrl, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (UiTest_ShownText(panel, ctrl) != text && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int LoadTestPanel() {
    int p = LoadPanel(0, FixtureUir().c_str(), TESTP);
    EXPECT_GT(p, 0) << "loading " << FixtureUir();
    return p;
}

std::vector<int> EventsOf(int control) {
    std::vector<int> out;
    for (const Ev& e : gEvents) {
        if (e.control == control) {
            out.push_back(e.event);
        }
    }
    return out;
}

void UiTest::SetUp() {
    UiTest_Reset();
    RegisterFixtureTables();
    UiTest_SetPopupScript(true);
    gEvents.clear();
}

void UiTest::TearDown() {
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
    UiTest_Reset();
}
