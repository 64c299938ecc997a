#include "QtMessagePump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <mutex>

#include <vcl/Messages.h>

#include "QtPeer.h"

namespace {

QEvent::Type DrainEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

// What the posting threads share with the user-interface thread. One wakeup event at a time is
// enough: the drainer clears the flag before it drains, so a later post wakes it again.
struct TPostedMessagePump::TShared {
    std::mutex Mutex;
    QObject* Target = nullptr;  // guarded by Mutex
    std::atomic<bool> WakeupPending{false};

    void Wake()
    {
        if (WakeupPending.exchange(true))
            return;
        std::lock_guard lock(Mutex);
        if (Target != nullptr)
            QCoreApplication::postEvent(Target, new QEvent(DrainEventType()));
    }
};

class TPostedMessagePump::TDrainer : public QObject {
public:
    explicit TDrainer(TShared& shared) : FShared(shared) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != DrainEventType())
            return QObject::event(event);
        FShared.WakeupPending = false;
        RunEntry([] { DispatchPostedMessages(); });
        return true;
    }

private:
    TShared& FShared;
};

TPostedMessagePump::TPostedMessagePump()
    : FShared(std::make_shared<TShared>()), FDrainer(std::make_unique<TDrainer>(*FShared))
{
    {
        std::lock_guard lock(FShared->Mutex);
        FShared->Target = FDrainer.get();
    }
    SetPostedMessageWakeup([shared = FShared] { shared->Wake(); });
    // Messages posted before the pump existed are waiting too.
    FShared->Wake();
}

TPostedMessagePump::~TPostedMessagePump()
{
    SetPostedMessageWakeup({});
    std::lock_guard lock(FShared->Mutex);
    FShared->Target = nullptr;
}
