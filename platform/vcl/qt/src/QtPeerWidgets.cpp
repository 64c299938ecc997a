/*
 * Paints panel bevels, sunken frames, tool bar edges and group boxes from palette colours. The
 * setters of TFramedWidget store the frame's kind and measures and request a repaint; paintEvent
 * then draws from the outside in, each step shrinking one shared rectangle, and centres the
 * caption in what is left. TGroupFrame replaces the painting of QGroupBox and keeps its title and
 * font.
 */
#include "QtPeerWidgets.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// Lines along the top and left in one colour and along the bottom and right in another, width
// pixels deep; the rectangle shrinks by the width.
void DrawFrame3D(QPainter& painter, QRect& rect, const QColor& topLeft, const QColor& bottomRight, int width)
{
    // Each round draws a one-pixel ring and steps inwards: width 2 turns a 10 by 10 rectangle into
    // 6 by 6 at (2, 2). The bottom and right lines come second and so own the corners they share
    // with the others. A rectangle too small for the width ends the loop early.
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
        painter.setPen(bottomRight);
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        rect.adjust(1, 1, -1, -1);
    }
}

void DrawBevel(QPainter& painter, QRect& rect, TBevelCut cut, int width, const QPalette& palette)
{
    switch (cut) {
    case bvRaised:
        DrawFrame3D(painter, rect, palette.color(QPalette::Light), palette.color(QPalette::Dark), width);
        break;
    case bvLowered:
        DrawFrame3D(painter, rect, palette.color(QPalette::Dark), palette.color(QPalette::Light), width);
        break;
    // Takes up the bevel's width without drawing, whereas bvNone leaves the rectangle as it is.
    case bvSpace:
        rect.adjust(width, width, -width, -width);
        break;
    case bvNone:
        break;
    }
}

}  // namespace

void TFramedWidget::Set(TFrameKind kind)
{
    FKind = kind;
    update();
}

void TFramedWidget::SetPanelFrame(TBevelCut outer, TBevelCut inner, int bevelWidth, int borderWidth)
{
    FOuter = outer;
    FInner = inner;
    FBevelWidth = bevelWidth;
    FBorderWidth = borderWidth;
    Set(TFrameKind::Panel);
}

void TFramedWidget::SetSunkenFrame(bool sunken) { Set(sunken ? TFrameKind::Sunken : TFrameKind::None); }

void TFramedWidget::SetTopEdge(bool edge) { Set(edge ? TFrameKind::TopEdge : TFrameKind::None); }

void TFramedWidget::SetCaption(const QString& caption)
{
    FCaption = caption;
    update();
}

void TFramedWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    QRect rect = this->rect();
    switch (FKind) {
    case TFrameKind::Panel:
        DrawBevel(painter, rect, FOuter, FBevelWidth, pal);
        // The border lies between the bevels. With bevel width 1, border width 2 and both bevels
        // raised, a 100 by 40 panel leaves 92 by 32 for the caption.
        rect.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
        DrawBevel(painter, rect, FInner, FBevelWidth, pal);
        break;
    case TFrameKind::Sunken:
        DrawFrame3D(painter, rect, pal.color(QPalette::Dark), pal.color(QPalette::Light), 1);
        // Drawn in the rectangle the first ring has shrunk, so the two rings lie side by side.
        DrawFrame3D(painter, rect, pal.color(QPalette::Shadow), pal.color(QPalette::Midlight), 1);
        break;
    case TFrameKind::TopEdge:
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(0, 1, width() - 1, 1);
        break;
    case TFrameKind::None:
        break;
    }
    if (!FCaption.isEmpty()) {
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, FCaption);
    }
}

void TGroupFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const QFontMetrics metrics(font());
    // Lowers the top line to half the text height: a font 16 pixels high puts it at y = 8.
    const QRect frame = rect().adjusted(0, metrics.height() / 2, 0, 0);
    painter.setPen(pal.color(QPalette::Dark));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height.
    // In a box 100 wide the dark lines span x 0 to 98, the light ones 1 to 99, which gives the
    // etched look without leaving the widget.
    painter.drawRect(frame.adjusted(0, 0, -2, -2));
    painter.setPen(pal.color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
    if (title().isEmpty())
        return;
    constexpr int kCaptionLeft = 8;
    constexpr int kCaptionPadding = 1;
    const QRect caption(kCaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * kCaptionPadding, metrics.height());
    // Wipes out the frame lines behind the caption, so it must come after the frame and before the
    // text.
    painter.fillRect(caption, pal.color(QPalette::Window));
    style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, pal, isEnabled(), title(),
                          QPalette::WindowText);
}
