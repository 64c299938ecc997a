#include "QtTimerPeer.h"

#include <algorithm>
#include <climits>

#include "QtPeer.h"

TQtTimerPeer::TQtTimerPeer(TTimer& timer) : FTimer(new QTimer)
{
    FTimer->setTimerType(Qt::PreciseTimer);
    FTimer->setInterval(static_cast<int>(std::min<Cardinal>(timer.GetInterval(), INT_MAX)));
    QObject::connect(FTimer, &QTimer::timeout, [&timer] { RunEntry([&timer] { timer.Elapsed(); }); });
    FTimer->start();
}

TQtTimerPeer::~TQtTimerPeer()
{
    // The peer may go inside the timer's own timeout signal (a handler that stops its timer):
    // the QTimer is deleted once that signal has returned.
    FTimer->stop();
    FTimer->disconnect();
    FTimer->deleteLater();
}
