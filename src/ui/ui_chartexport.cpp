// Every chart can be saved: its picture as PNG, PDF or SVG, its data as CSV. One small
// EXPORT button in the chart's top right corner offers the four, on every chart alike;
// it takes the left click only, so a right click on it still asks the chart for help.
// A build without Qt Svg (the Windows one) offers the three others and refuses SVG.
#include "ui/ui_internal.h"

#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#if defined(KORVEX_HAVE_SVG)
#include <QSvgGenerator>
#endif
#include <QToolButton>
#include <qcustomplot.h>

#include <cmath>
#include <cstring>

namespace {
constexpr int kButtonMarginPx = 2;
constexpr int kCsvDigits = 10; // significant digits of a value in the CSV
const char kExportButtonName[] = "korvexExport";
const char kSaveTitle[] = "SAVE CHART";
const char kAttention[] = "ATTENTION!";
const char kConfirm[] = "CONFIRM!";
const char kReplaceText[] = "File already exist! \nDo you want to replace it?";
const char kNotSavedText[] = "The chart could not be saved! \n%s";

struct Format {
    const char* menuText;
    const char* suffix;
    int format; // VAL_CHART_...
};
const Format kFormats[] = {
    {"Picture as PNG...", "png", VAL_CHART_PNG},
    {"Picture as PDF...", "pdf", VAL_CHART_PDF},
#if defined(KORVEX_HAVE_SVG)
    {"Picture as SVG...", "svg", VAL_CHART_SVG},
#endif
    {"Data as CSV...", "csv", VAL_CHART_CSV},
};
#if defined(KORVEX_HAVE_SVG)
const char kExportTip[] = "Save the chart as PNG, PDF or SVG, or its data as CSV";
#else
const char kExportTip[] = "Save the chart as PNG or PDF, or its data as CSV";
#endif

// One CSV field: quoted, its quotes doubled, when it holds a comma, a quote or a line break.
QByteArray CsvField(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r'))
        return utf8;
    utf8.replace("\"", "\"\"");
    return "\"" + utf8 + "\"";
}

// QString::number ignores the locale: a point is the decimal separator whatever the desktop says.
QByteArray Number(double v) {
    return QByteArray::number(v, 'g', kCsvDigits);
}

// A plot's legend text; one without (QCustomPlot names its graphs "Graph N") takes the
// caption of the y axis, numbered when the chart has more than one plot.
QString SeriesName(const QCPAbstractPlottable* p, int n, int count) {
    static const QRegularExpression kDefaultName(QStringLiteral("^Graph \\d+$"));
    if (!p->name().isEmpty() && !kDefaultName.match(p->name()).hasMatch()) return p->name();
    QString axis = p->valueAxis() != nullptr ? p->valueAxis()->label() : QString();
    if (axis.isEmpty()) axis = QStringLiteral("Y");
    return count == 1 ? axis : QStringLiteral("%1 %2").arg(axis).arg(n);
}

// The points of one plot, without the gaps (NaN) that break a line into pieces.
QVector<QPointF> Points(QCPAbstractPlottable* p) {
    QVector<QPointF> out;
    if (auto* g = qobject_cast<QCPGraph*>(p)) {
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
            if (!std::isnan(it->value) && !std::isnan(it->key)) out.append(QPointF(it->key, it->value));
    } else if (auto* c = qobject_cast<QCPCurve*>(p)) {
        for (auto it = c->data()->constBegin(); it != c->data()->constEnd(); ++it)
            if (!std::isnan(it->value) && !std::isnan(it->key)) out.append(QPointF(it->key, it->value));
    }
    return out;
}

// The chart's data: one column per series beside a common x when all share their x
// values (the traces of a strip chart), else one row per point with its series.
QByteArray ChartCsv(QCustomPlot* plot) {
    QVector<QString> names;
    QVector<QVector<QPointF>> series;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        names.append(SeriesName(plot->plottable(i), i + 1, plot->plottableCount()));
        series.append(Points(plot->plottable(i)));
    }
    // a strip chart without an x caption counts its samples
    const QString xLabel = plot->xAxis->label().isEmpty() ? QStringLiteral("SAMPLE") : plot->xAxis->label();
    const QString yLabel = plot->yAxis->label().isEmpty() ? QStringLiteral("Y") : plot->yAxis->label();
    bool shared = !series.isEmpty();
    for (const QVector<QPointF>& s : series) {
        if (s.size() != series[0].size()) shared = false;
        for (int k = 0; shared && k < s.size(); ++k)
            if (s[k].x() != series[0][k].x()) shared = false;
    }
    QByteArray out;
    if (shared) {
        out += CsvField(xLabel);
        for (const QString& n : names)
            out += "," + CsvField(n);
        out += "\r\n";
        for (int k = 0; k < series[0].size(); ++k) {
            out += Number(series[0][k].x());
            for (const QVector<QPointF>& s : series)
                out += "," + Number(s[k].y());
            out += "\r\n";
        }
        return out;
    }
    out += "SERIES," + CsvField(xLabel) + "," + CsvField(yLabel) + "\r\n";
    for (int i = 0; i < series.size(); ++i)
        for (const QPointF& p : series[i])
            out += CsvField(names[i]) + "," + Number(p.x()) + "," + Number(p.y()) + "\r\n";
    return out;
}

#if defined(KORVEX_HAVE_SVG)
int SaveSvg(QCustomPlot* plot, const QString& path) {
    const int w = plot->width();
    const int h = plot->height();
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(w, h));
    svg.setViewBox(QRect(0, 0, w, h));
    svg.setTitle(plot->objectName());
    QCPPainter painter;
    if (!painter.begin(&svg)) return UIE_FILE_NOT_FOUND;
    plot->toPainter(&painter, w, h);
    return painter.end() && QFileInfo(path).size() > 0 ? 0 : UIE_FILE_NOT_FOUND;
}
#endif

int SaveTo(QCustomPlot* plot, int format, const char* path) {
    const QString file = QString::fromUtf8(path);
    switch (format) {
    case VAL_CHART_PNG:
        return plot->savePng(file) ? 0 : UIE_FILE_NOT_FOUND;
    case VAL_CHART_PDF:
        return plot->savePdf(file) ? 0 : UIE_FILE_NOT_FOUND;
#if defined(KORVEX_HAVE_SVG)
    case VAL_CHART_SVG:
        return SaveSvg(plot, file);
#endif
    case VAL_CHART_CSV: {
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return UIE_FILE_NOT_FOUND;
        const QByteArray text = ChartCsv(plot);
        if (f.write(text) != text.size() || !f.commit()) return UIE_FILE_NOT_FOUND;
        return 0;
    }
    default:
        return UIE_BAD_INDEX;
    }
}

// The operator's way: a file chosen in the dialog, the program's own messages.
void ExportFromMenu(QCustomPlot* plot, const Format& f) {
    static char lastDir[kTextSize * 4] = "";
    const QByteArray name = (plot->objectName().toLower() + "." + f.suffix).toUtf8();
    const QByteArray filter = QByteArray("*.") + f.suffix;
    char path[kTextSize * 4] = "";
    const int chosen = FileSelectPopup(lastDir, name.constData(), filter.constData(), kSaveTitle,
                                       VAL_SAVE_BUTTON, 0, 0, 1, 1, path, sizeof path);
    if (chosen < 0) {
        MessagePopup(kAttention, "The path of the file is too long! \nThe chart was not saved! ");
        return;
    }
    if (chosen == VAL_NO_FILE_SELECTED) return; // the operator cancelled
    if (chosen == VAL_EXISTING_FILE_SELECTED && !ConfirmPopup(kConfirm, kReplaceText)) return;
    CopyText(lastDir, sizeof lastDir, path);
    if (SaveTo(plot, f.format, path) < 0) {
        char text[sizeof path + 64];
        std::snprintf(text, sizeof text, kNotSavedText, path);
        MessagePopup(kAttention, text);
    }
}

// Keeps the button in the top right corner as the chart changes its size.
class CornerKeeper : public QObject {
  public:
    CornerKeeper(QCustomPlot* plot, QToolButton* button) : QObject(plot), plot_(plot), button_(button) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) Place();
        return false;
    }
    void Place() {
        button_->adjustSize();
        button_->move(plot_->width() - button_->width() - kButtonMarginPx, kButtonMarginPx);
        button_->raise();
    }

  private:
    QCustomPlot* plot_;
    QToolButton* button_;
};
} // namespace

void AttachChartExport(QCustomPlot* plot) {
    auto* button = new QToolButton(plot);
    button->setObjectName(kExportButtonName);
    button->setText(QStringLiteral("EXPORT"));
    button->setToolTip(QString::fromUtf8(kExportTip));
    button->setAccessibleName(QStringLiteral("EXPORT"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setPopupMode(QToolButton::InstantPopup);
    QFont font = button->font();
    font.setPointSize(7);
    button->setFont(font);
    auto* menu = new QMenu(button);
    for (const Format& f : kFormats)
        QObject::connect(menu->addAction(QString::fromUtf8(f.menuText)), &QAction::triggered, plot,
                         [plot, &f] { ExportFromMenu(plot, f); });
    button->setMenu(menu);
    auto* keeper = new CornerKeeper(plot, button);
    plot->installEventFilter(keeper);
    keeper->Place();
}

int SaveChart(int panel, int ctrl, int format, const char* path) {
    const int ci = FindCtrl(panel, ctrl);
    if (ci < 0) return UIE_BAD_HANDLE;
    auto* plot = qobject_cast<QCustomPlot*>(gCtrl[ci].w);
    if (plot == nullptr || path == nullptr) return UIE_BAD_HANDLE;
    return SaveTo(plot, format, path);
}
