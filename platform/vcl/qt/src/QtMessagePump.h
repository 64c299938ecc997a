// Drains the class library's posted-message queue from Qt's event loop, including the loops of
// modal dialogs: a post from any thread wakes the loop with an event for a drainer on the
// user-interface thread.
#pragma once

#include <memory>

class TPostedMessagePump {
public:
    // Installs the wakeup (SetPostedMessageWakeup) and the drainer; call on the user-interface thread.
    TPostedMessagePump();
    // Removes the wakeup; a post that is waking the loop right now finishes first.
    ~TPostedMessagePump();
    TPostedMessagePump(const TPostedMessagePump&) = delete;
    TPostedMessagePump& operator=(const TPostedMessagePump&) = delete;

private:
    struct TShared;
    class TDrainer;
    std::shared_ptr<TShared> FShared;
    std::unique_ptr<TDrainer> FDrainer;
};
