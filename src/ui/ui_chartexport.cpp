// SPDX-License-Identifier: GPL-3.0-or-later
// Every chart can be saved: its picture as PNG, PDF or SVG, its data as CSV. One small
// EXPORT button in the chart's top right corner offers the four, on every chart alike;
// it takes the left click only, so a right click on it still asks the chart for help.
// A build without Qt Svg (the Windows one) offers the three others and refuses SVG.
#include "ui/ui_internal.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#if defined(KORVEX_HAVE_SVG)
#include <QSvgGenerator>
#endif
#include <QTemporaryDir>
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
const char kTitleTime[] = "yyyy-MM-dd HH:mm:ss"; // the time span in a picture's title
constexpr int kTitleFontStepPt = 1;              // the title a little larger than the axes' texts
constexpr int kTitlePadPx = 4;                   // around the title, none under it
constexpr double kTitleStretch = 0.001;          // the title's row as high as its lines, no more
constexpr qint64 kSecondMs = 1000;
constexpr qint64 kHalfSecondMs = 500;

void (*gOriginReader)(int panel, int ctrl, ChartOrigin* origin) = nullptr;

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

// How a chart's x axis labels its keys: a strip chart counts back from its newest point.
struct StripX {
    bool strip = false;
    double newest = 0.0;
    double unit = 1.0;
};

// A plot's legend text; one without (QCustomPlot names its graphs "Graph N") takes the
// caption of the y axis, numbered when the chart has more than one plot.
QString SeriesName(const QCPAbstractPlottable* p, int n, int count) {
    static const QRegularExpression kDefaultName(QStringLiteral("^Graph \\d+$"));
    if (!p->name().isEmpty() && !kDefaultName.match(p->name()).hasMatch()) return p->name();
    QString axis = p->valueAxis() != nullptr ? p->valueAxis()->label() : QString();
    if (axis.isEmpty()) axis = QStringLiteral("Y");
    return count == 1 ? axis : QStringLiteral("%1 %2").arg(axis).arg(n);
}

// One point of a plot, at its x as the axis labels it; a point that repeats the one
// before it (a lone sample is drawn as a line of two equal points) is one point.
void AddPoint(QVector<QPointF>* out, double key, double value, const StripX& x) {
    if (std::isnan(value) || std::isnan(key)) return; // a gap that breaks the line
    const QPointF p(x.strip ? (key - x.newest) * x.unit : key, value);
    if (!out->isEmpty() && out->constLast() == p) return;
    out->append(p);
}

// The points of one plot, without the gaps (NaN) that break a line into pieces.
QVector<QPointF> Points(QCPAbstractPlottable* p, const StripX& x) {
    QVector<QPointF> out;
    if (auto* g = qobject_cast<QCPGraph*>(p)) {
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
            AddPoint(&out, it->key, it->value, x);
    } else if (auto* c = qobject_cast<QCPCurve*>(p)) {
        for (auto it = c->data()->constBegin(); it != c->data()->constEnd(); ++it)
            AddPoint(&out, it->key, it->value, x);
    }
    return out;
}

// The chart's data: one column per series beside a common x when all share their x
// values (the traces of a strip chart), else one row per point with its series.
QByteArray ChartCsv(QCustomPlot* plot) {
    StripX x;
    x.strip = StripChartX(plot, &x.newest, &x.unit);
    QVector<QString> names;
    QVector<QVector<QPointF>> series;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        names.append(SeriesName(plot->plottable(i), i + 1, plot->plottableCount()));
        series.append(Points(plot->plottable(i), x));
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

// The caption of a chart: the title of the frame it lies in ("CHARTS", "RECORDED
// SIGNALS"), else its accessible name. The signal: its y axis's caption ("NORM").
QString Caption(QCustomPlot* plot) {
    for (QWidget* w = plot->parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* box = qobject_cast<QGroupBox*>(w))
            if (!box->title().simplified().isEmpty()) return box->title().simplified();
    return plot->accessibleName().simplified();
}

QString Signal(QCustomPlot* plot) {
    return plot->yAxis->label().simplified();
}

// The clock's time of a Timer() value (seconds), to the nearest second as the title writes it.
QDateTime WallTime(const QDateTime& now, double timerNow, double timerS) {
    const qint64 ms = now.toMSecsSinceEpoch() - std::llround((timerNow - timerS) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch((ms + kHalfSecondMs) / kSecondMs * kSecondMs);
}

// The picture's title: the chart and its signal, then the time its values span
// and the sensor they came from, as the program knows them.
QString Title(QCustomPlot* plot, const QDateTime& now) {
    QStringList what;
    for (const QString& part : {Caption(plot), Signal(plot)})
        if (!part.isEmpty() && !what.contains(part)) what << part;
    ChartOrigin origin = {-1.0, -1.0, ""};
    const int ci = ControlOfWidget(plot);
    if (gOriginReader != nullptr && ci >= 0) gOriginReader(gCtrl[ci].panel, gCtrl[ci].id, &origin);
    QStringList about;
    if (origin.newestS >= 0.0) {
        const double timerNow = Timer();
        const QDateTime newest = WallTime(now, timerNow, origin.newestS);
        const QString last = newest.toString(QString::fromLatin1(kTitleTime));
        if (origin.oldestS >= 0.0 && origin.oldestS < origin.newestS) {
            const QDateTime oldest = WallTime(now, timerNow, origin.oldestS);
            const QString first = oldest.toString(QString::fromLatin1(kTitleTime));
            const QString to =
                oldest.date() == newest.date() ? newest.toString(QStringLiteral("HH:mm:ss")) : last;
            about << (first.endsWith(to) ? first : QStringLiteral("%1 to %2").arg(first, to));
        } else {
            about << last;
        }
    }
    const QString source = QString::fromUtf8(origin.source).simplified();
    if (!source.isEmpty()) about << source;
    QString title = what.join(QStringLiteral(" - "));
    if (!about.isEmpty()) title += QStringLiteral("\n") + about.join(QStringLiteral(", "));
    return title;
}

// The name the dialog proposes: caption, signal, date and time, in characters every
// file system takes ("CHARTS_NORM_2027-01-05_04-30-00.png").
QString ProposedName(QCustomPlot* plot, const QDateTime& now, const char* suffix) {
    static const QRegularExpression kOther(QStringLiteral("[^A-Za-z0-9-]+"));
    static const QRegularExpression kEnds(QStringLiteral("^_+|_+$"));
    QStringList parts;
    for (const QString& part : {Caption(plot), Signal(plot)}) {
        const QString word = QString(part).replace(kOther, QStringLiteral("_")).remove(kEnds);
        if (!word.isEmpty() && !parts.contains(word)) parts << word;
    }
    parts << now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    return parts.join(QLatin1Char('_')) + QLatin1Char('.') + QString::fromLatin1(suffix);
}

// The chart drawn with its title above it, in the format asked for: the bytes of
// the file. The chart keeps its own size under the title; the layout is the
// screen's again afterwards. Empty when it could not be drawn.
QByteArray PictureBytes(QCustomPlot* plot, int format, const QString& title) {
    QFont font = plot->font();
    if (font.pointSize() > 0) font.setPointSize(font.pointSize() + kTitleFontStepPt);
    auto* text = new QCPTextElement(plot, title, font);
    text->setMargins(QMargins(kTitlePadPx, kTitlePadPx, kTitlePadPx, 0));
    QCPLayoutGrid* layout = plot->plotLayout();
    layout->insertRow(0);
    layout->addElement(0, 0, text);
    layout->setRowStretchFactor(0, kTitleStretch);
    const int w = plot->width();
    const QCPLayoutElement* row = text; // its size through the layout element it is
    const int h = plot->height() + row->minimumOuterSizeHint().height() + layout->rowSpacing();
    const QStringList lines = title.split(QLatin1Char('\n'));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    switch (format) {
    case VAL_CHART_PNG:
        if (!plot->toPixmap(w, h).toImage().save(&out, "PNG")) bytes.clear();
        break;
    case VAL_CHART_PDF: { // the library writes PDF to a file only
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("chart.pdf"));
        QFile pdf(file);
        if (!dir.isValid() || !plot->savePdf(file, w, h, QCP::epAllowCosmetic, QString(), lines.first()) ||
            !pdf.open(QIODevice::ReadOnly))
            break;
        bytes = pdf.readAll();
        break;
    }
#if defined(KORVEX_HAVE_SVG)
    case VAL_CHART_SVG: {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(QSize(w, h));
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setTitle(lines.first());
        svg.setDescription(lines.mid(1).join(QLatin1Char(' ')));
        QCPPainter painter;
        if (!painter.begin(&svg)) break;
        plot->toPainter(&painter, w, h);
        if (!painter.end()) bytes.clear();
        break;
    }
#endif
    default: // SVG where the build has no Qt Svg: no bytes, the file is refused

        break;
    }
    layout->remove(text);
    layout->simplify();
    ChartLayoutChanged(plot);
    return bytes;
}

// What a file of the chart holds, made at once: the picture as it is now, not as
// it will be when the operator has chosen the file.
QByteArray ChartBytes(QCustomPlot* plot, int format, const QDateTime& now) {
    if (format == VAL_CHART_CSV) return ChartCsv(plot);
    return PictureBytes(plot, format, Title(plot, now));
}

int WriteChartFile(const char* path, const QByteArray& bytes) {
    if (bytes.isEmpty()) return UIE_FILE_NOT_FOUND;
    QSaveFile f(QString::fromUtf8(path));
    if (!f.open(QIODevice::WriteOnly)) return UIE_FILE_NOT_FOUND;
    if (f.write(bytes) != bytes.size() || !f.commit()) return UIE_FILE_NOT_FOUND;
    return 0;
}

// The operator's way: the picture or the data as they are when the operator asks,
// a file proposed in the data folder and chosen in the dialog, the program's own messages.
void ExportFromMenu(QCustomPlot* plot, const Format& f) {
    static char lastPath[kTextSize * 4] = ""; // the file chosen last; its folder is where the dialog starts
    char startDir[kTextSize * 4] = "";
    if (lastPath[0] != '\0' && QFileInfo(QFileInfo(QString::fromUtf8(lastPath)).absolutePath()).isDir())
        CopyText(startDir, sizeof startDir, lastPath);
    else if (GetDataDir(startDir, sizeof startDir) < 0)
        startDir[0] = '\0';
    const QDateTime now = ClockNow();
    const QByteArray bytes = ChartBytes(plot, f.format, now);
    const QByteArray name = ProposedName(plot, now, f.suffix).toUtf8();
    const QByteArray filter = QByteArray("*.") + f.suffix;
    char path[kTextSize * 4] = "";
    const int chosen = FileSelectPopup(startDir, name.constData(), filter.constData(), kSaveTitle,
                                       VAL_SAVE_BUTTON, 0, 0, 1, 1, path, sizeof path);
    if (chosen < 0) {
        MessagePopup(kAttention, "The path of the file is too long! \nThe chart was not saved! ");
        return;
    }
    if (chosen == VAL_NO_FILE_SELECTED) return; // the operator cancelled
    if (chosen == VAL_EXISTING_FILE_SELECTED && !ConfirmPopup(kConfirm, kReplaceText)) return;
    CopyText(lastPath, sizeof lastPath, path);
    if (WriteChartFile(path, bytes) < 0) {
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
    if (format < VAL_CHART_PNG || format > VAL_CHART_CSV) return UIE_BAD_INDEX;
    return WriteChartFile(path, ChartBytes(plot, format, ClockNow()));
}

void SetChartOriginReader(void (*reader)(int panel, int ctrl, ChartOrigin* origin)) {
    gOriginReader = reader;
}
