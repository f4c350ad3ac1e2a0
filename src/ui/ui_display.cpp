// SPDX-License-Identifier: GPL-3.0-or-later
// Read-only number displays draw their number themselves.
//
// A spin box lays out its line edit's text at every new number, shapes it again
// when it draws and repaints its frame under it. A display that changes on every
// frame instead keeps the text it shows, draws it from a table of the glyphs a
// number uses, and repaints only the field inside its frame, laid over a picture
// of what the spin box draws there. The spin box itself keeps its range and
// decimals; it takes the number shown when it becomes editable again, when
// someone asks for the widget (SyncDisplayWidget), and at once while a screen
// reader or another assistive tool reads the window.
#include "ui/ui_internal.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The style option a spin box paints itself with.
struct SpinBoxAccess : QAbstractSpinBox {
    static auto InitStyleOption() { return &SpinBoxAccess::initStyleOption; }
};

constexpr int kFirstGlyph = 0x20; // the characters a number is written with, and a few more
constexpr int kLastGlyph = 0x7E;
constexpr int kTextMargin = 2; // a line edit's margin left and right of its text

class DisplayPainter : public QObject {
  public:
    DisplayPainter(QAbstractSpinBox* box, QLineEdit* edit) : QObject(box), box_(box), edit_(edit) {
        text_ = box->text();
        box->installEventFilter(this);
        edit->installEventFilter(this);
    }

    bool active = true; // off while the control is editable: the spin box draws itself
    const QString& Text() const { return text_; }

    void Show(const QString& text) {
        if (text == text_) return;
        text_ = text;
        if (active) edit_->update();
    }

    void SetActive(bool on) {
        active = on;
        edit_->setAttribute(Qt::WA_OpaquePaintEvent, on && opaque_);
        edit_->update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Paint:
            if (watched != edit_ || !active) return false;
            Paint();
            return true;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::PaletteChange:
        case QEvent::EnabledChange:
        case QEvent::ActivationChange:
        case QEvent::StyleChange:
            back_ = QImage(); // the picture under the text is taken again
            break;
        default:
            break;
        }
        return false;
    }

  private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        bool known = false;
    };

    // What the spin box draws where its field lies: its background and frame,
    // drawn by its style as the spin box draws them. Opaque when they fill the
    // field wholly; the field then paints alone.
    void TakeBackground() {
        const qreal ratio = edit_->devicePixelRatioF();
        back_ = QImage((QSizeF(edit_->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        back_.setDevicePixelRatio(ratio);
        back_.fill(Qt::transparent);
        {
            QPainter p(&back_);
            p.translate(-edit_->pos());
            if (box_->autoFillBackground()) p.fillRect(box_->rect(), box_->palette().brush(box_->backgroundRole()));
            QStyleOptionSpinBox opt;
            (box_->*SpinBoxAccess::InitStyleOption())(&opt);
            box_->style()->drawComplexControl(QStyle::CC_SpinBox, &opt, &p, box_);
        }
        opaque_ = true;
        for (int y = 0; y < back_.height() && opaque_; y++) {
            const auto* line = reinterpret_cast<const QRgb*>(back_.constScanLine(y));
            for (int x = 0; x < back_.width(); x++)
                if (qAlpha(line[x]) != 255) {
                    opaque_ = false;
                    break;
                }
        }
        edit_->setAttribute(Qt::WA_OpaquePaintEvent, opaque_);
    }

    void TakeGlyphs() {
        glyphsFont_ = edit_->font();
        raw_ = QRawFont::fromFont(glyphsFont_);
        glyphs_ = {};
        ascent_ = QFontMetricsF(glyphsFont_).ascent();
        // the height a line edit gives its line: the font's, or its text's when taller
        const QFontMetrics fm(glyphsFont_);
        lineHeight_ = std::max(fm.boundingRect(QStringLiteral("0123456789.-")).height(), fm.height());
        haveGlyphs_ = true;
    }

    const Glyph* GlyphOf(QChar ch) {
        const int u = ch.unicode();
        if (u < kFirstGlyph || u > kLastGlyph || !raw_.isValid()) return nullptr;
        Glyph& g = glyphs_[u - kFirstGlyph];
        if (!g.known) {
            g.known = true;
            const QList<quint32> idx = raw_.glyphIndexesForString(QString(ch));
            if (idx.size() == 1 && idx[0] != 0) {
                g.index = idx[0];
                const QList<QPointF> adv = raw_.advancesForGlyphIndexes(idx);
                g.advance = adv.isEmpty() ? 0 : adv[0].x();
            } else {
                g.index = 0; // not in the font: the text is drawn the slow way
            }
        }
        return g.index != 0 ? &g : nullptr;
    }

    void Paint() {
        if (!haveGlyphs_ || glyphsFont_ != edit_->font()) TakeGlyphs();
        if (back_.isNull()) TakeBackground();
        QPainter p(edit_);
        if (opaque_) p.drawImage(0, 0, back_);
        const QPalette pal = edit_->palette();
        p.setPen(pal.text().color());
        p.setFont(glyphsFont_);

        // The number's glyphs side by side, placed as the line edit places them.
        QList<quint32> indexes;
        QList<QPointF> positions;
        indexes.reserve(text_.size());
        positions.reserve(text_.size());
        qreal x = 0;
        bool drawn = true;
        for (QChar ch : text_) {
            const Glyph* g = GlyphOf(ch);
            if (g == nullptr) {
                drawn = false;
                break;
            }
            indexes.append(g->index);
            positions.append(QPointF(x, 0));
            x += g->advance;
        }
        const QRect r = edit_->contentsRect().marginsRemoved(edit_->textMargins());
        const QRect lineRect(r.x() + kTextMargin, r.y() + (r.height() - lineHeight_ + 1) / 2,
                             r.width() - 2 * kTextMargin, lineHeight_);
        if (!drawn) { // a character outside the table
            p.drawText(lineRect, static_cast<int>(edit_->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                       text_);
            return;
        }
        const int widthUsed = static_cast<int>(std::lround(x)) + 1;
        int scroll = 0;
        const Qt::Alignment align = QStyle::visualAlignment(edit_->layoutDirection(), edit_->alignment());
        if (widthUsed > lineRect.width())
            p.setClipRect(r); // too wide: its beginning shows, where a spin box keeps its cursor
        else if (align & Qt::AlignRight)
            scroll = widthUsed - lineRect.width() + 1;
        else if (align & Qt::AlignHCenter)
            scroll = (widthUsed - lineRect.width()) / 2;
        QGlyphRun run;
        run.setRawFont(raw_);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        p.drawGlyphRun(QPointF(lineRect.x() - scroll, lineRect.y() + ascent_), run);
    }

    QAbstractSpinBox* box_;
    QLineEdit* edit_;
    QString text_;
    QImage back_;
    bool opaque_ = false;
    QFont glyphsFont_;
    QRawFont raw_;
    bool haveGlyphs_ = false;
    qreal ascent_ = 0;
    int lineHeight_ = 0;
    std::array<Glyph, kLastGlyph - kFirstGlyph + 1> glyphs_{};
};

DisplayPainter* PainterOf(const CtrlRec& c) {
    return static_cast<DisplayPainter*>(c.display);
}

} // namespace

void AttachDisplayPainter(int ci) {
    CtrlRec& c = gCtrl[ci];
    auto* box = qobject_cast<QDoubleSpinBox*>(c.w); // the panels' displays; others draw themselves
    if (box == nullptr || !c.indicator) return;
    auto* edit = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (edit == nullptr) return;
    c.display = new DisplayPainter(box, edit);
}

bool DisplayPaints(const CtrlRec& c) {
    return c.display != nullptr && PainterOf(c)->active;
}

// The number as the spin box would show it: rounded to its decimals and within
// its range as its setValue takes it, in its own words.
void ShowDisplayText(int ci) {
    CtrlRec& c = gCtrl[ci];
    auto* d = static_cast<QDoubleSpinBox*>(c.w);
    const double v = std::clamp(QString::number(DisplayValue(c.value), 'f', d->decimals()).toDouble(),
                                d->minimum(), d->maximum());
    c.shown = v;
    PainterOf(c)->Show(!d->specialValueText().isEmpty() && v == d->minimum()
                           ? d->specialValueText()
                           : d->prefix() + d->textFromValue(v) + d->suffix());
    // A screen reader reads the spin box itself: while one listens, it holds
    // the number too.
    if (QAccessible::isActive()) SyncDisplayWidget(ci);
}

void SyncDisplayWidget(int ci) {
    CtrlRec& c = gCtrl[ci];
    auto* d = static_cast<QDoubleSpinBox*>(c.w);
    if (c.display == nullptr || d->value() == c.shown) return;
    QSignalBlocker block(d);
    d->setValue(c.shown);
}

void SetDisplayPainting(int ci, bool on) {
    CtrlRec& c = gCtrl[ci];
    if (c.display == nullptr) return;
    ShowDisplayText(ci); // also a number that still waits for the next drawing
    if (!on) {
        // the spin box shows it before it draws itself again and the operator edits it
        ForgetDeferredValue(ci);
        SyncDisplayWidget(ci);
    }
    PainterOf(c)->SetActive(on);
}

void SyncDisplayWidgets() {
    for (int ci = 0; ci < kMaxCtrls; ci++)
        if (gCtrl[ci].used && DisplayPaints(gCtrl[ci])) SyncDisplayWidget(ci);
}

QString DisplayShownText(int ci) {
    const CtrlRec& c = gCtrl[ci];
    if (DisplayPaints(c)) return PainterOf(c)->Text();
    if (auto* box = qobject_cast<QAbstractSpinBox*>(c.w)) return box->text();
    return QString();
}
