// SPDX-License-Identifier: GPL-3.0-or-later
// Test panels of the platform layer (fixtures/*.ui, bundled into ui_fixture.uir)
// and a recorder of the events their callbacks receive.
#pragma once

#include "ui/ui.h"
#include "ui/ui_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class QImage;

enum { TESTP = 1, CHILDP = 2, BADCBP = 3, NOFILEP = 4 };
enum {
    TESTP_BUTTON = 1,
    TESTP_TOGGLE,
    TESTP_NUM,
    TESTP_IND,
    TESTP_RING,
    TESTP_STRING,
    TESTP_SWITCH,
    TESTP_LED,
    TESTP_MSG,
    TESTP_TABLE,
    TESTP_STRIP,
    TESTP_GRAPH,
    TESTP_PIC,
    TESTP_DECO,
    TESTP_TEXTBOX,
    TESTP_SLIDE,
    TESTP_BAR,
    TESTP_SEND,
    TESTP_NAMED, // a strip chart with named traces, in TESTP_STRIP's place, hidden
    CHILDP_OK = 1,
};

struct Ev {
    int panel, control, event, d1, d2;
};

extern std::vector<Ev> gEvents;

void RegisterFixtureTables();
std::string FixtureUir(); // full path of ui_fixture.uir
int LoadTestPanel();      // loads TESTP (top-level), asserts success

// Pixels in which two pictures of the same size differ.
int DifferingPixels(const QImage& a, const QImage& b);
// Processes events until the number field shows that text (or 5 s passed).
void WaitUntilShown(int panel, int ctrl, const std::string& text);

// Events of one control (0: the panel), in order.
std::vector<int> EventsOf(int control);

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};
