// What the streams on a sound server share: a connection of its own for each stream (a main loop
// thread and a libpulse context), the requests whose answers come to a callback, and the watch
// over a server that stops answering. Only PulseStreams.cpp uses it.
//
// Locks, in the order in which they may be taken: the playback registry's mutex, then a stream's
// main-loop lock. The loop's callbacks run with the loop lock and take no other; each destructor
// takes the loop lock once.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <mmsystem/MMSystem.h>

#include "PulseStreams.h"
#include "WakeSignal.h"

namespace mmsystem::pulse {

using namespace std::chrono_literals;

// No wait on the server is longer than this.
constexpr std::chrono::milliseconds ConnectBound = 1000ms;
// A stream that has heard nothing of its server for this long asks it for its timing.
constexpr std::chrono::milliseconds SilenceBeforeAsking = 450ms;
// A stream that has heard nothing of its server for this long counts it as not answering.
constexpr std::chrono::milliseconds StallBound = 900ms;

inline pa_usec_t Microseconds(std::chrono::milliseconds duration)
{
    return static_cast<pa_usec_t>(duration.count()) * PA_USEC_PER_MSEC;
}

class TMainloopLock {
public:
    explicit TMainloopLock(pa_threaded_mainloop* loop) : FLoop(loop) { pa_threaded_mainloop_lock(FLoop); }
    ~TMainloopLock() { pa_threaded_mainloop_unlock(FLoop); }
    TMainloopLock(const TMainloopLock&) = delete;
    TMainloopLock& operator=(const TMainloopLock&) = delete;

private:
    pa_threaded_mainloop* FLoop;
};

// A request to the server whose answer a callback takes. With the loop's lock; cancelled before
// what its callback reaches goes.
class TRequest {
public:
    TRequest() = default;
    TRequest(const TRequest&) = delete;
    TRequest& operator=(const TRequest&) = delete;

    // Takes the operation just started in place of an earlier one; false when none started.
    bool Begin(pa_operation* operation)
    {
        Cancel();
        FOperation = operation;
        return operation != nullptr;
    }
    // From the answer's callback.
    void Answered() { Release(); }
    bool Pending() const { return FOperation != nullptr && pa_operation_get_state(FOperation) == PA_OPERATION_RUNNING; }
    void Cancel()
    {
        if (Pending())
            pa_operation_cancel(FOperation);
        Release();
    }

private:
    void Release()
    {
        if (FOperation != nullptr)
            pa_operation_unref(FOperation);
        FOperation = nullptr;
    }

    pa_operation* FOperation = nullptr;
};

// Requests whose answers tell only whether the server did what was asked, several at a time.
// With the loop's lock; cancelled before what their callbacks reach goes.
class TRequests {
public:
    TRequests() = default;
    TRequests(const TRequests&) = delete;
    TRequests& operator=(const TRequests&) = delete;

    // False when the request could not be started.
    bool Begin(pa_operation* operation)
    {
        std::erase_if(FPending, [](pa_operation* pending) {
            if (pa_operation_get_state(pending) == PA_OPERATION_RUNNING)
                return false;
            pa_operation_unref(pending);
            return true;
        });
        if (operation == nullptr)
            return false;
        FPending.push_back(operation);
        return true;
    }

    void CancelAll()
    {
        for (pa_operation* pending : FPending) {
            if (pa_operation_get_state(pending) == PA_OPERATION_RUNNING)
                pa_operation_cancel(pending);
            pa_operation_unref(pending);
        }
        FPending.clear();
    }

private:
    std::vector<pa_operation*> FPending;
};

// True when the environment gives the property to every client of the server (libpulse adds
// PULSE_PROP_name=value and PULSE_PROP="name=value ..." where the program gives none).
inline bool NamedByTheEnvironment(const char* property)
{
    const std::string single = std::string("PULSE_PROP_") + property;
    const char* list = std::getenv("PULSE_PROP");
    return std::getenv(single.c_str()) != nullptr || (list != nullptr && std::strstr(list, property) != nullptr);
}

// What a desktop's mixer shows for the program: "Tonwerk", unless the host program names itself
// the way every client of the server can, through the environment.
inline pa_proplist* ApplicationProperties()
{
    pa_proplist* properties = pa_proplist_new();
    if (!NamedByTheEnvironment(PA_PROP_APPLICATION_NAME))
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tonwerk");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "audio-x-generic");
    return properties;
}

// ---- a connection of its own for each stream ----

// A main loop thread and a context: one per stream, so that a stream that waits for the server
// holds up no other device.
class TPulseConnection {
public:
    explicit TPulseConnection(TWakeSignal& wake) : FWake(wake) {}
    ~TPulseConnection()
    {
        if (FLoop == nullptr)
            return;
        {
            TMainloopLock lock(FLoop);
            if (FContext != nullptr) {
                pa_context_set_state_callback(FContext, nullptr, nullptr);
                pa_context_disconnect(FContext);
                pa_context_unref(FContext);
            }
        }
        pa_threaded_mainloop_stop(FLoop);
        pa_threaded_mainloop_free(FLoop);
    }
    TPulseConnection(const TPulseConnection&) = delete;
    TPulseConnection& operator=(const TPulseConnection&) = delete;

    TServerAnswer Connect()
    {
        FLoop = pa_threaded_mainloop_new();
        if (FLoop == nullptr)
            return TServerAnswer::NoServer;
        pa_proplist* properties = ApplicationProperties();
        FContext = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(FLoop), nullptr, properties);
        pa_proplist_free(properties);
        if (FContext == nullptr)
            return TServerAnswer::NoServer;
        pa_context_set_state_callback(FContext, &TPulseConnection::OnContextState, this);
        if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(FLoop) < 0)
            return TServerAnswer::NoServer;
        TMainloopLock lock(FLoop);
        const bool settled = WaitFor([this] {
            const pa_context_state_t state = pa_context_get_state(FContext);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        }, ConnectBound);
        if (!settled)
            return TServerAnswer::NotAnswering;
        return pa_context_get_state(FContext) == PA_CONTEXT_READY ? TServerAnswer::Connected : TServerAnswer::NoServer;
    }

    pa_threaded_mainloop* Loop() const { return FLoop; }
    pa_context* Context() const { return FContext; }
    TWakeSignal& Wake() const { return FWake; }

    // With the loop's lock: true when the connection is gone.
    bool Lost() const { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(FContext)); }

    // With the loop's lock: waits until done() or until the bound has passed; returns done().
    // The callbacks that change what done() looks at signal the loop.
    template <typename Done>
    bool WaitFor(Done done, std::chrono::milliseconds bound)
    {
        TTimeout timeout{FLoop};
        pa_time_event* timer = pa_context_rttime_new(FContext, pa_rtclock_now() + Microseconds(bound),
                                                     &TPulseConnection::OnTimeout, &timeout);
        while (!done() && !timeout.Passed)
            pa_threaded_mainloop_wait(FLoop);
        pa_threaded_mainloop_get_api(FLoop)->time_free(timer);
        return done();
    }

    void Signal() { pa_threaded_mainloop_signal(FLoop, 0); }

private:
    struct TTimeout {
        pa_threaded_mainloop* Loop;
        bool Passed = false;
    };

    static void OnTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata)
    {
        auto* timeout = static_cast<TTimeout*>(userdata);
        timeout->Passed = true;
        pa_threaded_mainloop_signal(timeout->Loop, 0);
    }

    // Only a settled state ends a wait: the steps of the handshake before it wake no one.
    static void OnContextState(pa_context* context, void* userdata)
    {
        auto* self = static_cast<TPulseConnection*>(userdata);
        const pa_context_state_t state = pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state))
            self->FWake.Notify();
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
            self->Signal();
    }

    TWakeSignal& FWake;
    pa_threaded_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr;
};

inline MCIERROR ConnectError(TServerAnswer answer, MCIERROR noDevice)
{
    return answer == TServerAnswer::NotAnswering ? MCIERR_SERVER_NOT_ANSWERING : noDevice;
}

// ---- what playback and recording streams share ----

// Tells when the server stops answering. Every request, delivery and answer of the server shows
// that it runs (Heard); after SilenceBeforeAsking without one the watch asks for the stream's
// timing, and after StallBound the stream counts as stalled until the server is heard again.
// With the loop's lock, but Stalled.
class TStallWatch {
public:
    explicit TStallWatch(TPulseConnection& connection) : FConnection(connection) {}
    TStallWatch(const TStallWatch&) = delete;
    TStallWatch& operator=(const TStallWatch&) = delete;

    // Once the stream is ready.
    void Start(pa_stream* stream)
    {
        FStream = stream;
        Heard();
        FTimer = pa_context_rttime_new(FConnection.Context(), FLastHeard + Microseconds(SilenceBeforeAsking),
                                       &TStallWatch::OnTimer, this);
    }

    // The loop's thread, from every callback of the server's doing.
    void Heard()
    {
        FLastHeard = pa_rtclock_now();
        if (FTimer != nullptr)
            pa_context_rttime_restart(FConnection.Context(), FTimer, FLastHeard + Microseconds(SilenceBeforeAsking));
        if (FStalled.load(std::memory_order_relaxed) && FStalled.exchange(false))
            FConnection.Wake().Notify();
    }

    // No callback of the watch runs after this.
    void Stop()
    {
        if (FTimer != nullptr)
            pa_threaded_mainloop_get_api(FConnection.Loop())->time_free(FTimer);
        FTimer = nullptr;
        FProbe.Cancel();
    }

    // Any thread.
    bool Stalled() const { return FStalled.load(std::memory_order_relaxed); }

private:
    static void OnTimer(pa_mainloop_api*, pa_time_event* timer, const timeval*, void* userdata)
    {
        auto* self = static_cast<TStallWatch*>(userdata);
        pa_context_rttime_restart(self->FConnection.Context(), timer, self->Check());
    }

    // Asks, or counts the server as stalled, as its silence requires; returns when to look again.
    pa_usec_t Check()
    {
        const pa_usec_t now = pa_rtclock_now();
        const pa_usec_t silence = now - FLastHeard;
        if (silence < Microseconds(SilenceBeforeAsking))
            return FLastHeard + Microseconds(SilenceBeforeAsking);
        if (!FProbe.Pending())
            FProbe.Begin(pa_stream_update_timing_info(FStream, &TStallWatch::OnProbeAnswered, this));
        if (silence < Microseconds(StallBound))
            return FLastHeard + Microseconds(StallBound);
        if (!FStalled.exchange(true))
            FConnection.Wake().Notify();
        return now + Microseconds(SilenceBeforeAsking);
    }

    static void OnProbeAnswered(pa_stream*, int, void* userdata)
    {
        auto* self = static_cast<TStallWatch*>(userdata);
        self->FProbe.Answered();
        self->Heard();
    }

    TPulseConnection& FConnection;
    pa_stream* FStream = nullptr;
    pa_time_event* FTimer = nullptr;
    TRequest FProbe;
    pa_usec_t FLastHeard = 0;
    std::atomic<bool> FStalled{false};
};

// A stream on its own connection, watched for a server that stops answering.
class TPulseStream {
public:
    explicit TPulseStream(TWakeSignal& wake) : FConnection(wake), FStall(FConnection) {}
    TPulseStream(const TPulseStream&) = delete;
    TPulseStream& operator=(const TPulseStream&) = delete;

protected:
    // A derived stream's destructor ends its parts and then calls this, all in its one scope of
    // the loop's lock: the stream ends on the server without waiting for it, and no callback runs
    // after this.
    void Close()
    {
        FStall.Stop();
        if (FStream == nullptr)
            return;
        pa_stream_set_state_callback(FStream, nullptr, nullptr);
        pa_stream_set_write_callback(FStream, nullptr, nullptr);
        pa_stream_set_read_callback(FStream, nullptr, nullptr);
        pa_stream_set_underflow_callback(FStream, nullptr, nullptr);
        pa_stream_set_started_callback(FStream, nullptr, nullptr);
        pa_stream_disconnect(FStream);
        pa_stream_unref(FStream);
        FStream = nullptr;
    }

    pa_threaded_mainloop* Loop() const { return FConnection.Loop(); }

    // With the loop's lock, once the stream has been connected: waits until it is ready; a server
    // that gives no answer within the bound does not answer.
    TServerAnswer AwaitReady()
    {
        pa_stream_set_state_callback(FStream, &TPulseStream::OnStreamState, this);
        const bool settled = FConnection.WaitFor([this] {
            const pa_stream_state_t state = pa_stream_get_state(FStream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        }, ConnectBound);
        if (!settled)
            return TServerAnswer::NotAnswering;
        if (pa_stream_get_state(FStream) != PA_STREAM_READY)
            return TServerAnswer::NoServer;
        FStall.Start(FStream);
        return TServerAnswer::Connected;
    }

    // With the loop's lock.
    bool Lost() const { return FConnection.Lost() || !PA_STREAM_IS_GOOD(pa_stream_get_state(FStream)); }

    // With the loop's lock: the server refused a request; the stream counts as failed from now on.
    void Refuse()
    {
        FRefused = true;
        FConnection.Wake().Notify();
    }
    bool Refused() const { return FRefused; }

    TPulseConnection FConnection;
    TStallWatch FStall;
    pa_stream* FStream = nullptr;

private:
    static void OnStreamState(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<TPulseStream*>(userdata);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            self->FConnection.Wake().Notify();
        self->FConnection.Signal();
    }

    bool FRefused = false; // the loop's lock
};

} // namespace mmsystem::pulse
