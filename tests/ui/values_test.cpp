// SPDX-License-Identifier: GPL-3.0-or-later
// Values and attributes: exact doubles, integer conversions, rings, texts, read-back.
#include "app_fixture.h"
#include "ui_fixture.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

TEST_F(UiTest, NumericsAndCellsKeepTheExactDouble) {
    int p = LoadTestPanel();
    const double values[] = {87.35, 0.1 + 0.2, -1234.5678, 1e-9, 65535.99};
    for (double v : values) {
        ASSERT_EQ(SetCtrlVal(p, TESTP_NUM, v), 0);
        double back = 0;
        GetCtrlVal(p, TESTP_NUM, &back);
        EXPECT_EQ(back, v);
        SetTableCellVal(p, TESTP_TABLE, MakePoint(2, 3), v);
        GetTableCellVal(p, TESTP_TABLE, MakePoint(2, 3), &back);
        EXPECT_EQ(back, v);
    }
    SetCtrlVal(p, TESTP_NUM, 87.35);
    EXPECT_EQ(static_cast<QAbstractSpinBox*>(UiTest_Widget(p, TESTP_NUM))->text(), "87.4");
    // decimals of a cell only change its text
    auto* t = static_cast<QTableWidget*>(UiTest_Widget(p, TESTP_TABLE));
    SetTableCellVal(p, TESTP_TABLE, MakePoint(1, 2), 87.35);
    SetTableCellAttribute(p, TESTP_TABLE, MakePoint(1, 2), ATTR_PRECISION, 1);
    EXPECT_EQ(t->item(1, 0)->text(), "87.4");
    SetTableCellRangeAttribute(p, TESTP_TABLE, MakeRect(1, 1, VAL_TO_EDGE, VAL_TO_EDGE), ATTR_PRECISION, 0);
    EXPECT_EQ(t->item(1, 0)->text(), "87");
    int dec = -1;
    GetTableCellAttribute(p, TESTP_TABLE, MakePoint(2, 3), ATTR_PRECISION, &dec);
    EXPECT_EQ(dec, 0);
    double back = 0;
    GetTableCellVal(p, TESTP_TABLE, MakePoint(1, 2), &back);
    EXPECT_EQ(back, 87.35);
    EXPECT_EQ(SetTableCellVal(p, TESTP_TABLE, MakePoint(3, 1), 1.0), UIE_BAD_INDEX);
    // changing the decimals of a numeric keeps the value too
    SetCtrlAttribute(p, TESTP_NUM, ATTR_PRECISION, 0);
    GetCtrlVal(p, TESTP_NUM, &back);
    EXPECT_EQ(back, 87.35);
}

// A value beyond a field's range reads back as the field shows it, the end of
// its range, never as the value it could not show.
TEST_F(UiTest, ValuesBeyondTheRangeReadBackAsShown) {
    int p = LoadTestPanel();
    struct Case {
        int ctrl;
        double set, shown;
    } const cases[] = {
        {TESTP_NUM, 2.5e6, 1e6},
        {TESTP_NUM, -3e6, -1e6},
        {TESTP_SLIDE, 300, 255},
        {TESTP_SLIDE, -4, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetCtrlVal(p, c.ctrl, c.set), 0);
        double back = 0;
        GetCtrlVal(p, c.ctrl, &back);
        EXPECT_EQ(back, c.shown) << c.ctrl << " set to " << c.set;
    }
}

TEST_F(UiTest, OperatorEditsStoreWhatWasTyped) {
    int p = LoadTestPanel();
    SetCtrlVal(p, TESTP_NUM, 87.35);
    UiTest_UserSetValue(p, TESTP_NUM, 12.3);
    double v = 0;
    GetCtrlVal(p, TESTP_NUM, &v);
    EXPECT_EQ(v, 12.3);
    SetTableCellVal(p, TESTP_TABLE, MakePoint(1, 1), 87.35);
    gEvents.clear();
    ASSERT_EQ(UiTest_UserSetCell(p, TESTP_TABLE, 1, 1, 55.25), 1);
    GetTableCellVal(p, TESTP_TABLE, MakePoint(1, 1), &v);
    EXPECT_EQ(v, 55.25);
    ASSERT_EQ(EventsOf(TESTP_TABLE), (std::vector<int>{EVENT_VAL_CHANGED, EVENT_COMMIT}));
    EXPECT_EQ(gEvents.back().d1, 1); // row
    EXPECT_EQ(gEvents.back().d2, 1); // column
    // text that is no number leaves the cell as it was
    auto* t = static_cast<QTableWidget*>(UiTest_Widget(p, TESTP_TABLE));
    t->item(0, 0)->setText("abc");
    GetTableCellVal(p, TESTP_TABLE, MakePoint(1, 1), &v);
    EXPECT_EQ(v, 55.25);
}

TEST_F(UiTest, IntegerReadsTruncateTowardZeroAndKeepLowBits) {
    int p = LoadTestPanel();
    struct Case {
        double in;
        uint16_t u16;
        int16_t i16;
        int i;
    } cases[] = {
        {-1.0, 65535, -1, -1},         {65536.0, 0, 0, 65536},
        {1234.99, 1234, 1234, 1234},   {-0.9, 0, 0, 0},
        {70000.7, 4464, 4464, 70000},  {32768.0, 32768, -32768, 32768},
        {-65537.5, 65535, -1, -65537},
    };
    for (const Case& c : cases) {
        SetCtrlVal(p, TESTP_NUM, c.in);
        uint16_t u = 1;
        int16_t s = 1;
        int i = 1;
        GetCtrlVal(p, TESTP_NUM, &u);
        GetCtrlVal(p, TESTP_NUM, &s);
        GetCtrlVal(p, TESTP_NUM, &i);
        EXPECT_EQ(u, c.u16) << c.in;
        EXPECT_EQ(s, c.i16) << c.in;
        EXPECT_EQ(i, c.i) << c.in;
    }
}

TEST_F(UiTest, RingsUseItemValues) {
    int p = LoadTestPanel();
    int v = -1, idx = -1, n = 0;
    GetCtrlVal(p, TESTP_RING, &v);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(SetCtrlVal(p, TESTP_RING, 9), 0);
    GetCtrlIndex(p, TESTP_RING, &idx);
    EXPECT_EQ(idx, 2);
    EXPECT_LT(SetCtrlVal(p, TESTP_RING, 6), 0); // no item has 6: nothing changes
    GetCtrlVal(p, TESTP_RING, &v);
    EXPECT_EQ(v, 9);
    InsertListItem(p, TESTP_RING, 1, "X", 100);
    GetNumListItems(p, TESTP_RING, &n);
    EXPECT_EQ(n, 4);
    GetIndexFromValue(p, TESTP_RING, &idx, 100);
    EXPECT_EQ(idx, 1);
    DeleteListItem(p, TESTP_RING, 2, -1);
    GetNumListItems(p, TESTP_RING, &n);
    EXPECT_EQ(n, 2);
    char label[2];
    SetCtrlIndex(p, TESTP_RING, 1);
    GetCtrlVal(p, TESTP_RING, label);
    EXPECT_STREQ(label, "X");
}

TEST_F(UiTest, SlideLabelAndLedFollowTheirValues) {
    int p = LoadTestPanel();
    SetCtrlVal(p, TESTP_SLIDE, 77);
    auto* lbl = UiTest_PanelWidget(p)->findChild<QLabel*>("TESTP_SLIDE_VALUE");
    EXPECT_EQ(lbl->text(), "77");
    UiTest_UserSetValue(p, TESTP_SLIDE, 12);
    EXPECT_EQ(lbl->text(), "12");
    QWidget* led = UiTest_Widget(p, TESTP_LED);
    SetCtrlVal(p, TESTP_LED, 0);
    QColor off = led->palette().color(QPalette::Window);
    SetCtrlVal(p, TESTP_LED, 1);
    EXPECT_NE(led->palette().color(QPalette::Window), off);
    int on = 0;
    GetCtrlVal(p, TESTP_LED, &on);
    EXPECT_EQ(on, 1);

    // An old state is drawn as old numbers are: lit turns grey, dark stays dark,
    // and a state that is new again has its own colour, whichever came first.
    const QColor lit = led->palette().color(QPalette::Window);
    const QColor grey(0x9A, 0x9A, 0x9A);
    struct Case {
        int value, stale;
        QColor face;
    } const cases[] = {{1, 1, grey}, {1, 0, lit}, {0, 1, off}, {1, 1, grey}, {0, 0, off}, {1, 0, lit}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "value " << k.value << " stale " << k.stale);
        SetCtrlVal(p, TESTP_LED, k.value);
        ASSERT_EQ(SetCtrlAttribute(p, TESTP_LED, ATTR_STALE, k.stale), 0);
        EXPECT_EQ(led->palette().color(QPalette::Window), k.face);
    }
}

TEST_F(UiTest, TextGettersAreBoundedAndTerminated) {
    int p = LoadTestPanel();
    SetCtrlVal(p, TESTP_STRING, "192.168.100.200");
    char small[6];
    std::memset(small, 'Z', sizeof small);
    EXPECT_EQ(GetCtrlVal(p, TESTP_STRING, small, sizeof small), 0);
    EXPECT_STREQ(small, "192.1");
    char full[64];
    GetCtrlVal(p, TESTP_STRING, full);
    EXPECT_STREQ(full, "192.168.100.200");
    // a text box grows with each value; ResetTextBox replaces it
    SetCtrlVal(p, TESTP_TEXTBOX, "one ");
    SetCtrlVal(p, TESTP_TEXTBOX, "two");
    GetCtrlVal(p, TESTP_TEXTBOX, full);
    EXPECT_STREQ(full, "one two");
    ResetTextBox(p, TESTP_TEXTBOX, "new");
    GetCtrlVal(p, TESTP_TEXTBOX, full);
    EXPECT_STREQ(full, "new");
}

TEST_F(UiTest, AttributesReadBackAsSet) {
    int p = LoadTestPanel();
    struct Case {
        int ctrl, attr, value;
    } cases[] = {
        {TESTP_BUTTON, ATTR_CMD_BUTTON_COLOR, VAL_RED},
        {TESTP_BUTTON, ATTR_CMD_BUTTON_COLOR, VAL_LT_GRAY},
        {TESTP_NUM, ATTR_TEXT_BGCOLOR, VAL_GREEN},
        {TESTP_MSG, ATTR_TEXT_BGCOLOR, VAL_TRANSPARENT},
        {TESTP_MSG, ATTR_TEXT_COLOR, VAL_BLUE},
        {TESTP_MSG, ATTR_TEXT_POINT_SIZE, 22},
        {TESTP_DECO, ATTR_FRAME_COLOR, 0x123456},
        {TESTP_NUM, ATTR_DIMMED, 1},
        {TESTP_NUM, ATTR_VISIBLE, 0},
        {TESTP_NUM, ATTR_CTRL_MODE, VAL_INDICATOR},
        {TESTP_IND, ATTR_CTRL_MODE, VAL_HOT},
        {TESTP_PIC, ATTR_LEFT, 321},
        {TESTP_PIC, ATTR_TOP, 45},
        {TESTP_NUM, ATTR_PRECISION, 3},
        {TESTP_STRIP, ATTR_POINTS_PER_SCREEN, 250},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetCtrlAttribute(p, c.ctrl, c.attr, c.value), 0) << c.attr;
        int back = -2;
        ASSERT_EQ(GetCtrlAttribute(p, c.ctrl, c.attr, &back), 0) << c.attr;
        EXPECT_EQ(back, c.value) << c.ctrl << " attr " << c.attr;
    }
    // what the controls paint, not only what they report
    SetCtrlAttribute(p, TESTP_NUM, ATTR_TEXT_BGCOLOR, VAL_GREEN);
    EXPECT_EQ(PaintedBackground(p, TESTP_NUM), VAL_GREEN);
    SetCtrlAttribute(p, TESTP_NUM, ATTR_TEXT_BGCOLOR, VAL_RED);
    EXPECT_EQ(PaintedBackground(p, TESTP_NUM), VAL_RED);
    SetCtrlAttribute(p, TESTP_MSG, ATTR_TEXT_BGCOLOR, 0xFFFF00);
    EXPECT_EQ(PaintedBackground(p, TESTP_MSG), 0xFFFF00);
    EXPECT_EQ(PaintedBackground(p, TESTP_DECO), 0x123456);
    auto* b = static_cast<QPushButton*>(UiTest_Widget(p, TESTP_BUTTON));
    EXPECT_EQ(b->palette().color(QPalette::Button), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(static_cast<QLabel*>(UiTest_Widget(p, TESTP_MSG))->font().pointSize(), 22);
    EXPECT_TRUE(static_cast<QAbstractSpinBox*>(UiTest_Widget(p, TESTP_NUM))->isReadOnly());

    char text[64];
    SetCtrlAttribute(p, TESTP_MSG, ATTR_TEXT_FONT, "NIDialogMetaFont");
    GetCtrlAttribute(p, TESTP_MSG, ATTR_TEXT_FONT, text, sizeof text);
    EXPECT_STREQ(text, "NIDialogMetaFont");
    EXPECT_EQ(static_cast<QLabel*>(UiTest_Widget(p, TESTP_MSG))->font().pointSize(), 22); // size kept
    SetCtrlAttribute(p, TESTP_BUTTON, ATTR_LABEL_TEXT, "STOP");
    GetCtrlAttribute(p, TESTP_BUTTON, ATTR_LABEL_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "STOP");
    EXPECT_EQ(b->text(), "STOP");

    // table row label colour and column header text
    SetTableRowAttribute(p, TESTP_TABLE, 2, ATTR_LABEL_COLOR, VAL_GRAY);
    int color = 0;
    GetTableRowAttribute(p, TESTP_TABLE, 2, ATTR_LABEL_COLOR, &color);
    EXPECT_EQ(color, VAL_GRAY);
    SetTableColumnAttribute(p, TESTP_TABLE, 2, ATTR_LABEL_TEXT, "GF");
    GetTableColumnAttribute(p, TESTP_TABLE, 2, ATTR_LABEL_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "GF");
    EXPECT_EQ(SetTableRowAttribute(p, TESTP_TABLE, 4, ATTR_LABEL_COLOR, VAL_GRAY), UIE_BAD_INDEX);
}

TEST_F(UiTest, CreatedTextAndPictures) {
    int p = LoadTestPanel();
    int id = NewCtrl(p, CTRL_TEXT_MSG, "", 20, 286);
    ASSERT_GT(id, 0);
    int id2 = NewCtrl(p, CTRL_TEXT_MSG, "", 40, 286);
    EXPECT_NE(id, id2);
    SetCtrlAttribute(p, id, ATTR_TEXT_BGCOLOR, VAL_TRANSPARENT);
    SetCtrlAttribute(p, id, ATTR_TEXT_POINT_SIZE, 22);
    SetCtrlVal(p, id, "KORVEX-2DEV-Rerer V4.8");
    char text[64];
    GetCtrlVal(p, id, text);
    EXPECT_STREQ(text, "KORVEX-2DEV-Rerer V4.8");
    int left = 0;
    GetCtrlAttribute(p, id, ATTR_LEFT, &left);
    EXPECT_EQ(left, 286);

    SetCtrlAttribute(p, TESTP_PIC, ATTR_VISIBLE, 1);
    EXPECT_LT(DisplayImageFile(p, TESTP_PIC, "/no/such/logo.png"), 0);
    int vis = 0;
    GetCtrlAttribute(p, TESTP_PIC, ATTR_VISIBLE, &vis);
    EXPECT_EQ(vis, 1);
    EXPECT_TRUE(static_cast<QLabel*>(UiTest_Widget(p, TESTP_PIC))->pixmap().isNull());
}

// A display or a bar that gets a number on every frame shows the last one once
// its window has drawn, or, hidden meanwhile, as soon as it is shown again;
// GetCtrlVal reads each number at once.
TEST_F(UiTest, DisplayShowsItsLastNumberOnceDrawnOrShown) {
    int p = LoadTestPanel();
    auto* bar = static_cast<QProgressBar*>(UiTest_Widget(p, TESTP_BAR));
    auto frames = [&](int first) {
        for (int frame = first; frame < first + 50; frame++) {
            const double v = frame + 0.25;
            ASSERT_EQ(SetCtrlVal(p, TESTP_IND, v), 0);
            ASSERT_EQ(SetCtrlVal(p, TESTP_BAR, 10 * frame), 0);
            double back = 0, barBack = 0;
            GetCtrlVal(p, TESTP_IND, &back);
            GetCtrlVal(p, TESTP_BAR, &barBack);
            ASSERT_EQ(back, v);
            ASSERT_EQ(barBack, 10 * frame);
        }
    };
    DisplayPanel(p);
    frames(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((UiTest_ShownText(p, TESTP_IND) != "50.25" || bar->value() != 500) &&
           std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(UiTest_ShownText(p, TESTP_IND), "50.25");
    EXPECT_EQ(bar->value(), 500);

    HidePanel(p);
    frames(100);
    DisplayPanel(p);
    EXPECT_EQ(UiTest_ShownText(p, TESTP_IND), "149.25") << "shown with an old number";
    EXPECT_EQ(static_cast<QAbstractSpinBox*>(UiTest_Widget(p, TESTP_IND))->text(), QStringLiteral("149.25"))
        << "the spin box asked for does not hold the number shown";
    EXPECT_EQ(bar->value(), 1490) << "shown with an old number";
}

// A bar is drawn flat, its filled part in one colour and as wide as its value
// says, and drawn again only when that part grows or shrinks by a pixel.
TEST_F(UiTest, BarDrawsFlatAndOnlyWhenItsFilledPartChanges) {
    class PaintCount : public QObject {
      public:
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } count;
    int p = LoadTestPanel();
    auto* bar = static_cast<QProgressBar*>(UiTest_Widget(p, TESTP_BAR));
    bar->setTextVisible(false); // as the live bars
    DisplayPanel(p);
    bar->installEventFilter(&count);
    const int inside = bar->width() - 2;
    auto filled = [&](int v) { return static_cast<int>(std::lround(double(v) / bar->maximum() * inside)); };
    auto settle = [&](int paintsBefore, bool expectPaint) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(expectPaint ? 5000 : 150);
        while (std::chrono::steady_clock::now() < deadline && !(expectPaint && count.paints > paintsBefore))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    ASSERT_EQ(SetCtrlVal(p, TESTP_BAR, 2048), 0);
    for (int quiet = -1; quiet != count.paints;) { // the window's first drawings are over
        quiet = count.paints;
        settle(quiet, false);
    }
    const int half = filled(2048);
    const int oneMore = [&] {
        int v = 2048;
        while (filled(v) == half)
            ++v;
        return v;
    }();
    const struct {
        int value;
        bool repaint;
        const char* what;
    } steps[] = {
        {2049, false, "a count more, the same pixels"},
        {oneMore - 1, false, "up to the edge of the next pixel"},
        {oneMore, true, "a pixel more"},
        {oneMore - 1, true, "a pixel less"},
        {0, true, "empty"},
        {bar->maximum(), true, "full"},
        {bar->maximum() - 1, false, "a count under full"},
    };
    for (const auto& step : steps) {
        const int before = count.paints;
        ASSERT_EQ(SetCtrlVal(p, TESTP_BAR, step.value), 0);
        settle(before, step.repaint);
        EXPECT_EQ(count.paints > before, step.repaint) << step.what;
        EXPECT_EQ(bar->value(), step.value) << step.what;
        if (!step.repaint) continue;
        const QImage shot = bar->grab().toImage();
        const QRgb fill = bar->palette().color(QPalette::Highlight).rgb();
        const QRgb empty = bar->palette().color(QPalette::Base).rgb();
        int fillPixels = 0, other = 0;
        const int y = shot.height() / 2;
        for (int x = 1; x < shot.width() - 1; x++) {
            const QRgb px = shot.pixel(x, y) & 0xFFFFFF;
            if (px == (fill & 0xFFFFFF))
                ++fillPixels;
            else if (px != (empty & 0xFFFFFF))
                ++other;
        }
        EXPECT_EQ(fillPixels, filled(step.value)) << step.what;
        EXPECT_EQ(other, 0) << step.what << ": not flat";
    }
    bar->removeEventFilter(&count);
}

// A bar that grows by a pixel draws itself, and with it its window, at once,
// while the numbers that wait for the drawing are handed out: none of them is
// lost by it. A display hidden meanwhile shows its number when it is shown,
// and every number after.
TEST_F(UiTest, ABarThatDrawsAtOnceLosesNoWaitingNumber) {
    int p = LoadTestPanel();
    auto* bar = static_cast<QProgressBar*>(UiTest_Widget(p, TESTP_BAR));
    DisplayPanel(p);
    PumpEvents(0.2); // on the screen, drawn once
    ASSERT_EQ(SetCtrlAttribute(p, TESTP_IND, ATTR_VISIBLE, 0), 0);
    for (int frame = 1; frame <= 3; frame++) {
        ASSERT_EQ(SetCtrlVal(p, TESTP_BAR, 1000 * frame), 0); // first in the frame, as the live displays
        ASSERT_EQ(SetCtrlVal(p, TESTP_IND, frame + 0.5), 0);
        PumpEvents(0.1); // the window draws
    }
    ASSERT_EQ(SetCtrlAttribute(p, TESTP_IND, ATTR_VISIBLE, 1), 0);
    EXPECT_TRUE(PumpEventsUntil([&] { return UiTest_ShownText(p, TESTP_IND) == "3.50"; }))
        << "shows " << UiTest_ShownText(p, TESTP_IND);
    ASSERT_EQ(SetCtrlVal(p, TESTP_IND, 7.25), 0);
    EXPECT_TRUE(PumpEventsUntil([&] { return UiTest_ShownText(p, TESTP_IND) == "7.25"; }))
        << "shows " << UiTest_ShownText(p, TESTP_IND);
    EXPECT_EQ(bar->value(), 3000);
    DiscardPanel(p);
}

// A panel discarded while its displays wait for the next drawing leaves nothing
// behind for that drawing: the numbers of its controls die with its widgets.
TEST_F(UiTest, ADisplayDiscardedBeforeTheNextDrawingIsForgotten) {
    for (int round = 0; round < 100; round++) {
        int p = LoadTestPanel();
        DisplayPanel(p);
        for (int frame = 0; frame < 5; frame++)
            ASSERT_EQ(SetCtrlVal(p, TESTP_IND, frame + 0.5), 0);
        ASSERT_EQ(DiscardPanel(p), 0);
        // What the freed widgets held is taken by others before the windows draw.
        std::vector<std::unique_ptr<QWidget>> others;
        for (int i = 0; i < 20; i++)
            others.push_back(std::make_unique<QLabel>(QStringLiteral("x")));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    int p = LoadTestPanel();
    DisplayPanel(p);
    ASSERT_EQ(SetCtrlVal(p, TESTP_IND, 7.25), 0);
    WaitUntilShown(p, TESTP_IND, "7.25");
    EXPECT_EQ(UiTest_ShownText(p, TESTP_IND), "7.25");
    DiscardPanel(p);
}

// A display draws its number itself. It looks exactly as its spin box showing
// that number would: in another font and alignment, with a minus sign or a
// thousands figure, dimmed, grey as an old value, and also when the number is
// wider than its field.
TEST_F(UiTest, DisplayDrawsItsNumberAsItsSpinBoxWould) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    auto* display = static_cast<QDoubleSpinBox*>(UiTest_Widget(p, TESTP_IND));
    ASSERT_NE(display, nullptr);
    display->setMinimum(-100000);
    const struct {
        double value;
        const char* text;
        bool bold;
        Qt::Alignment align;
        int width;
        bool dimmed, stale;
    } cases[] = {
        {12.5, "12.50", false, Qt::AlignLeft | Qt::AlignVCenter, 100, false, false},
        {0, "0.00", true, Qt::AlignRight | Qt::AlignVCenter, 100, false, false},
        {-7.25, "-7.25", true, Qt::AlignRight | Qt::AlignVCenter, 100, false, false},
        {1234.5, "1234.50", true, Qt::AlignHCenter | Qt::AlignVCenter, 100, false, false},
        {3.5, "3.50", true, Qt::AlignRight | Qt::AlignVCenter, 100, true, false},
        {8.75, "8.75", true, Qt::AlignRight | Qt::AlignVCenter, 100, false, true},
        {98765.43, "98765.43", true, Qt::AlignRight | Qt::AlignVCenter, 40, false,
         false}, // wider than its field
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        QFont font(QStringLiteral("DejaVu Sans"), 11);
        font.setBold(k.bold);
        display->setFont(font);
        display->setAlignment(k.align);
        display->resize(k.width, display->height());
        display->setEnabled(!k.dimmed);
        ASSERT_EQ(SetCtrlAttribute(p, TESTP_IND, ATTR_STALE, k.stale ? 1 : 0), 0);
        ASSERT_EQ(SetCtrlVal(p, TESTP_IND, k.value), 0);
        WaitUntilShown(p, TESTP_IND, k.text);
        ASSERT_EQ(UiTest_ShownText(p, TESTP_IND), k.text);
        const QImage drawn = display->grab().toImage();
        ASSERT_EQ(display->palette().color(QPalette::Text) == QColor(0x9A, 0x9A, 0x9A), k.stale);

        QDoubleSpinBox twin; // the spin box as Qt draws it, showing the same number
        twin.setPalette(display->palette());
        twin.setFont(font);
        twin.setAlignment(k.align);
        twin.setReadOnly(true);
        twin.setButtonSymbols(QAbstractSpinBox::NoButtons);
        twin.setDecimals(display->decimals());
        twin.setRange(display->minimum(), display->maximum());
        twin.setAutoFillBackground(true);
        twin.resize(display->size());
        twin.setEnabled(!k.dimmed);
        twin.setValue(k.value);
        const QImage expected = twin.grab().toImage();
        ASSERT_EQ(drawn.size(), expected.size());
        EXPECT_EQ(DifferingPixels(drawn, expected), 0)
            << "pixels that differ from the spin box's own drawing";
    }
}

// A display made editable shows its last number in its own spin box, where the
// operator types; made a display again, it draws the numbers that follow.
TEST_F(UiTest, ADisplayMadeEditableHoldsItsLastNumber) {
    int p = LoadTestPanel();
    DisplayPanel(p);
    auto* box = static_cast<QAbstractSpinBox*>(UiTest_PanelWidget(p)->findChild<QWidget*>("TESTP_IND"));
    ASSERT_NE(box, nullptr);
    for (int frame = 1; frame <= 20; frame++)
        ASSERT_EQ(SetCtrlVal(p, TESTP_IND, frame + 0.5), 0);
    ASSERT_EQ(SetCtrlAttribute(p, TESTP_IND, ATTR_CTRL_MODE, VAL_HOT), 0);
    EXPECT_EQ(box->text(), QStringLiteral("20.50")) << "the operator would edit an old number";
    EXPECT_EQ(UiTest_ShownText(p, TESTP_IND), "20.50");
    ASSERT_EQ(UiTest_UserSetValue(p, TESTP_IND, 3.25), 1);
    EXPECT_EQ(UiTest_ShownText(p, TESTP_IND), "3.25");

    ASSERT_EQ(SetCtrlAttribute(p, TESTP_IND, ATTR_CTRL_MODE, VAL_INDICATOR), 0);
    ASSERT_EQ(SetCtrlVal(p, TESTP_IND, 7.75), 0);
    WaitUntilShown(p, TESTP_IND, "7.75");
    EXPECT_EQ(UiTest_ShownText(p, TESTP_IND), "7.75");
}
