/*
 * Paints a level meter as two bars, one per channel, each with a clip mark to its right. The peer
 * only requests a repaint when the value or appearance changes; paintEvent then reads the current
 * levels and clip states from the meter.
 */
#include <QPainter>

#include "QtConvert.h"
#include "QtPeers.h"

namespace {

// Between the two bars, and between a bar and its clip mark.
constexpr int kGap = 2;

const QColor kTrough(0x20, 0x20, 0x20);
const QColor kLevel(0x30, 0xC0, 0x30);
const QColor kClipOut(0x50, 0x18, 0x18);
const QColor kClipLit(0xFF, 0x20, 0x20);

}  // namespace

void TLevelMeterWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A 100 x 22 widget gets bars 10 high, clip marks 10 wide and bars 88 wide.
    const int barHeight = std::max((height() - kGap) / 2, 1);
    const int clipWidth = std::max(barHeight, 4);
    const int barWidth = std::max(width() - clipWidth - kGap, 1);
    for (const auto channel : {TLevelMeter::chLeft, TLevelMeter::chRight}) {
        const int top = channel == TLevelMeter::chLeft ? 0 : height() - barHeight;
        const QRect bar(0, top, barWidth, barHeight);
        painter.fillRect(bar, kTrough);
        // Multiplies in long long before dividing, so large levels do not overflow: 88 * 50 / 100
        // fills 44 pixels.
        const int filled = static_cast<int>(static_cast<long long>(barWidth) * FMeter.GetLevel(channel) / FMeter.GetMax());
        painter.fillRect(QRect(0, top, filled, barHeight), kLevel);
        painter.fillRect(QRect(barWidth + kGap, top, clipWidth, barHeight),
                         FMeter.GetClipLit(channel) ? kClipLit : kClipOut);
    }
}

TLevelMeterPeer::TLevelMeterPeer(TLevelMeter& meter)
    : TQtPeer(meter, new TLevelMeterWidget(meter)), FMeterWidget(static_cast<TLevelMeterWidget*>(Widget()))
{
}

void TLevelMeterPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    if (what == TControlChange::Value || what == TControlChange::Appearance)
        FMeterWidget->update();
}
