// SPDX-License-Identifier: GPL-3.0-or-later
// Strip charts and graphs on QCustomPlot.
// A strip chart keeps only the points its screen shows. A graph keeps one line
// per colour and style: a plot that starts where the last one ended continues
// it, others follow after a NaN gap. With sorted x that line is a QCPGraph,
// which QCustomPlot draws with adaptive sampling, so a line of 65 000 samples
// costs about what 1 000 cost; plots whose x runs backwards go to a curve.
#include "ui/ui_internal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStaticText>
#include <QtMath>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

constexpr int kDefaultPointsPerScreen = 100;
constexpr int kMaxPointsPerScreen = 1000000;
constexpr int kPlotRecords = 64;              // plots of a graph that can be deleted one by one
constexpr int kStripTickCount = 6;            // about this many x labels on a strip chart
constexpr double kSinglePointHalfWidth = 0.5; // x steps each side of a lone point
constexpr double kLonePointSize = 7.0;        // pixels: a screen of one point draws it as a disc
constexpr int kBandColor = 0x7FD47F;          // the band behind a strip chart's traces
constexpr int kBandAlpha = 70;
constexpr int kBandMarkPadPx = 3;  // around the text of the mark of a band outside the axis
constexpr int kLegendPadPx = 4;    // beside the names of a strip chart's legend
constexpr int kLegendPadTopPx = 2; // above them, under the chart's top edge
constexpr int kLegendIconWidthPx = 24;
constexpr int kLegendIconHeightPx = 12;
constexpr double kLegendStretch = 0.001; // of the legend's row and column: its own size, the rest to others
static const int kTraceColors[kMaxTraces] = {0x0000C0, 0xE00000, 0x00A000, 0xC000C0,
                                             0x00A0A0, 0xA0A000, 0x000000, 0x808080};

struct PlotRec {
    int used;
    int ci;
    int handle;
    QCPCurve* curve;      // the plot's line: a curve ...
    QCPGraph* graph;      // ... or a graph
    double tFirst, tLast; // range of the sort keys (curve: t, graph: x) that belong to the plot
};
static PlotRec gPlot[kPlotRecords];
static int gPlotNext = 0;

// The layers of a plot are drawn into one paint buffer, which is then copied to
// the window. Cleared transparent, that buffer has to be blended onto the
// plot's white background at every paint; cleared to that white it stays an
// opaque image, so clearing and copying it are plain fills and copies. The
// picture is the same.
namespace {
class OpaquePaintBuffer : public QCPPaintBufferPixmap {
  public:
    OpaquePaintBuffer(const QSize& size, double ratio, const QColor& fill)
        : QCPPaintBufferPixmap(size, ratio), fill_(fill) {}
    void clear(const QColor&) override { mBuffer.fill(fill_); }

  private:
    QColor fill_;
};

bool StripTicks(QCustomPlot* p, double* newest, double* gain); // the x labels of a strip chart

// The device pixels that a rectangle of the plot covers.
QRect DevicePixels(const QRect& r, double ratio) {
    return QRect(QPoint(qFloor(r.left() * ratio), qFloor(r.top() * ratio)),
                 QPoint(qCeil((r.right() + 1) * ratio) - 1, qCeil((r.bottom() + 1) * ratio) - 1));
}

// The drawing of one layer, and of one thing on it, which QCustomPlot keeps to itself.
struct LayerAccess : QCPLayer {
    static auto Draw() { return &LayerAccess::draw; }
};
struct LayerableAccess : QCPLayerable {
    static auto Draw() { return &LayerableAccess::draw; }
    static auto Clip() { return &LayerableAccess::clipRect; }
    static auto Hint() { return &LayerableAccess::applyDefaultAntialiasingHint; }
};

// A line of a strip chart's legend, drawn on every band of lines under the
// legend: its text is laid out once, not at every drawing.
struct PlottableAccess : QCPAbstractPlottable {
    static auto Icon() { return &PlottableAccess::drawLegendIcon; }
};
class LegendLine : public QCPPlottableLegendItem {
  public:
    using QCPPlottableLegendItem::QCPPlottableLegendItem;

  protected:
    void draw(QCPPainter* painter) override {
        if (mPlottable == nullptr) return;
        const QSize icon = mParentLegend->iconSize();
        painter->setFont(getFont());
        painter->setPen(QPen(getTextColor()));
        if (mPlottable->name() != name_ || painter->font() != font_) {
            name_ = mPlottable->name();
            font_ = painter->font();
            text_ = QStaticText(name_);
            text_.setTextFormat(Qt::PlainText);
            text_.setPerformanceHint(QStaticText::AggressiveCaching);
        }
        painter->drawStaticText(
            QPointF(mRect.x() + icon.width() + mParentLegend->iconTextPadding(), mRect.y()), text_);
        const QRect iconRect(mRect.topLeft(), icon);
        painter->save();
        painter->setClipRect(iconRect, Qt::IntersectClip);
        (mPlottable->*PlottableAccess::Icon())(painter, iconRect);
        painter->restore();
        if (getIconBorderPen().style() != Qt::NoPen) {
            painter->setPen(getIconBorderPen());
            painter->setBrush(Qt::NoBrush);
            const int halfPen = qCeil(painter->pen().widthF() * 0.5) + 1;
            painter->setClipRect(mOuterRect.adjusted(-halfPen, -halfPen, halfPen, halfPen));
            painter->drawRect(iconRect);
        }
    }

  private:
    QString name_;
    QFont font_;
    QStaticText text_;
};

// A plot keeps its picture in an image of its own and copies to the window
// what the window asks for. The picture is drawn whole after any change to
// the plot (a replot, new axes, labels, legend, band, pens or size). A new
// screen of a strip chart whose look stays as it was changes only the pixels
// of its lines: where they were and where they are now. Only those bands of
// the picture are drawn again (all layers in their order, each band clipped
// to its plain rectangle, which keeps the lines fast to draw), and only those
// bands go to the screen. What lies under the lines (background, grid, band)
// and over them (axes, legend) stays as it was: after a whole drawing the plot
// keeps both in pictures of their own, and a band is then its piece of the
// picture under the lines, the lines, and the pixels drawn over them. Pixels
// over the lines that let them show through (the legend's box) cannot be kept
// apart from them: there what lies over the lines is drawn again.
class Plot : public QCustomPlot {
  public:
    explicit Plot(QWidget* parent) : QCustomPlot(parent) {
        const QColor white(Qt::white); // QCustomPlot's own background
        mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
            new OpaquePaintBuffer(viewport().size(), bufferDevicePixelRatio(), white)));
        connect(this, &QCustomPlot::beforeReplot, this, [this] { Invalidate(); });
        // The plot draws itself when it is painted. The library's replot draws
        // into buffers the plot never shows: the one it queues at its birth is
        // taken back, and a new size only marks the plot for its next paint.
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        mReplotQueued = false;
    }
    // The next drawing draws the whole picture anew.
    void Invalidate() { pictureValid_ = false; }
    // Draws the plot anew where its lines were and are, when nothing else changed.
    bool UpdateLines() {
        if (!pictureValid_ || LookKey() != pictureLook_) return false;
        const QRegion lines = LinesRegion();
        redraw_ += pictureLines_.united(lines);
        pictureLines_ = lines; // as the picture will show them
        update(redraw_);
        return true;
    }

  protected:
    void resizeEvent(QResizeEvent*) override {
        setViewport(rect());
        Invalidate();
        update();
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            picture_ = QImage(); // a hidden plot keeps no picture; shown again, it is drawn whole
            pictureValid_ = false;
            ForgetLayers();
        }
        return QCustomPlot::event(event);
    }
    void paintEvent(QPaintEvent* event) override {
        if (viewport() != rect()) setViewport(rect()); // the layout follows the plot's size
        const double ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        std::vector<double> look = LookKey();
        if (picture_.size() != pixels) {
            picture_ = QImage(pixels, QImage::Format_RGB32);
            picture_.setDevicePixelRatio(ratio);
            pictureValid_ = false;
            pictureDrawn_ = false;
            wholeNs_ = 0.0; // costs of another size
            bandNsPerPx_ = 0.0;
        }
        if (!pictureValid_ || look != pictureLook_) {
            const bool fresh =
                !pictureValid_ && !pictureDrawn_; // a new picture: its first drawing lays out and caches
            DrawWhole(!fresh);
            pictureValid_ = true;
            pictureDrawn_ = true;
            ForgetLayers(); // kept anew for this look when bands follow
            pictureLook_ = std::move(look);
            pictureLines_ = LinesRegion();
        } else if (!redraw_.isEmpty()) {
            if (!layersKept_) KeepLayers();
            const QRegion bands = MergedBands(redraw_);
            double pixels = 0.0;
            for (const QRect& band : bands)
                pixels += static_cast<double>(band.width()) * band.height();
            // Bands that cost more than the whole picture: the whole picture, the
            // same pixels. The costs are those of the drawings done here lately.
            if (wholeNs_ > 0.0 && bandNsPerPx_ * pixels > wholeNs_) {
                DrawWhole(true);
                ++wholeForBands_;
            } else {
                QElapsedTimer clock;
                clock.start();
                if (layersKept_)
                    DrawBandsFromLayers(bands);
                else
                    DrawPicture(bands);
                if (pixels > 0.0) NoteCost(&bandNsPerPx_, static_cast<double>(clock.nsecsElapsed()) / pixels);
            }
            setProperty("korvexWholeForBands", wholeForBands_);
        }
        redraw_ = QRegion();
        QPainter painter(this);
        for (const QRect& part : event->region())
            painter.drawImage(part, picture_,
                              QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    }

  private:
    // The whole picture, its cost noted when it is one like the next (not the
    // first of a new picture, which lays everything out and fills caches).
    void DrawWhole(bool noteCost) {
        QElapsedTimer clock;
        clock.start();
        DrawPicture(QRegion());
        if (noteCost) NoteCost(&wholeNs_, static_cast<double>(clock.nsecsElapsed()));
    }
    static void NoteCost(double* average, double ns) {
        *average = *average > 0.0 ? *average + kCostWeight * (ns - *average) : ns;
    }
    void ForgetLayers() {
        under_ = QImage();
        over_ = QImage();
        layersKept_ = false;
        layersTried_ = false;
    }
    // The layers that hold the lines: from the lowest to the highest one with a plottable.
    bool LineLayers(int* first, int* last) {
        *first = -1;
        *last = -1;
        for (int i = 0; i < plottableCount(); i++) {
            const QCPLayer* l = plottable(i)->layer();
            if (l == nullptr) return false;
            const int at = l->index();
            if (*first < 0 || at < *first) *first = at;
            if (at > *last) *last = at;
        }
        return *first >= 0;
    }
    static void DrawLayerable(QCPLayerable* child, QCPPainter* painter) { // as its layer draws it
        if (!child->realVisibility()) return;
        painter->save();
        painter->setClipRect((child->*LayerableAccess::Clip())().translated(0, -1));
        (child->*LayerableAccess::Hint())(painter);
        (child->*LayerableAccess::Draw())(painter);
        painter->restore();
    }
    // After a whole drawing: the pictures under and over the lines, once per look.
    // Kept only when the pixels over the lines, outside the legend's box, are
    // either drawn whole or not at all, so that laying them on a band of new
    // lines gives what drawing them there would.
    void KeepLayers() {
        if (layersTried_) return;
        layersTried_ = true;
        int first = 0, last = 0;
        if (!LineLayers(&first, &last)) return;
        updateLayout(); // the ticks where the axes are now, as the picture shows them
        const double ratio = picture_.devicePixelRatio();
        under_ = QImage(picture_.size(), QImage::Format_RGB32);
        under_.setDevicePixelRatio(ratio);
        {
            QCPPainter painter(&under_);
            painter.fillRect(viewport(), mBackgroundBrush);
            drawBackground(&painter);
            for (int i = 0; i < first; i++)
                (mLayers.at(i)->*LayerAccess::Draw())(&painter);
        }
        over_ = QImage(picture_.size(), QImage::Format_ARGB32_Premultiplied);
        over_.setDevicePixelRatio(ratio);
        over_.fill(Qt::transparent);
        {
            QCPPainter painter(&over_);
            for (int i = last + 1; i < mLayers.size(); i++)
                (mLayers.at(i)->*LayerAccess::Draw())(&painter);
        }
        lineLayers_[0] = first;
        lineLayers_[1] = last;
        area_ = xAxis->axisRect()->rect();
        seeThrough_ = legend->visible() ? legend->outerRect().adjusted(-2, -2, 2, 2) : QRect();
        // the axes draw inside the axis rect only along its edges, at most their ticks deep
        axesClear_ = true;
        for (QCPAxis* axis : xAxis->axisRect()->axes()) {
            if (!axis->visible()) continue;
            const int depth = std::max(axis->tickLengthIn(), axis->subTickLengthIn()) +
                              static_cast<int>(std::ceil(axis->basePen().widthF())) + 2;
            QRect edge;
            switch (axis->axisType()) {
            case QCPAxis::atLeft:
                edge = QRect(area_.left(), area_.top(), depth, area_.height());
                break;
            case QCPAxis::atRight:
                edge = QRect(area_.right() - depth + 1, area_.top(), depth, area_.height());
                break;
            case QCPAxis::atTop:
                edge = QRect(area_.left(), area_.top(), area_.width(), depth);
                break;
            case QCPAxis::atBottom:
                edge = QRect(area_.left(), area_.bottom() - depth + 1, area_.width(), depth);
                break;
            }
            if (edge.intersects(seeThrough_)) axesClear_ = false;
        }
        // where the picture over the lines has pixels, in tiles; none that let the lines show through
        constexpr int kTile = 16;
        const QRect pixels = DevicePixels(area_, ratio);
        const QRect scan = pixels.intersected(over_.rect());
        const QRect open = DevicePixels(seeThrough_, ratio);
        QRegion drawn;
        for (int ty = scan.top(); ty <= scan.bottom(); ty += kTile) {
            const int tileBottom = std::min(ty + kTile - 1, scan.bottom());
            int runStart = -1;
            for (int tx = scan.left(); tx <= scan.right(); tx += kTile) {
                const int tileRight = std::min(tx + kTile - 1, scan.right());
                bool any = false;
                for (int y = ty; y <= tileBottom; y++) {
                    const auto* row = reinterpret_cast<const QRgb*>(over_.constScanLine(y));
                    for (int x = tx; x <= tileRight; x++) {
                        const int a = qAlpha(row[x]);
                        if (a == 0) continue;
                        if (a != 255 && !(seeThrough_.isValid() && open.contains(x, y))) {
                            under_ = QImage(); // the lines would show through: no pictures kept
                            over_ = QImage();
                            return;
                        }
                        any = true;
                    }
                }
                if (any && runStart < 0) runStart = tx;
                if (!any && runStart >= 0) {
                    drawn += QRect(QPoint(runStart, ty), QPoint(tx - 1, tileBottom));
                    runStart = -1;
                }
            }
            if (runStart >= 0) drawn += QRect(QPoint(runStart, ty), QPoint(scan.right(), tileBottom));
        }
        overPixels_ = drawn;
        layersKept_ = true;
    }
    // Bands from the kept pictures: what lies under the lines, the lines, what lies
    // over them; in the legend's box what lies over them is drawn again.
    void DrawBandsFromLayers(const QRegion& bands) {
        QPaintEngine* engine = picture_.paintEngine();
        const double ratio = picture_.devicePixelRatio();
        const QRect openPixels = DevicePixels(seeThrough_, ratio);
        QRegion beyond; // bands beyond the axis rect: drawn with all their layers
        for (const QRect& band : MergedBands(bands)) {
            const QRect pixels = DevicePixels(band, ratio);
            if (!area_.contains(band)) {
                beyond += band;
                continue;
            }
            engine->setSystemClip(QRegion(pixels));
            {
                QPainter copy(&picture_);
                copy.setCompositionMode(QPainter::CompositionMode_Source);
                copy.drawImage(band, under_, QRectF(pixels));
            }
            {
                QCPPainter painter(&picture_);
                for (int i = lineLayers_[0]; i <= lineLayers_[1]; i++)
                    (mLayers.at(i)->*LayerAccess::Draw())(&painter);
            }
            const QRegion over = overPixels_.intersected(pixels).subtracted(openPixels);
            if (!over.isEmpty()) {
                QPainter lay(&picture_);
                for (const QRect& r : over) {
                    const QRectF logical(QPointF(r.topLeft()) / ratio, QSizeF(r.size()) / ratio);
                    lay.drawImage(logical, over_, QRectF(r));
                }
            }
            const QRect open = band.intersected(seeThrough_);
            if (!open.isEmpty()) {
                engine->setSystemClip(QRegion(DevicePixels(open, ratio)));
                QCPPainter painter(&picture_);
                for (int i = lineLayers_[1] + 1; i < mLayers.size(); i++) {
                    for (QCPLayerable* child : mLayers.at(i)->children()) {
                        if (axesClear_ && qobject_cast<QCPAxis*>(child) != nullptr) continue;
                        DrawLayerable(child, &painter);
                    }
                }
            }
        }
        engine->setSystemClip(QRegion());
        if (!beyond.isEmpty()) DrawPicture(beyond);
    }
    // Each band drawn costs a pass of every layer: bands closer together than
    // a quarter of the axis rect are drawn as one.
    QRegion MergedBands(const QRegion& bands) const {
        const int gap = xAxis->axisRect()->rect().height() / kMergeGapDivisor;
        QRegion merged;
        QRect run;
        for (const QRect& band : bands) { // from the top down
            if (!run.isNull() && band.top() - run.bottom() <= gap) {
                run = run.united(band);
                continue;
            }
            if (!run.isNull()) merged += run;
            run = band;
        }
        if (!run.isNull()) merged += run;
        return merged;
    }
    // The whole picture (an empty region), or the bands of the region. A band
    // is the clip of its painter's engine (as an update region is a window's),
    // so the clips the layers set themselves stay inside it.
    void DrawPicture(const QRegion& bands) {
        if (bands.isEmpty()) {
            QCPPainter painter(&picture_);
            painter.fillRect(viewport(), mBackgroundBrush);
            draw(&painter); // layout, background picture, layers
            return;
        }
        updateLayout(); // once for all bands
        QPaintEngine* engine = picture_.paintEngine();
        const double ratio = picture_.devicePixelRatio();
        for (const QRect& band : bands) {
            engine->setSystemClip(QRegion(DevicePixels(band, ratio)));
            QCPPainter painter(&picture_);
            painter.fillRect(band, mBackgroundBrush);
            drawBackground(&painter);
            for (QCPLayer* layer : std::as_const(mLayers))
                (layer->*LayerAccess::Draw())(&painter); // as draw() does, without its layout
        }
        engine->setSystemClip(QRegion());
    }

    // Everything a plot shows besides the pixels of its lines.
    std::vector<double> LookKey() {
        std::vector<double> k;
        k.reserve(64);
        k.push_back(width());
        k.push_back(height());
        double newest = 0.0, gain = 0.0;
        k.push_back(StripTicks(this, &newest, &gain) ? 1.0 : 0.0);
        k.push_back(xAxis->range().lower - newest); // the labels count back from the newest point
        k.push_back(xAxis->range().upper - newest);
        k.push_back(gain);
        k.push_back(yAxis->range().lower);
        k.push_back(yAxis->range().upper);
        k.push_back(qHash(xAxis->label()));
        k.push_back(qHash(yAxis->label()));
        k.push_back(legend->visible() ? 1.0 : 0.0);
        k.push_back(property("korvexLegendDrawn").toDouble());
        k.push_back(plottableCount());
        for (int i = 0; i < plottableCount(); i++) {
            QCPAbstractPlottable* pl = plottable(i);
            k.push_back(pl->visible() ? 1.0 : 0.0);
            k.push_back(pl->pen().color().rgba());
            k.push_back(pl->pen().widthF());
            k.push_back(pl->interface1D() != nullptr ? pl->interface1D()->dataCount() : -1.0);
            if (auto* g = qobject_cast<QCPGraph*>(pl)) k.push_back(g->scatterStyle().shape());
        }
        k.push_back(itemCount());
        for (int i = 0; i < itemCount(); i++) {
            QCPAbstractItem* it = item(i);
            k.push_back(it->visible() ? 1.0 : 0.0);
            for (QCPItemPosition* pos : it->positions()) {
                k.push_back(pos->coords().x());
                k.push_back(pos->coords().y());
            }
            if (auto* text = qobject_cast<QCPItemText*>(it)) k.push_back(qHash(text->text()));
        }
        return k;
    }
    // Where the lines are drawn: for each line the band of the axis rect its
    // values span, with its pen and discs. The legend is drawn again where such
    // a band crosses it; elsewhere it stays as it is.
    QRegion LinesRegion() {
        const QRect area = xAxis->axisRect()->rect(); // its axes' rect, found without a search of the layout
        QRegion r; // of bands as wide as the axis rect, so each of its rectangles is a band
        for (int i = 0; i < plottableCount(); i++) {
            auto* g = qobject_cast<QCPGraph*>(plottable(i));
            if (g == nullptr) return QRegion(rect()); // a curve: the whole plot
            if (!g->visible() || g->data()->isEmpty()) continue;
            bool found = false;
            const QCPRange v = g->data()->valueRange(found);
            if (!found) continue;
            const double y0 = yAxis->coordToPixel(v.lower), y1 = yAxis->coordToPixel(v.upper);
            if (!std::isfinite(y0) || !std::isfinite(y1)) return QRegion(rect());
            const double margin = g->pen().widthF() + kLineMarginPx + g->scatterStyle().size();
            const double top = std::max(std::min(y0, y1) - margin, static_cast<double>(area.top()));
            const double bottom = std::min(std::max(y0, y1) + margin, static_cast<double>(area.bottom()));
            if (bottom >= top)
                r += QRect(area.left(), static_cast<int>(std::floor(top)), area.width(),
                           static_cast<int>(std::ceil(bottom - std::floor(top))) + 1);
        }
        return r;
    }
    static constexpr double kLineMarginPx = 3.0;
    static constexpr double kCostWeight = 0.25; // of the newest drawing in a running cost
    static constexpr int kMergeGapDivisor = 4;  // antialiasing and round caps beside a line
    QImage picture_;
    bool pictureValid_ = false;
    bool pictureDrawn_ = false; // the picture of this size was drawn once
    double wholeNs_ = 0.0;      // what a whole drawing costs, lately; 0: not known
    double bandNsPerPx_ = 0.0;  // what bands cost per pixel, lately
    int wholeForBands_ = 0;     // whole drawings made because the bands would cost more
    // kept after a whole drawing, for the bands of new lines
    QImage under_, over_;             // the pictures under and over the lines
    bool layersKept_ = false;         // both are kept for the picture's look
    bool layersTried_ = false;        // tried since the last whole drawing
    int lineLayers_[2] = {0, 0};      // the first and last layer with lines
    QRect area_;                      // the axis rect the bands lie in
    QRect seeThrough_;                // the legend's box, which the lines show through
    bool axesClear_ = true;           // no axis draws into that box
    QRegion overPixels_;              // device pixels where the picture over the lines has any
    std::vector<double> pictureLook_; // of the picture
    QRegion pictureLines_;            // where the picture has its lines
    QRegion redraw_;                  // bands of the picture to draw anew
};
} // namespace

QCustomPlot* NewPlotWidget(QWidget* parent) {
    Plot* plot = new Plot(parent);
    AttachChartExport(plot);
    return plot;
}

static QCustomPlot* PlotOf(int ci) {
    return qobject_cast<QCustomPlot*>(gCtrl[ci].w);
}

static double DoubleProp(QWidget* w, const char* name, double fallback, bool* found) {
    QVariant v = w->property(name);
    *found = v.isValid();
    return v.isValid() ? v.toDouble() : fallback;
}

// A chart that is not on the screen is not drawn: it only notes that it is out
// of date and draws itself when it is shown again. So the hidden charts of a
// long record or of another SOURCE cost nothing per sample. A minimised window
// is not on the screen either; given back, its widgets are shown again.
static void ApplyStripAxes(int ci);
static void CatchUpAxes(QCustomPlot* p) { // the axes and legend of the points taken meanwhile
    for (int ci = 0; ci < kMaxCtrls; ci++) {
        CtrlRec& c = gCtrl[ci];
        if (!c.used || c.w != p || !c.axesPending) continue;
        c.axesPending = 0;
        ApplyStripAxes(ci);
    }
}
namespace {
constexpr const char* kStaleProperty = "korvexStale";

class ShowReplotter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* plot = qobject_cast<QCustomPlot*>(watched);
            if (plot != nullptr && plot->property(kStaleProperty).toBool()) {
                plot->setProperty(kStaleProperty, false);
                CatchUpAxes(plot);
                PaceChart(plot);
            }
        }
        return false;
    }
};
} // namespace

// The x labels of a strip chart count back from its newest point, which sits at
// the right edge as 0: in x steps, or times the chart's gain (seconds per step).
// The ticks keep their place relative to the newest point, so a scrolling chart
// shows the same labels frame after frame and its axis never changes width.
namespace {
class StripTicker : public QCPAxisTicker {
  public:
    double newest = 0.0; // key of the newest point
    double gain = 0.0;   // label units per x step; 0: whole steps
    int decimals = 0;

  protected:
    double getTickStep(const QCPRange& range) override {
        const double g = gain > 0.0 ? gain : 1.0;
        double step = cleanMantissa(range.size() * g / kStripTickCount);
        if (gain <= 0.0 && step < 1.0) step = 1.0;
        decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
        return step / g;
    }
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
        QVector<double> ticks;
        if (!(tickStep > 0.0)) return ticks;
        // from the newest point back to the left edge, then in ascending order
        const int back = static_cast<int>(std::floor((newest - range.lower) / tickStep + 1e-9));
        for (int j = back; j >= 0; j--) {
            const double t = newest - j * tickStep; // the newest tick lies exactly on the newest point
            if (t <= range.upper) ticks.append(t);
        }
        return ticks;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        const double g = gain > 0.0 ? gain : 1.0;
        double v = (tick - newest) * g;
        if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0.0; // no "-0"
        return QString::number(v, 'f', decimals);
    }
};

StripTicker* TickerOf(QCustomPlot* p) {
    return dynamic_cast<StripTicker*>(p->xAxis->ticker().data());
}

bool StripTicks(QCustomPlot* p, double* newest, double* gain) {
    const StripTicker* t = TickerOf(p);
    if (t == nullptr) return false;
    *newest = t->newest;
    *gain = t->gain;
    return true;
}
} // namespace

bool StripChartX(QCustomPlot* p, double* newest, double* unit) {
    double gain = 0.0;
    if (!StripTicks(p, newest, &gain)) return false;
    *unit = gain > 0.0 ? gain : 1.0;
    return true;
}

static void Replot(QCustomPlot* p) {
    if (auto* plot = dynamic_cast<Plot*>(p)) plot->Invalidate();
    if (OnScreen(p)) {
        PaceChart(p); // drawn anew at the next drawing of its window
    } else {
        p->setProperty(kStaleProperty, true);
    }
}

void ChartLayoutChanged(QCustomPlot* p) {
    Replot(p);
}

// A strip chart's new screen: only its lines are drawn again when nothing else changed.
static void ReplotLines(QCustomPlot* p) {
    auto* plot = dynamic_cast<Plot*>(p);
    if (!OnScreen(p) || plot == nullptr || !plot->UpdateLines()) {
        Replot(p);
        return;
    }
    PaceChange(p);
}

static void ApplyStripAxes(int ci);

// The legend of a strip chart names its traces side by side in a row of its own
// above the axis rect, in the middle, clear of the EXPORT button in the corner:
// it never lies over the values, whose newest are drawn at the right-hand end.
static void PlaceLegendAbove(QCustomPlot* p) {
    QFont small = p->font();
    small.setPointSize(qMax(6, small.pointSize() - 1));
    p->legend->setFont(small);
    p->legend->setBrush(Qt::NoBrush);
    p->legend->setBorderPen(Qt::NoPen);
    p->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    p->legend->setMargins(QMargins(kLegendPadPx, kLegendPadTopPx, kLegendPadPx, 0));
    p->legend->setIconSize(kLegendIconWidthPx, kLegendIconHeightPx);
    auto* row = new QCPLayoutGrid;
    p->plotLayout()->insertRow(0);
    p->plotLayout()->setRowSpacing(0);
    p->plotLayout()->addElement(0, 0, row);
    p->plotLayout()->setRowStretchFactor(0, kLegendStretch); // as high as the legend, no more
    row->addElement(0, 0, new QCPLayoutElement(p));
    row->addElement(0, 1, p->legend); // taken out of the axis rect
    row->addElement(0, 2, new QCPLayoutElement(p));
    row->setColumnStretchFactor(1, kLegendStretch); // as wide as its names
    p->legend->setVisible(true);
}

void InitChart(int ci) {
    CtrlRec& c = gCtrl[ci];
    QCustomPlot* p = PlotOf(ci);
    if (p == nullptr) {
        return;
    }
    static ShowReplotter* replotter = new ShowReplotter(qApp);
    p->installEventFilter(replotter);
    // The plot paints every pixel of its area: a redraw of it repaints nothing behind it.
    p->setAttribute(Qt::WA_OpaquePaintEvent);
    // A replot marks the plot for the next paint instead of repainting at once,
    // so it is drawn with whatever else changed, at the screen's pace.
    p->setPlottingHint(QCP::phImmediateRefresh, false);
    // Nothing is drawn on the overlay: one paint buffer for all layers.
    if (QCPLayer* overlay = p->layer(QStringLiteral("overlay"))) {
        overlay->setMode(QCPLayer::lmLogical);
    }
    p->clearPlottables();
    p->xAxis->setLabel(p->property("xLabel").toString());
    p->yAxis->setLabel(p->property("yLabel").toString());
    bool hasMin = false, hasMax = false;
    c.yMin = DoubleProp(p, "yMin", 0.0, &hasMin);
    c.yMax = DoubleProp(p, "yMax", 10.0, &hasMax);
    c.yMode = (hasMin || hasMax) ? VAL_MANUAL : VAL_AUTOSCALE;
    p->yAxis->setRange(c.yMin, c.yMax);
    for (int t = 0; t < kMaxTraces; t++) {
        c.traceColor[t] = kTraceColors[t];
        c.traceVisible[t] = 1;
    }
    if (c.kind == KIND_STRIP_CHART) {
        c.traces = p->property("traces").isValid() ? p->property("traces").toInt() : 1;
        if (c.traces < 1) {
            c.traces = 1;
        }
        if (c.traces > kMaxTraces) {
            c.traces = kMaxTraces;
        }
        c.pointsPerScreen = p->property("pointsPerScreen").isValid() ? p->property("pointsPerScreen").toInt()
                                                                     : kDefaultPointsPerScreen;
        if (c.pointsPerScreen < 1) {
            c.pointsPerScreen = 1;
        }
        c.xMode = VAL_AUTOSCALE;
        // optional names of the traces ("CH_REF,CH_DIR,CH_DIF") give the chart a legend
        const QStringList names = p->property("traceNames").toString().split(',', Qt::SkipEmptyParts);
        for (int t = 0; t < c.traces; t++) {
            QCPGraph* g = p->addGraph();
            g->setPen(QPen(ToQColor(c.stale ? kStaleColor : c.traceColor[t])));
            g->setAdaptiveSampling(true);
            if (t < names.size()) g->setName(names[t].trimmed());
        }
        if (!names.isEmpty()) PlaceLegendAbove(p);
        p->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new StripTicker));
        c.xGain = 0.0;
        ApplyStripAxes(ci);
    } else {
        c.traces = 0;
        bool hx0 = false, hx1 = false;
        c.xMin = DoubleProp(p, "xMin", 0.0, &hx0);
        c.xMax = DoubleProp(p, "xMax", 10.0, &hx1);
        c.xMode = (hx0 || hx1) ? VAL_MANUAL : VAL_AUTOSCALE;
        p->xAxis->setRange(c.xMin, c.xMax);
    }
}

// The legend of a strip chart names the traces drawn on its screen: shown, with
// a value in sight; it is rebuilt only when that set changes.
static void UpdateStripLegend(QCustomPlot* p) {
    uint32_t drawn = 0;
    for (int t = 0; t < p->graphCount(); t++) {
        QCPGraph* g = p->graph(t);
        if (g->name().isEmpty() || !g->visible()) continue;
        bool found = false;
        const QCPRange r = g->getValueRange(found, QCP::sdBoth, p->xAxis->range());
        if (found && r.upper >= p->yAxis->range().lower && r.lower <= p->yAxis->range().upper)
            drawn |= 1u << t;
    }
    const QVariant was = p->property("korvexLegendDrawn");
    if (!p->property("traceNames").isValid() || (was.isValid() && was.toUInt() == drawn)) return;
    p->setProperty("korvexLegendDrawn", drawn);
    p->legend->setVisible(drawn != 0);
    if (drawn == 0) return; // the names stay, hidden, and keep the height of the legend's row
    p->legend->clearItems();
    for (int t = 0; t < p->graphCount(); t++) {
        if (drawn & (1u << t)) p->legend->addItem(new LegendLine(p->legend, p->graph(t)));
    }
}

static void ApplyStripAxes(int ci) {
    CtrlRec& c = gCtrl[ci];
    QCustomPlot* p = PlotOf(ci);
    // The newest point at the right edge; a screen of one point is centred on it.
    const double newest = static_cast<double>(c.samples - 1);
    if (c.xMode == VAL_MANUAL && c.xMax > c.xMin) {
        p->xAxis->setRange(c.xMin, c.xMax);
    } else if (c.pointsPerScreen < 2) {
        p->xAxis->setRange(newest - kSinglePointHalfWidth, newest + kSinglePointHalfWidth);
    } else {
        p->xAxis->setRange(newest - (c.pointsPerScreen - 1), newest);
    }
    if (StripTicker* t = TickerOf(p)) {
        t->newest = newest;
        t->gain = c.xGain;
    }
    // A line needs two points: a screen of one draws its point as a disc.
    for (int t = 0; t < p->graphCount(); t++) {
        const bool wantDisc = c.pointsPerScreen < 2;
        if (wantDisc != (p->graph(t)->scatterStyle().shape() == QCPScatterStyle::ssDisc)) {
            p->graph(t)->setScatterStyle(wantDisc ? QCPScatterStyle(QCPScatterStyle::ssDisc, kLonePointSize)
                                                  : QCPScatterStyle());
        }
    }
    if (c.yMode == VAL_MANUAL) {
        p->yAxis->setRange(c.yMin, c.yMax);
    } else {
        bool any = false;
        QCPRange all;
        for (int t = 0; t < p->graphCount(); t++) {
            bool found = false;
            QCPRange r = p->graph(t)->getValueRange(found);
            if (found) {
                all = any ? QCPRange(qMin(all.lower, r.lower), qMax(all.upper, r.upper)) : r;
                any = true;
            }
        }
        if (any) {
            if (all.upper <= all.lower) {
                all = QCPRange(all.lower - 1.0, all.upper + 1.0);
            }
            p->yAxis->setRange(all);
        }
    }
    UpdateStripLegend(p);
}

static void TrimStrip(int ci) {
    CtrlRec& c = gCtrl[ci];
    QCustomPlot* p = PlotOf(ci);
    double keep = static_cast<double>(c.samples - c.pointsPerScreen);
    for (int t = 0; t < p->graphCount(); t++) {
        p->graph(t)->data()->removeBefore(keep);
    }
}

static int ChartCtrl(int panel, int ctrl, CtrlKind kind) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    if (gCtrl[ci].kind != kind || PlotOf(ci) == nullptr) {
        return UIE_WRONG_KIND;
    }
    return ci;
}

int PlotStripChart(int panel, int ctrl, const double* data, int numPoints, int start, int skip,
                   int dataType) {
    int ci = ChartCtrl(panel, ctrl, KIND_STRIP_CHART);
    if (ci < 0) {
        return ci;
    }
    if (dataType != VAL_DOUBLE || data == nullptr || numPoints < 0 || start < 0 || skip < 0) {
        return UIE_BAD_INDEX;
    }
    CtrlRec& c = gCtrl[ci];
    QCustomPlot* p = PlotOf(ci);
    int step = skip + 1;
    int trace = 0;
    // Only the last screen of the data can stay; skip what would be trimmed at once.
    int perTrace = numPoints / c.traces;
    int firstStep = perTrace > c.pointsPerScreen ? perTrace - c.pointsPerScreen : 0;
    c.samples += firstStep;
    for (int i = firstStep * c.traces; i < numPoints; i++) {
        double v = data[start + static_cast<int64_t>(i) * step];
        p->graph(trace)->addData(static_cast<double>(c.samples), v);
        if (++trace == c.traces) {
            trace = 0;
            c.samples++;
        }
    }
    TrimStrip(ci);
    if (p->isVisible() &&
        p->window()->isMinimized()) { // keeps its points; axes, legend and drawing when given back
        if (!c.axesPending) {
            c.axesPending = 1;
            Replot(p);
        }
        return 0;
    }
    c.axesPending = 0;
    ApplyStripAxes(ci);
    ReplotLines(p);
    return 0;
}

int ClearStripChart(int panel, int ctrl) {
    int ci = ChartCtrl(panel, ctrl, KIND_STRIP_CHART);
    if (ci < 0) {
        return ci;
    }
    QCustomPlot* p = PlotOf(ci);
    for (int t = 0; t < p->graphCount(); t++) {
        p->graph(t)->data()->clear();
    }
    gCtrl[ci].samples = 0;
    ApplyStripAxes(ci);
    Replot(p);
    return 0;
}

// ---------------------------------------------------------------------------
constexpr const char* kCurveKeyProperty = "korvexCurve"; // colour and style of a line
constexpr double kMarkerSize = 7.0;                      // pixels of a scatter plot's discs

static QString LineKey(int color, int style) {
    return QStringLiteral("%1/%2").arg(color).arg(style);
}

static void StyleLine(QCPAbstractPlottable* line, const QString& key, int color) {
    line->setProperty(kCurveKeyProperty, key);
    line->removeFromLegend(); // a plot joins the legend when it gets a legend text
    line->setPen(QPen(ToQColor(color)));
}

static QCPCurve* CurveFor(QCustomPlot* p, int color, int style) {
    const QString key = LineKey(color, style);
    for (int i = 0; i < p->plottableCount(); i++) {
        auto* cv = qobject_cast<QCPCurve*>(p->plottable(i));
        if (cv != nullptr && cv->property(kCurveKeyProperty).toString() == key) {
            return cv;
        }
    }
    auto* cv = new QCPCurve(p->xAxis, p->yAxis);
    StyleLine(cv, key, color);
    if (style == VAL_SCATTER) {
        cv->setLineStyle(QCPCurve::lsNone);
        cv->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kMarkerSize));
    }
    return cv;
}

static bool SortedX(const double* x, int n) {
    for (int i = 1; i < n; i++) {
        if (!(x[i] >= x[i - 1])) {
            return false;
        }
    }
    return n > 0 && !std::isnan(x[0]);
}

// The graph line of this colour and style that can take a plot starting at x0:
// the newest one, unless x would run back (a new line is begun then).
static QCPGraph* GraphFor(QCustomPlot* p, int color, int style, double x0) {
    const QString key = LineKey(color, style);
    for (int i = p->plottableCount() - 1; i >= 0; i--) {
        auto* g = qobject_cast<QCPGraph*>(p->plottable(i));
        if (g != nullptr && g->property(kCurveKeyProperty).toString() == key) {
            if (g->data()->isEmpty() || x0 >= (g->data()->constEnd() - 1)->key) {
                return g;
            }
            break;
        }
    }
    auto* g = new QCPGraph(p->xAxis, p->yAxis);
    StyleLine(g, key, color);
    g->setAdaptiveSampling(true);
    if (style == VAL_SCATTER) {
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kMarkerSize));
    }
    return g;
}

// Appends a plot of sorted x to a graph line; returns the x range it added.
static void AppendToGraph(QCPGraph* g, const double* x, const double* y, int n, double* first, double* last) {
    auto data = g->data();
    int from = 0;
    if (!data->isEmpty()) {
        const QCPGraphData& end = *(data->constEnd() - 1);
        if (x[0] == end.key && y[0] == end.value) {
            from = 1; // starts where the line ends: it goes on from there
        } else {
            g->addData(x[0], std::numeric_limits<double>::quiet_NaN()); // gap to the previous plot
        }
    }
    for (int i = from; i < n; i++) {
        g->addData(x[i], y[i]);
    }
    *first = x[from < n ? from : 0];
    *last = x[n - 1];
}

// The legend text of a plot: the plot (its curve) shows in the graph's legend,
// which lies inside the graph, top left.
int SetPlotLegendText(int panel, int ctrl, int plotHandle, const char* text) {
    int ci = ChartCtrl(panel, ctrl, KIND_GRAPH);
    if (ci < 0) {
        return ci;
    }
    QCPAbstractPlottable* curve = nullptr;
    for (const auto& r : gPlot) {
        if (r.used && r.ci == ci && r.handle == plotHandle) {
            curve = r.curve != nullptr ? static_cast<QCPAbstractPlottable*>(r.curve) : r.graph;
        }
    }
    if (curve == nullptr) {
        return UIE_BAD_INDEX;
    }
    QCustomPlot* p = PlotOf(ci);
    curve->setName(QString::fromUtf8(text != nullptr ? text : ""));
    if (!p->legend->hasItemWithPlottable(curve)) {
        curve->addToLegend();
    }
    p->legend->setBrush(QColor(255, 255, 255, 230));
    p->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    p->legend->setVisible(true);
    Replot(p);
    return 0;
}

static void ApplyGraphAxes(int ci) {
    CtrlRec& c = gCtrl[ci];
    QCustomPlot* p = PlotOf(ci);
    if (c.xMode == VAL_AUTOSCALE || c.yMode == VAL_AUTOSCALE) {
        bool any = false;
        QCPRange kx, vy;
        for (int i = 0; i < p->plottableCount(); i++) {
            bool fk = false, fv = false;
            QCPRange rk = p->plottable(i)->getKeyRange(fk);
            QCPRange rv = p->plottable(i)->getValueRange(fv);
            if (fk && fv) {
                kx = any ? QCPRange(qMin(kx.lower, rk.lower), qMax(kx.upper, rk.upper)) : rk;
                vy = any ? QCPRange(qMin(vy.lower, rv.lower), qMax(vy.upper, rv.upper)) : rv;
                any = true;
            }
        }
        if (any) {
            if (c.xMode == VAL_AUTOSCALE) {
                p->xAxis->setRange(kx.upper > kx.lower ? kx : QCPRange(kx.lower - 1.0, kx.upper + 1.0));
            }
            if (c.yMode == VAL_AUTOSCALE) {
                p->yAxis->setRange(vy.upper > vy.lower ? vy : QCPRange(vy.lower - 1.0, vy.upper + 1.0));
            }
        }
    }
    if (c.xMode == VAL_MANUAL) {
        p->xAxis->setRange(c.xMin, c.xMax);
    }
    if (c.yMode == VAL_MANUAL) {
        p->yAxis->setRange(c.yMin, c.yMax);
    }
}

int PlotXY(int panel, int ctrl, const double* x, const double* y, int numPoints, int plotStyle, int color) {
    int ci = ChartCtrl(panel, ctrl, KIND_GRAPH);
    if (ci < 0) {
        return ci;
    }
    if (x == nullptr || y == nullptr || numPoints < 1) {
        return UIE_BAD_INDEX;
    }
    QCustomPlot* p = PlotOf(ci);
    QCPCurve* cv = nullptr;
    QCPGraph* g = nullptr;
    double tFirst = 0.0, tLast = 0.0;
    if (SortedX(x, numPoints)) {
        g = GraphFor(p, color, plotStyle, x[0]);
        AppendToGraph(g, x, y, numPoints, &tFirst, &tLast);
    } else {
        cv = CurveFor(p, color, plotStyle);
        auto data = cv->data();
        double t = data->isEmpty() ? 0.0 : (data->constEnd() - 1)->t + 1.0;
        if (!data->isEmpty()) {
            cv->addData(t, x[0], std::numeric_limits<double>::quiet_NaN()); // gap to the previous plot
            t += 1.0;
        }
        tFirst = t;
        for (int i = 0; i < numPoints; i++) {
            cv->addData(t, x[i], y[i]);
            t += 1.0;
        }
        tLast = t - 1.0;
    }
    CtrlRec& c = gCtrl[ci];
    int handle = ++c.nextPlotHandle;
    PlotRec& r = gPlot[gPlotNext];
    gPlotNext = (gPlotNext + 1) % kPlotRecords;
    r.used = 1;
    r.ci = ci;
    r.handle = handle;
    r.curve = cv;
    r.graph = g;
    r.tFirst = tFirst;
    r.tLast = tLast;
    ApplyGraphAxes(ci);
    Replot(p);
    return handle;
}

int DeleteGraphPlot(int panel, int ctrl, int plotHandle, int refresh) {
    int ci = ChartCtrl(panel, ctrl, KIND_GRAPH);
    if (ci < 0) {
        return ci;
    }
    QCustomPlot* p = PlotOf(ci);
    if (plotHandle == VAL_ALL_PLOTS) {
        p->clearPlottables();
        p->legend->setVisible(false);
        for (auto& r : gPlot) {
            if (r.ci == ci) {
                r.used = 0;
            }
        }
    } else {
        int found = 0;
        for (auto& r : gPlot) {
            if (r.used && r.ci == ci && r.handle == plotHandle) {
                if (r.curve != nullptr) {
                    // the plot and the gap in front of it
                    r.curve->data()->remove(r.tFirst - 1.0, r.tLast + 0.5);
                } else {
                    // its x range; a point it shares with the plot before stays
                    r.graph->data()->remove(r.tFirst, r.tLast);
                }
                r.used = 0;
                found = 1;
            }
        }
        if (!found) {
            return UIE_BAD_INDEX;
        }
    }
    ApplyGraphAxes(ci);
    Replot(p);
    if (refresh == VAL_IMMEDIATE_DRAW && p->isVisible()) {
        FlushPacedDrawing();
    }
    return 0;
}

// ---------------------------------------------------------------------------
int SetAxisScalingMode(int panel, int ctrl, int axis, int mode, double min, double max) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    CtrlRec& c = gCtrl[ci];
    if (PlotOf(ci) == nullptr) {
        return UIE_WRONG_KIND;
    }
    if (mode == VAL_MANUAL && !(max > min)) {
        return UIE_BAD_INDEX;
    }
    // The live chart sets the same fixed Y axis on every frame: nothing to do.
    if (c.kind == KIND_STRIP_CHART && axis == VAL_LEFT_YAXIS && mode == VAL_MANUAL && c.yMode == VAL_MANUAL &&
        c.yMin == min && c.yMax == max && PlotOf(ci)->yAxis->range() == QCPRange(min, max)) {
        return 0;
    }
    if (axis == VAL_XAXIS) {
        c.xMode = mode;
        if (mode == VAL_MANUAL) {
            c.xMin = min;
            c.xMax = max;
        }
    } else if (axis == VAL_LEFT_YAXIS) {
        c.yMode = mode;
        if (mode == VAL_MANUAL) {
            c.yMin = min;
            c.yMax = max;
        }
    } else {
        return UIE_BAD_INDEX;
    }
    if (c.kind == KIND_STRIP_CHART) {
        ApplyStripAxes(ci);
        ReplotLines(PlotOf(ci)); // the live chart sets its axis on every frame
    } else {
        ApplyGraphAxes(ci);
        Replot(PlotOf(ci));
    }
    return 0;
}

int GetAxisScalingMode(int panel, int ctrl, int axis, int* mode, double* min, double* max) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    QCustomPlot* p = PlotOf(ci);
    if (p == nullptr) {
        return UIE_WRONG_KIND;
    }
    const CtrlRec& c = gCtrl[ci];
    QCPAxis* a = nullptr;
    if (axis == VAL_XAXIS) {
        a = p->xAxis;
        *mode = c.xMode;
    } else if (axis == VAL_LEFT_YAXIS) {
        a = p->yAxis;
        *mode = c.yMode;
    } else {
        return UIE_BAD_INDEX;
    }
    *min = a->range().lower;
    *max = a->range().upper;
    return 0;
}

int SetTraceAttribute(int panel, int ctrl, int trace, int attr, int value) {
    int ci = ChartCtrl(panel, ctrl, KIND_STRIP_CHART);
    if (ci < 0) {
        return ci;
    }
    CtrlRec& c = gCtrl[ci];
    if (trace < 1 || trace > c.traces) {
        return UIE_BAD_INDEX;
    }
    QCPGraph* g = PlotOf(ci)->graph(trace - 1);
    switch (attr) {
    case ATTR_TRACE_VISIBLE:
        c.traceVisible[trace - 1] = value != 0;
        g->setVisible(value != 0);
        UpdateStripLegend(PlotOf(ci));
        break;
    case ATTR_TRACE_COLOR:
        c.traceColor[trace - 1] = value;
        g->setPen(QPen(ToQColor(c.stale ? kStaleColor : value)));
        break;
    default:
        return UIE_WRONG_KIND;
    }
    Replot(PlotOf(ci));
    return 0;
}

void ApplyChartStale(int ci) {
    CtrlRec& c = gCtrl[ci];
    QCustomPlot* plot = PlotOf(ci);
    if (plot == nullptr) return;
    for (int t = 0; t < c.traces && t < plot->graphCount(); ++t)
        plot->graph(t)->setPen(QPen(ToQColor(c.stale ? kStaleColor : c.traceColor[t])));
    Replot(plot);
}

int GetTraceAttribute(int panel, int ctrl, int trace, int attr, int* value) {
    int ci = ChartCtrl(panel, ctrl, KIND_STRIP_CHART);
    if (ci < 0) {
        return ci;
    }
    const CtrlRec& c = gCtrl[ci];
    if (trace < 1 || trace > c.traces) {
        return UIE_BAD_INDEX;
    }
    switch (attr) {
    case ATTR_TRACE_VISIBLE:
        *value = c.traceVisible[trace - 1];
        return 0;
    case ATTR_TRACE_COLOR:
        *value = c.traceColor[trace - 1];
        return 0;
    default:
        return UIE_WRONG_KIND;
    }
}

int SetChartAttribute(int ci, int attr, int value) {
    CtrlRec& c = gCtrl[ci];
    if (c.kind != KIND_STRIP_CHART || PlotOf(ci) == nullptr) {
        return UIE_WRONG_KIND;
    }
    if (attr != ATTR_POINTS_PER_SCREEN || value < 1 || value > kMaxPointsPerScreen) {
        return UIE_BAD_INDEX;
    }
    if (value == c.pointsPerScreen) return 0; // as the live chart sets it on every frame
    c.pointsPerScreen = value;
    TrimStrip(ci);
    ApplyStripAxes(ci);
    ReplotLines(PlotOf(ci));
    return 0;
}

int SetChartGain(int ci, double gain) {
    CtrlRec& c = gCtrl[ci];
    if (c.kind != KIND_STRIP_CHART || PlotOf(ci) == nullptr) {
        return UIE_WRONG_KIND;
    }
    if (!(gain >= 0.0) || !std::isfinite(gain)) {
        return UIE_BAD_INDEX;
    }
    if (gain != c.xGain) {
        c.xGain = gain;
        ApplyStripAxes(ci);
        Replot(PlotOf(ci));
    }
    return 0;
}

int SetChartXName(int ci, const char* name) {
    QCustomPlot* p = PlotOf(ci);
    if (p == nullptr) {
        return UIE_WRONG_KIND;
    }
    const QString text = QString::fromUtf8(name);
    if (p->xAxis->label() != text) { // a new title lays the axis out anew
        p->xAxis->setLabel(text);
        Replot(p);
    }
    return 0;
}

// The mark of a band that lies wholly above or below the Y axis: at that edge,
// with the band's limits; hidden while the band is in sight.
static void PlaceBandMark(QCustomPlot* p) {
    auto* stripe = qobject_cast<QCPItemRect*>(p->property("korvexBand").value<QObject*>());
    auto* mark = qobject_cast<QCPItemText*>(p->property("korvexBandMark").value<QObject*>());
    if (stripe == nullptr || mark == nullptr) return;
    const double top = stripe->topLeft->coords().y(), bottom = stripe->bottomRight->coords().y();
    const QCPRange shown = p->yAxis->range();
    const bool above = bottom > shown.upper, below = top < shown.lower;
    mark->setVisible(stripe->visible() && (above || below));
    if (!mark->visible()) return;
    const QString limits = QStringLiteral("%1 \u2013 %2").arg(bottom, 0, 'f', 1).arg(top, 0, 'f', 1);
    mark->setText(above ? QStringLiteral("\u25B2 TOLERANCE BAND ABOVE: %1").arg(limits)
                        : QStringLiteral("\u25BC TOLERANCE BAND BELOW: %1").arg(limits));
    mark->setPositionAlignment((above ? Qt::AlignTop : Qt::AlignBottom) | Qt::AlignHCenter);
    mark->position->setCoords(0.5, above ? 0.0 : 1.0);
}

int SetChartBand(int panel, int ctrl, int visible, double centre, double low, double high) {
    int ci = ChartCtrl(panel, ctrl, KIND_STRIP_CHART);
    if (ci < 0) {
        return ci;
    }
    QCustomPlot* p = PlotOf(ci);
    auto* stripe = qobject_cast<QCPItemRect*>(p->property("korvexBand").value<QObject*>());
    auto* line = qobject_cast<QCPItemLine*>(p->property("korvexBandCentre").value<QObject*>());
    if (stripe == nullptr) {
        // on the grid layer, so the traces are drawn over it
        stripe = new QCPItemRect(p);
        line = new QCPItemLine(p);
        QColor fill = ToQColor(kBandColor);
        fill.setAlpha(kBandAlpha);
        stripe->setBrush(QBrush(fill));
        stripe->setPen(QPen(ToQColor(kBandColor).darker(130), 1.0, Qt::DashLine));
        line->setPen(QPen(ToQColor(kBandColor).darker(160), 1.5));
        for (QCPItemPosition* pos : {stripe->topLeft, stripe->bottomRight, line->start, line->end}) {
            pos->setTypeX(QCPItemPosition::ptAxisRectRatio);
            pos->setTypeY(QCPItemPosition::ptPlotCoords);
        }
        stripe->setLayer(QStringLiteral("grid"));
        line->setLayer(QStringLiteral("grid"));
        p->setProperty("korvexBand", QVariant::fromValue<QObject*>(stripe));
        p->setProperty("korvexBandCentre", QVariant::fromValue<QObject*>(line));
        // A band beyond the axis is not drawn (the chart clips it); a mark at that
        // edge says where it lies.
        auto* mark = new QCPItemText(p);
        mark->setObjectName(QStringLiteral("korvexBandMark"));
        mark->position->setType(QCPItemPosition::ptAxisRectRatio);
        mark->setPen(QPen(ToQColor(kBandColor).darker(160)));
        mark->setBrush(QBrush(QColor(255, 255, 255, 230)));
        mark->setColor(ToQColor(kBandColor).darker(200));
        mark->setPadding(QMargins(kBandMarkPadPx, kBandMarkPadPx, kBandMarkPadPx, kBandMarkPadPx));
        mark->setVisible(false);
        p->setProperty("korvexBandMark", QVariant::fromValue<QObject*>(mark));
        QObject::connect(p->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), p,
                         [p](const QCPRange&) { PlaceBandMark(p); });
    }
    stripe->setVisible(visible != 0);
    line->setVisible(visible != 0);
    stripe->topLeft->setCoords(0.0, qMax(low, high));
    stripe->bottomRight->setCoords(1.0, qMin(low, high));
    line->start->setCoords(0.0, centre);
    line->end->setCoords(1.0, centre);
    PlaceBandMark(p);
    Replot(p);
    return 0;
}

int GetChartAttribute(int ci, int attr, int* value) {
    const CtrlRec& c = gCtrl[ci];
    if (c.kind != KIND_STRIP_CHART) {
        return UIE_WRONG_KIND;
    }
    *value = attr == ATTR_POINTS_PER_SCREEN ? c.pointsPerScreen : c.traces;
    return 0;
}

void ForgetPlots(int ci) {
    for (auto& r : gPlot) {
        if (r.ci == ci) {
            r.used = 0;
        }
    }
}

// Draws every chart of a panel now (before a screenshot).
void ReplotAll(QWidget* panelWidget) {
    const QList<QCustomPlot*> plots = panelWidget->findChildren<QCustomPlot*>();
    for (QCustomPlot* p : plots) {
        p->setProperty(kStaleProperty, false);
        PaceChart(p);
    }
    FlushPacedDrawing();
}

// ---------------------------------------------------------------------------
// Control limits and marked points: their own colour and line style, apart from
// the band, and a line each in the chart's legend.
constexpr int kLimitColor = 0x7030A0; // control limits: violet, apart from the green band
constexpr double kLimitPenPx = 1.5;
constexpr int kMarkColor = 0xE00000; // a ring around a part that raised an alarm
constexpr double kMarkRingPx = 13.0; // diameter of the ring
constexpr double kMarkPenPx = 2.0;
constexpr int kLegendSampleWidthPx = 28; // the line or ring drawn before a legend text
constexpr const char* kLimitLinesProperty = "korvexLimitLines";
constexpr const char* kMarksProperty = "korvexMarks";

// A legend line that stands for items rather than a plottable: a sample of
// their pen (a line or a ring) and a text.
class SampleLegendItem : public QCPAbstractLegendItem {
  public:
    SampleLegendItem(QCPLegend* legend, const QString& text, const QPen& pen, bool ring)
        : QCPAbstractLegendItem(legend), text_(text), pen_(pen), ring_(ring) {
        setObjectName(text); // what a screen reader or a test reads
    }
    void SetText(const QString& text) {
        text_ = text;
        setObjectName(text);
    }

  protected:
    void draw(QCPPainter* painter) override {
        const QRect r = mRect;
        painter->setPen(pen_);
        painter->setBrush(Qt::NoBrush);
        const int mid = r.top() + r.height() / 2;
        if (ring_) {
            const int d = qMin(r.height(), kLegendSampleWidthPx) - 2;
            painter->drawEllipse(QRect(r.left() + (kLegendSampleWidthPx - d) / 2, mid - d / 2, d, d));
        } else {
            painter->drawLine(QPointF(r.left(), mid), QPointF(r.left() + kLegendSampleWidthPx, mid));
        }
        painter->setFont(mFont);
        painter->setPen(QPen(mTextColor));
        painter->drawText(QRect(r.left() + kLegendSampleWidthPx + mParentLegend->iconTextPadding(), r.top(),
                                r.width(), r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, text_);
    }
    QSize minimumOuterSizeHint() const override {
        const QFontMetrics metrics(mFont);
        const QSize text = metrics.size(Qt::TextSingleLine, text_);
        return QSize(kLegendSampleWidthPx + mParentLegend->iconTextPadding() + text.width() +
                         mMargins.left() + mMargins.right(),
                     qMax(text.height(), mParentLegend->iconSize().height()) + mMargins.top() +
                         mMargins.bottom());
    }

  private:
    QString text_;
    QPen pen_;
    bool ring_;
};

static void ShowOwnLegend(QCustomPlot* p) {
    // traces without names of their own (the library calls them "Graph 1") are not listed
    for (int i = p->legend->itemCount() - 1; i >= 0 && !p->property("traceNames").isValid(); i--) {
        if (qobject_cast<QCPPlottableLegendItem*>(p->legend->item(i)) != nullptr) p->legend->removeItem(i);
    }
    if (p->legend->itemCount() == 0) {
        p->legend->setVisible(false);
        return;
    }
    if (!p->legend->visible()) {
        QFont small = p->font();
        small.setPointSize(qMax(6, small.pointSize() - 1));
        p->legend->setFont(small);
        p->legend->setBrush(QColor(255, 255, 255, 220));
        p->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
        p->legend->setVisible(true);
    }
}

// The legend line named by a property of the plot, added when it is wanted
// and removed when it is not.
static void OwnLegendLine(QCustomPlot* p, const char* property, bool wanted, const QString& text,
                          const QPen& pen, bool ring) {
    auto* item = dynamic_cast<SampleLegendItem*>(p->property(property).value<QObject*>());
    if (!wanted) {
        if (item != nullptr) p->legend->removeItem(item);
        p->setProperty(property, QVariant());
        return;
    }
    if (item == nullptr) {
        item = new SampleLegendItem(p->legend, text, pen, ring);
        p->legend->addItem(item);
        p->setProperty(property, QVariant::fromValue<QObject*>(item));
    }
    item->SetText(text);
}

int SetChartLimits(int panel, int ctrl, int visible, double centre, double low, double high,
                   const char* centreName, const char* limitsName) {
    int ci = ChartCtrl(panel, ctrl, KIND_STRIP_CHART);
    if (ci < 0) {
        return ci;
    }
    QCustomPlot* p = PlotOf(ci);
    QList<QCPItemStraightLine*> lines;
    for (QObject* o : p->property(kLimitLinesProperty).value<QList<QObject*>>())
        lines.append(qobject_cast<QCPItemStraightLine*>(o));
    const QPen centrePen(ToQColor(kLimitColor), kLimitPenPx, Qt::SolidLine);
    const QPen limitPen(ToQColor(kLimitColor), kLimitPenPx, Qt::DashLine);
    if (lines.isEmpty()) {
        QList<QObject*> keep;
        for (int i = 0; i < 3; i++) {
            auto* line = new QCPItemStraightLine(p);
            line->setPen(i == 0 ? centrePen : limitPen);
            line->setLayer(QStringLiteral("grid")); // over the band, under the traces
            line->setClipToAxisRect(true);
            lines.append(line);
            keep.append(line);
        }
        p->setProperty(kLimitLinesProperty, QVariant::fromValue(keep));
    }
    const double at[3] = {centre, low, high};
    for (int i = 0; i < 3; i++) {
        lines[i]->setVisible(visible != 0 && std::isfinite(at[i]));
        lines[i]->point1->setCoords(0.0, at[i]);
        lines[i]->point2->setCoords(1.0, at[i]);
    }
    OwnLegendLine(p, "korvexLimitCentreLegend", visible != 0, QString::fromUtf8(centreName ? centreName : ""),
                  centrePen, false);
    OwnLegendLine(p, "korvexLimitsLegend", visible != 0, QString::fromUtf8(limitsName ? limitsName : ""),
                  limitPen, false);
    ShowOwnLegend(p);
    Replot(p);
    return 0;
}

int SetChartMarks(int panel, int ctrl, const double* x, const double* y, int count, const char* name) {
    int ci = ChartCtrl(panel, ctrl, KIND_STRIP_CHART);
    if (ci < 0) {
        return ci;
    }
    if (count < 0 || (count > 0 && (x == nullptr || y == nullptr))) {
        return UIE_BAD_INDEX;
    }
    QCustomPlot* p = PlotOf(ci);
    auto* rings = qobject_cast<QCPCurve*>(p->property(kMarksProperty).value<QObject*>());
    const QPen pen(ToQColor(kMarkColor), kMarkPenPx);
    if (rings == nullptr) {
        rings = new QCPCurve(p->xAxis, p->yAxis);
        rings->setLineStyle(QCPCurve::lsNone);
        rings->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, pen, Qt::NoBrush, kMarkRingPx));
        rings->removeFromLegend();
        p->setProperty(kMarksProperty, QVariant::fromValue<QObject*>(rings));
    }
    QVector<double> t, keys, values;
    for (int i = 0; i < count; i++) {
        t.append(i);
        keys.append(x[i]);
        values.append(y[i]);
    }
    rings->setData(t, keys, values, true);
    OwnLegendLine(p, "korvexMarksLegend", count > 0, QString::fromUtf8(name ? name : ""), pen, true);
    ShowOwnLegend(p);
    Replot(p);
    return 0;
}
