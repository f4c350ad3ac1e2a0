// SPDX-License-Identifier: GPL-3.0-or-later
// The resource file against the program's tables: every panel and control
// constant resolves to a widget of its kind, every callback name in the panels
// is in the callback table and every callback is bound, and the list codes and
// ranges that the logic relies on are those of the panels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResource>
#include <QSlider>
#include <QTableWidget>
#include <QUiLoader>
#include <qcustomplot.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "shell/callbacks.h"
#include "ui/panels.h"

namespace {

constexpr const char* kUirName = "Korvex2RefV48.uir";

// QUiLoader builds QCustomPlot only when asked to; otherwise it silently makes a QWidget.
class PanelLoader : public QUiLoader {
  public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (className == QLatin1String("QCustomPlot")) {
            auto* plot = new QCustomPlot(parent);
            plot->setObjectName(name);
            return plot;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

QApplication* App() {
    static int argc = 1;
    static char name[] = "test_panels";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    return qobject_cast<QApplication*>(QApplication::instance());
}

// Loads every panel of kPanelDefs once; panels the resource does not hold stay null.
const std::map<std::string, QWidget*>& Panels() {
    static std::map<std::string, QWidget*> panels;
    static bool loaded = false;
    if (loaded) return panels;
    loaded = true;
    App();
    const char* bin = std::getenv("KORVEX_BIN_DIR");
    const QString dir =
        bin != nullptr && bin[0] != '\0' ? QString::fromUtf8(bin) : QCoreApplication::applicationDirPath();
    QString uir = dir + "/" + kUirName;
    if (!QResource::registerResource(uir)) ADD_FAILURE() << "cannot register " << uir.toStdString();
    PanelLoader loader;
    for (int i = 0; i < kPanelDefCount; ++i) {
        QFile file(QString(":/panels/%1.ui").arg(kPanelDefs[i].name));
        QWidget* w = nullptr;
        if (file.open(QIODevice::ReadOnly)) w = loader.load(&file);
        panels[kPanelDefs[i].name] = w;
    }
    return panels;
}

QWidget* PanelWidget(int res) {
    for (int i = 0; i < kPanelDefCount; ++i)
        if (kPanelDefs[i].res == res) return Panels().at(kPanelDefs[i].name);
    return nullptr;
}

QWidget* Control(int panelRes, int id) {
    QWidget* panel = PanelWidget(panelRes);
    for (int i = 0; i < kCtrlDefCount && panel; ++i)
        if (kCtrlDefs[i].panelRes == panelRes && kCtrlDefs[i].id == id)
            return panel->findChild<QWidget*>(kCtrlDefs[i].objectName);
    return nullptr;
}

std::set<std::string> CallbackNames() {
    std::set<std::string> names;
    for (int i = 0; i < kCallbackCount; ++i)
        names.insert(kCallbackTable[i].name);
    return names;
}

bool IsPlot(QWidget* w, const char* chart) {
    return qobject_cast<QCustomPlot*>(w) && w->property("chart").toString() == chart;
}

// What a widget must be for its kind; returns an empty string when it fits.
std::string KindFault(QWidget* w, CtrlKind kind) {
    auto* button = qobject_cast<QPushButton*>(w);
    auto* label = qobject_cast<QLabel*>(w);
    switch (kind) {
    case KIND_COMMAND_BUTTON:
        return button && !button->isCheckable() ? "" : "not a plain QPushButton";
    case KIND_TOGGLE_BUTTON:
        return button && button->isCheckable() ? "" : "not a checkable QPushButton";
    case KIND_NUMERIC:
        return qobject_cast<QDoubleSpinBox*>(w) ? "" : "not a QDoubleSpinBox";
    case KIND_SLIDE:
        return qobject_cast<QSlider*>(w) ? "" : "not a QSlider";
    case KIND_BAR:
        return qobject_cast<QProgressBar*>(w) ? "" : "not a QProgressBar";
    case KIND_RING: {
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!combo || combo->isEditable()) return "not a fixed QComboBox";
        QString values = combo->property("itemValues").toString();
        if (values.isEmpty()) return "";
        QStringList parts = values.split(',');
        if (parts.size() != combo->count()) return "itemValues do not match the items";
        for (const QString& p : parts) {
            bool ok = false;
            p.trimmed().toInt(&ok);
            if (!ok) return "itemValues hold a value that is no integer";
        }
        return "";
    }
    case KIND_STRING:
        return qobject_cast<QLineEdit*>(w) ? "" : "not a QLineEdit";
    case KIND_TEXT_BOX:
        return qobject_cast<QPlainTextEdit*>(w) ? "" : "not a QPlainTextEdit";
    case KIND_TEXT_MSG:
        return label && !label->property("led").toBool() && !label->property("picture").toBool()
                   ? ""
                   : "not a plain QLabel";
    case KIND_LED:
        return label && label->property("led").toBool() ? "" : "not a QLabel with led";
    case KIND_BINARY_SWITCH:
        return qobject_cast<QCheckBox*>(w) ? "" : "not a QCheckBox";
    case KIND_TABLE: {
        auto* t = qobject_cast<QTableWidget*>(w);
        return t && t->rowCount() > 0 && t->columnCount() > 0 ? "" : "not a QTableWidget with cells";
    }
    case KIND_STRIP_CHART:
        if (!IsPlot(w, "strip")) return "not a QCustomPlot strip chart";
        if (w->property("traces").toInt() < 1 || w->property("pointsPerScreen").toInt() < 2)
            return "strip chart without traces or points per screen";
        return w->property("yMin").toDouble() < w->property("yMax").toDouble() ? "" : "empty Y range";
    case KIND_GRAPH:
        if (!IsPlot(w, "graph")) return "not a QCustomPlot graph";
        return w->property("xMin").toDouble() < w->property("xMax").toDouble() &&
                       w->property("yMin").toDouble() < w->property("yMax").toDouble()
                   ? ""
                   : "empty axis range";
    case KIND_PICTURE:
        return label && label->property("picture").toBool() ? "" : "not a QLabel with picture";
    case KIND_DECORATION:
        return qobject_cast<QFrame*>(w) || qobject_cast<QGroupBox*>(w) ? "" : "not a QFrame";
    }
    return "unknown kind";
}

TEST(PanelFiles, EveryPanelLoadsAndNamesItsCallback) {
    std::set<std::string> callbacks = CallbackNames();
    std::set<int> resources;
    for (int i = 0; i < kPanelDefCount; ++i) {
        const PanelDef& p = kPanelDefs[i];
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(resources.insert(p.res).second) << "panel constant used twice";
        QWidget* w = Panels().at(p.name);
        ASSERT_NE(w, nullptr) << "panel missing from " << kUirName;
        EXPECT_EQ(w->objectName().toStdString(), p.name);
        std::string cb = w->property("callback").toString().toStdString();
        EXPECT_TRUE(callbacks.count(cb)) << "panel callback '" << cb << "' not in the callback table";
        EXPECT_FALSE(w->windowTitle().isEmpty());
    }
    EXPECT_EQ(kPanelDefCount, 15);
}

TEST(PanelFiles, EveryControlConstantResolvesToAWidgetOfItsKind) {
    std::set<std::pair<int, int>> ids;
    std::set<int> globalIds;
    for (int i = 0; i < kCtrlDefCount; ++i) {
        const CtrlDef& c = kCtrlDefs[i];
        SCOPED_TRACE(c.objectName);
        EXPECT_TRUE(ids.insert({c.panelRes, c.id}).second) << "control constant used twice in its panel";
        EXPECT_TRUE(globalIds.insert(c.id).second) << "control constant used twice";
        QWidget* panel = PanelWidget(c.panelRes);
        ASSERT_NE(panel, nullptr);
        QList<QWidget*> found = panel->findChildren<QWidget*>(c.objectName);
        ASSERT_EQ(found.size(), 1) << "expected exactly one widget of that name";
        EXPECT_EQ(KindFault(found[0], c.kind), "");
    }
}

// Every widget that carries a callback, or a name of the control-constant form,
// is known to the tables; captions and slider values belong to a known control.
TEST(PanelFiles, EveryCallbackAndControlOfThePanelsIsKnown) {
    std::set<std::string> callbacks = CallbackNames();
    std::set<std::string> constants;
    for (int i = 0; i < kCtrlDefCount; ++i)
        constants.insert(kCtrlDefs[i].objectName);
    for (int i = 0; i < kPanelDefCount; ++i) {
        QWidget* panel = Panels().at(kPanelDefs[i].name);
        ASSERT_NE(panel, nullptr);
        std::string prefix = std::string(kPanelDefs[i].name) + "_";
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            std::string name = w->objectName().toStdString();
            SCOPED_TRACE(name);
            QVariant cb = w->property("callback");
            if (cb.isValid()) {
                EXPECT_TRUE(callbacks.count(cb.toString().toStdString()))
                    << "callback '" << cb.toString().toStdString() << "' not in the callback table";
            }
            if (name.rfind(prefix, 0) != 0) continue;
            for (const char* suffix : {"_LABEL", "_VALUE"}) {
                size_t n = std::string(suffix).size();
                if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) {
                    EXPECT_NE(qobject_cast<QLabel*>(w), nullptr);
                    name = name.substr(0, name.size() - n);
                }
            }
            EXPECT_TRUE(constants.count(name)) << "widget of a control's name without a constant";
        }
    }
}

// Callbacks that no widget carries (none at present: every callback belongs to a control or panel).
const std::set<std::string> kNonWidgetCallbacks = {};

TEST(PanelFiles, EveryCallbackOfTheTableIsBoundByAWidget) {
    std::set<std::string> used;
    for (int i = 0; i < kPanelDefCount; ++i) {
        QWidget* panel = Panels().at(kPanelDefs[i].name);
        ASSERT_NE(panel, nullptr);
        used.insert(panel->property("callback").toString().toStdString());
        for (QWidget* w : panel->findChildren<QWidget*>())
            if (w->property("callback").isValid())
                used.insert(w->property("callback").toString().toStdString());
    }
    std::set<std::string> names;
    for (int i = 0; i < kCallbackCount; ++i) {
        std::string name = kCallbackTable[i].name;
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "callback listed twice";
        EXPECT_NE(kCallbackTable[i].fn, nullptr);
        EXPECT_TRUE(used.count(name) || kNonWidgetCallbacks.count(name)) << "no widget binds this callback";
    }
}

// Value of a ring item as the layer sees it: itemValues, or the index.
int ItemValue(QComboBox* combo, int index) {
    QString values = combo->property("itemValues").toString();
    if (values.isEmpty()) return index;
    return values.split(',').value(index).trimmed().toInt();
}

struct RingCase {
    int panel, ctrl;
    std::map<std::string, int> items; // label -> value the logic tests
    int count;                        // exact item count, or -1 for "at least these"
};

TEST(PanelFiles, RingsOfferTheCodesTheLogicTests) {
    const RingCase cases[] = {
        {PARAP, PARAP_PMODE, {{"STAT", 0}, {"DYN", 1}}, 2},
        {PARAP, PARAP_AVERAGE, {{"4096", 4096}, {"32768", 32768}}, -1},
        {PARAP, PARAP_EVALMODE, {{"NORM/INT", 0}, {"GF", 1}}, 2},
        {PARAP, PARAP_OUTMODE, {{"BINARY", 1}, {"DIRECT LO", 0}, {"DIRECT HI", 2}}, 3},
        // EXTERN TEACH starts off: the external entries are in the list from the start
        {PARAP,
         PARAP_TRIGGER,
         {{"CONT", 0}, {"SELF", 1}, {"EXT1", 2}, {"EXT2", 3}, {"EXT3", 4}, {"EXT4", 5}, {"2 REF", 6}},
         7},
        {PARAP, PARAP_EXTERNTEACH, {{"OFF", 0}, {"ON", 1}}, 2},
        {PARAP, PARAP_BIAS, {{"OFF", 0}, {"OCAL", 1}, {"FCAL", 2}}, 3},
        {DATAP, DATAP_SOURCE, {{"NORM", 0}, {"INT", 1}, {"GF", 2}, {"RAW", 3}}, 4},
        {INTERFACEP, INTERFACEP_PROTOCOL, {{"RS232", 0}, {"TCP/IP", 1}}, 2},
        {INTERFACEP, INTERFACEP_COMPORT, {{"COM1", 1}, {"COM16", 16}}, 16},
        {INTERFACEP,
         INTERFACEP_BAUDRATE,
         {{"9600", 0}, {"19200", 1}, {"38400", 2}, {"57600", 3}, {"115200", 4}},
         5},
        {RECP,
         RECP_MODE,
         {{"COUNTED INTERVAL", 0}, {"CONTINUOUS INTERVAL", 1}, {"MANUAL", 2}, {"TRIGGERED", 3}},
         4},
        {CALIBP2, CALIBP2_SOURCE, {{"FILE", 0}, {"SENSOR TABLE 1", 1}, {"SENSOR TABLE 2", 2}}, 3},
        {GRAPHP,
         GRAPHP_SIGNAL,
         {{"CH_REF", 0}, {"CH_DIR", 1}, {"CH_DIF", 2}, {"NORM", 3}, {"INT", 4}, {"GF", 5}, {"TEMP", 6}},
         7},
    };
    for (const RingCase& c : cases) {
        auto* combo = qobject_cast<QComboBox*>(Control(c.panel, c.ctrl));
        ASSERT_NE(combo, nullptr) << "ring " << c.ctrl;
        SCOPED_TRACE(combo->objectName().toStdString());
        if (c.count >= 0) {
            EXPECT_EQ(combo->count(), c.count);
        }
        std::set<int> values;
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_TRUE(values.insert(ItemValue(combo, i)).second) << "item value used twice";
        for (const auto& [label, value] : c.items) {
            int index = combo->findText(QString::fromStdString(label));
            ASSERT_GE(index, 0) << "no item " << label;
            EXPECT_EQ(ItemValue(combo, index), value) << label;
        }
    }
}

struct RangeCase {
    int panel, ctrl;
    double min, max;
};

TEST(PanelFiles, FieldsCoverTheRangesTheLogicNeeds) {
    const RangeCase numerics[] = {
        {PARAP, PARAP_MAXVEC, 0, 31},         {TTP, TTP_NO, 0, 30},
        {RECP, RECP_INTERVAL, 1, 65535},      {MONITORP, MONITORP_SCANS, 1, 1000},
        {PARAP, PARAP_PROFILEBEGIN, 0, 100},  {PARAP, PARAP_PROFILEEND, 0, 100},
        {PARAP, PARAP_ANALOGBEGIN, 0, 65535}, {PARAP, PARAP_ANALOGEND, 0, 65535},
    };
    for (const RangeCase& c : numerics) {
        auto* box = qobject_cast<QDoubleSpinBox*>(Control(c.panel, c.ctrl));
        ASSERT_NE(box, nullptr) << c.ctrl;
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->minimum(), c.min);
        EXPECT_EQ(box->maximum(), c.max);
    }
    for (auto [panel, power] : {std::pair{PARAP, PARAP_POWER}, std::pair{CALIBP1, CALIBP1_POWER}}) {
        auto* slider = qobject_cast<QSlider*>(Control(panel, power));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 1000);
        EXPECT_NE(slider->parentWidget()->findChild<QLabel*>(slider->objectName() + "_VALUE"), nullptr);
    }
    auto* teach = qobject_cast<QTableWidget*>(Control(TTP, TTP_TABLE));
    auto* calib = qobject_cast<QTableWidget*>(Control(CALIBP2, CALIBP2_TABLE));
    ASSERT_TRUE(teach && calib);
    EXPECT_EQ(teach->rowCount(), 31);
    EXPECT_EQ(teach->columnCount(), 4);
    EXPECT_EQ(calib->rowCount(), 50);
    EXPECT_EQ(calib->columnCount(), 2);
    // The calibration table starts as RESET TABLE leaves it: anchors 0 and 2000, the rest disabled.
    EXPECT_EQ(calib->item(0, 0)->text().toDouble(), 0.0);
    EXPECT_EQ(calib->item(49, 1)->text().toDouble(), 2000.0);
    EXPECT_EQ(calib->item(24, 0)->text().toDouble(), -1.0);
}

struct ShortcutCase {
    int ctrl;
    const char* key;
};

TEST(PanelFiles, MainWindowButtonsCarryTheirFunctionKeys) {
    const ShortcutCase cases[] = {
        {MAINP_SEND, "F9"}, {MAINP_GET, "F10"}, {MAINP_GO, "F11"}, {MAINP_STOP, "F12"}};
    for (const ShortcutCase& c : cases) {
        auto* button = qobject_cast<QPushButton*>(Control(MAINP, c.ctrl));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->shortcut(), QKeySequence(c.key)) << c.key;
    }
    auto* ram = qobject_cast<QPushButton*>(Control(MAINP, MAINP_RAM));
    ASSERT_NE(ram, nullptr);
    EXPECT_TRUE(ram->isChecked()) << "RAM is the transfer target at start";
}

// The child panels fit their places in the main window without covering its own controls.
TEST(PanelFiles, ChildPanelsLeaveTheMainWindowControlsFree) {
    struct Place {
        int panel, top, left;
    };
    const Place places[] = {{PARAP, 114, 8},   {TTP, 114, 8},      {INTERFACEP, 114, 8},
                            {RECP, 114, 8},    {CALIBP1, 114, 8},  {CALIBP2, 114, 8},
                            {DATAP, 126, 288}, {GRAPHP, 126, 288}, {CALIBP3, 126, 288}};
    QWidget* mainp = PanelWidget(MAINP);
    ASSERT_NE(mainp, nullptr);
    for (const Place& p : places) {
        QWidget* child = PanelWidget(p.panel);
        ASSERT_NE(child, nullptr);
        QRect area(QPoint(p.left, p.top), child->size());
        SCOPED_TRACE(child->objectName().toStdString());
        EXPECT_TRUE(mainp->rect().contains(area)) << "panel reaches out of the main window";
        for (int i = 0; i < kCtrlDefCount; ++i) {
            const CtrlDef& c = kCtrlDefs[i];
            if (c.panelRes != MAINP || c.kind == KIND_DECORATION) continue;
            QWidget* w = mainp->findChild<QWidget*>(c.objectName);
            ASSERT_NE(w, nullptr);
            QRect r(w->mapTo(mainp, QPoint(0, 0)), w->size());
            EXPECT_FALSE(area.intersects(r)) << c.objectName << " lies under the panel";
        }
    }
}

} // namespace

// tests/common may bring the program's test main; this one stands in when it does not.
__attribute__((weak)) int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
