// A class library's timer on a QTimer of the event loop.
#pragma once

#include <QTimer>

#include <vcl/ExtCtrls.h>
#include <vcl/WidgetSet.h>

class TQtTimerPeer : public TTimerPeer {
public:
    explicit TQtTimerPeer(TTimer& timer);
    ~TQtTimerPeer() override;
    TQtTimerPeer(const TQtTimerPeer&) = delete;
    TQtTimerPeer& operator=(const TQtTimerPeer&) = delete;

private:
    QTimer* FTimer;
};
