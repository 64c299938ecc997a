#include <QSignalBlocker>

#include <algorithm>

#include "QtConvert.h"
#include "QtPeers.h"

namespace {

// Ticks closer than this are thinned out to every n-th one (a range of 65535 with a tick at every
// position would paint a solid bar, slowly).
constexpr int kMinTickSpacing = 3;
// The slider's track is about this much shorter than the widget.
constexpr int kTrackMargins = 16;

QSlider::TickPosition TickPositionOf(TTickMark marks)
{
    switch (marks) {
    case tmTopLeft:
        return QSlider::TicksAbove;
    case tmBoth:
        return QSlider::TicksBothSides;
    case tmBottomRight:
        break;
    }
    return QSlider::TicksBelow;
}

}  // namespace

TTrackBarPeer::TTrackBarPeer(TTrackBar& trackBar)
    : TQtPeer(trackBar, new QSlider), FTrackBar(trackBar), FSlider(static_cast<QSlider*>(Widget()))
{
    FSlider->setTracking(true);
    // Every user action of the slider (drag, click on the track, wheel) proposes a position; the
    // track bar decides, and the slider shows what it decided before Qt takes the value.
    QObject::connect(FSlider, &QAbstractSlider::actionTriggered, Agent(), [this](int) {
        const int proposed = FSlider->sliderPosition();
        Enter([this, proposed] { FTrackBar.UserMoveTo(proposed); });
    });
    Watch(FSlider);
}

void TTrackBarPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    if (what == TControlChange::Appearance || what == TControlChange::Bounds)
        ShowAppearance();
    else if (what == TControlChange::Value)
        ShowPosition();
}

void TTrackBarPeer::ShowAppearance()
{
    const QSignalBlocker blocker(FSlider);
    const bool vertical = FTrackBar.GetOrientation() == trVertical;
    FSlider->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // The track bar's minimum is at the top of a vertical bar, where Qt puts the maximum.
    FSlider->setInvertedAppearance(vertical);
    FSlider->setInvertedControls(vertical);
    FSlider->setRange(FTrackBar.GetMin(), FTrackBar.GetMax());
    FSlider->setSingleStep(FTrackBar.GetLineSize());
    FSlider->setPageStep(FTrackBar.GetPageSize());

    const int range = FTrackBar.GetMax() - FTrackBar.GetMin();
    int interval = 0;
    switch (FTrackBar.GetTickStyle()) {
    case tsNone:
        break;
    case tsManual:  // only the ends
        interval = std::max(range, 1);
        break;
    case tsAuto: {
        const int frequency = std::max(FTrackBar.GetFrequency(), 1);
        const int length = std::max((vertical ? FTrackBar.GetHeight() : FTrackBar.GetWidth()) - kTrackMargins, 1);
        const long long needed = (static_cast<long long>(range) * kMinTickSpacing + length - 1) / length;
        const long long multiple = std::max<long long>((needed + frequency - 1) / frequency, 1);
        interval = static_cast<int>(std::min<long long>(multiple * frequency, std::max(range, 1)));
        break;
    }
    }
    FSlider->setTickPosition(interval > 0 ? TickPositionOf(FTrackBar.GetTickMarks()) : QSlider::NoTicks);
    FSlider->setTickInterval(interval);
    ShowPosition();
}

void TTrackBarPeer::ShowPosition()
{
    const QSignalBlocker blocker(FSlider);
    FSlider->setValue(FTrackBar.GetPosition());
    // Inside an action, Qt takes the slider position as the new value right after the signal.
    FSlider->setSliderPosition(FTrackBar.GetPosition());
}
