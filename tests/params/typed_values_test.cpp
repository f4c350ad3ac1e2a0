// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter fields take what the range table allows, say so in their
// tooltips, and refuse visibly what lies beyond it; every number field of every
// panel names its range in its tooltip.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include <set>
#include <string>

#include "app_fixture.h"
#include "panel_helpers.h"
#include "params/paramrange.h"
#include "params/params.h"
#include "shell/paramview.h"
#include "shell/startup.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

std::string Tip(int panel, int ctrl) {
    return UiTest_Widget(panel, ctrl)->toolTip().toStdString();
}

CtrlKind KindOf(int panelRes, int ctrl) {
    for (int i = 0; i < kCtrlDefCount; ++i)
        if (kCtrlDefs[i].panelRes == panelRes && kCtrlDefs[i].id == ctrl) return kCtrlDefs[i].kind;
    return KIND_DECORATION;
}

// The limits a number field or slider holds; false for any other widget.
bool LimitsOf(QWidget* w, double* lo, double* hi) {
    if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
        *lo = d->minimum();
        *hi = d->maximum();
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        *lo = s->minimum();
        *hi = s->maximum();
    } else if (auto* sl = qobject_cast<QSlider*>(w)) {
        *lo = sl->minimum();
        *hi = sl->maximum();
    } else {
        return false;
    }
    return true;
}

} // namespace

// The panels and the command line check against the same table: a number field
// has the table's limits, a list has exactly the table's codes.
TEST(ParameterRanges, PanelsTakeWhatTheTableAllows) {
    ASSERT_TRUE(ResetParameterPanels());
    for (int w = 0; w < ParamWords; ++w) {
        const ParamRange& r = ParamRanges[w];
        SCOPED_TRACE(r.name);
        const int ctrl = ParameterCtrl(w);
        if (r.codes == nullptr) {
            char range[64];
            ParamRangeText(w, range, sizeof range);
            EXPECT_NE(Tip(hPARAP, ctrl).find(range), std::string::npos) << Tip(hPARAP, ctrl);
            // what the field can be made to show is what the table allows
            const int previous = Field(hPARAP, ctrl);
            SetCtrlVal(hPARAP, ctrl, static_cast<double>(r.max) + 1000.0);
            EXPECT_EQ(Field(hPARAP, ctrl), r.max);
            SetCtrlVal(hPARAP, ctrl, -1.0);
            EXPECT_EQ(Field(hPARAP, ctrl), r.min);
            SetCtrlVal(hPARAP, ctrl, previous);
        } else {
            int count = 0;
            GetNumListItems(hPARAP, ctrl, &count);
            EXPECT_EQ(count, r.codeCount);
            for (int i = 0; i < r.codeCount; ++i) {
                int index = -1;
                GetIndexFromValue(hPARAP, ctrl, &index, r.codes[i]);
                EXPECT_GE(index, 0) << "code " << r.codes[i];
            }
        }
    }
    EXPECT_EQ(ParamWordAccepted(PW_POWER, 1000), 1);
    EXPECT_EQ(ParamWordAccepted(PW_POWER, 5000), 0);
    EXPECT_EQ(ParamWordAccepted(PW_AVERAGE, 3), 0);
    EXPECT_EQ(ParamWordAccepted(PW_OUTMODE, 2), 1);
}

// The panel mapping finds each word's control by the name the parameter table
// gives it: every row names a PARAP control of its own, of the row's kind (a
// list for codes, a number field or slider for a range), carrying the row's
// callback. The limits the panel's .ui gives a number field, before the table's
// are applied, are the table's too: the generated panel and the table agree.
TEST(ParameterTable, EachRowNamesItsOwnControlWithItsCallbackAndLimits) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    const std::string uir = BinDir() + "/" + kResourceFile;
    const int generated = LoadPanel(0, uir.c_str(), PARAP);
    ASSERT_GT(generated, 0);
    std::set<int> seen;
    for (int w = 0; w < ParamWords; ++w) {
        const ParamRange& r = ParamRanges[w];
        SCOPED_TRACE(r.name);
        const int ctrl = ParameterCtrl(w);
        ASSERT_NE(ctrl, 0) << r.control << " is no control of PARAP";
        EXPECT_TRUE(seen.insert(ctrl).second) << r.control << " is named by two rows";
        QWidget* widget = UiTest_Widget(hPARAP, ctrl);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName().toStdString(), r.control);
        EXPECT_EQ(widget->property("callback").toString().toStdString(), r.callback);
        const CtrlKind kind = KindOf(PARAP, ctrl);
        if (r.codes != nullptr) {
            EXPECT_EQ(kind, KIND_RING);
            continue;
        }
        EXPECT_TRUE(kind == KIND_NUMERIC || kind == KIND_SLIDE) << kind;
        double lo = -1.0, hi = -1.0;
        ASSERT_TRUE(LimitsOf(UiTest_Widget(generated, ctrl), &lo, &hi));
        EXPECT_EQ(lo, r.min);
        EXPECT_EQ(hi, r.max);
    }
    DiscardPanel(generated);
}

// "40" into MAXVEC-No. showed 4, 99999 into HOLD showed 9999: now each is
// refused with the field's range named, and the field keeps what it held.
TEST(ParameterRanges, TypedValueBeyondAFieldsRangeIsRefusedWithItsLimits) {
    ASSERT_TRUE(ResetParameterPanels());
    QWidget* win = UiTest_PanelWidget(hMAINP);
    DisplayPanel(hMAINP);
    win->activateWindow();
    QApplication::setActiveWindow(win);
    struct Case {
        int ctrl;
        const char* typed;
        const char* message;
    } const cases[] = {
        {PARAP_MAXVEC, "40", " MAXVEC-No. takes values from 0 to 31. \n 40 is not taken: the field keeps "},
        {PARAP_HOLD, "99999",
         " HOLD [ms] takes values from 0 to 10000. \n 99999 is not taken: the field keeps "},
        {PARAP_PROFILEEND, "150",
         " PROFILE [%] end takes values from 0 to 100. \n 150 is not taken: the field keeps "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetCtrlAttribute(hPARAP, c.ctrl, ATTR_DIMMED, 0);
        const int before = Field(hPARAP, c.ctrl);
        UiTest_ClearPopups();
        auto* sb = static_cast<QAbstractSpinBox*>(UiTest_Widget(hPARAP, c.ctrl));
        sb->setFocus();
        sb->selectAll();
        QTest::keyClicks(sb, c.typed);
        QTest::keyClick(sb, Qt::Key_Return);
        ASSERT_EQ(UiTest_Popups().size(), 1u);
        EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
        EXPECT_EQ(UiTest_Popups()[0].text, c.message + std::to_string(before) + ".");
        EXPECT_EQ(Field(hPARAP, c.ctrl), before);
        EXPECT_EQ(sb->text().toStdString(), std::to_string(before));
    }
    ASSERT_TRUE(ResetParameterPanels());
}

// Every number field the operator types into, on every panel, names its range.
TEST(ParameterRanges, EveryNumberFieldShowsItsRangeInItsTooltip) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    int fields = 0;
    for (int i = 0; i < kCtrlDefCount; ++i) {
        const CtrlDef& d = kCtrlDefs[i];
        if (d.kind != KIND_NUMERIC && d.kind != KIND_SLIDE) continue;
        QWidget* w = UiTest_Widget(PanelHandle(d.panelRes), d.id);
        ASSERT_NE(w, nullptr) << d.objectName;
        auto* sb = qobject_cast<QAbstractSpinBox*>(w);
        if (sb != nullptr && sb->isReadOnly()) continue; // a display
        ++fields;
        EXPECT_NE(w->toolTip().indexOf(QStringLiteral(" to ")), -1)
            << d.objectName << ": " << w->toolTip().toStdString();
    }
    EXPECT_GT(fields, 10);
    EXPECT_EQ(Tip(hPARAP, PARAP_MAXVEC), "MAXVEC-No.: 0 to 31");
    EXPECT_EQ(Tip(hPARAP, PARAP_POWER), "POWER: 0 to 1000");
}
