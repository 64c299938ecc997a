#include "PulseStreams.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "WaveOutVolume.h"

namespace mmsystem {

namespace {

using namespace std::chrono_literals;

// No wait on the server is longer than this.
constexpr std::chrono::milliseconds ConnectBound = 1000ms;
// Every request, delivery and answer of the server shows that it runs. A stream that has heard
// nothing of it for SilenceBeforeAsking asks for its timing; one that has heard nothing for
// StallBound counts the server as not answering: a stall is noticed within a second. A running
// playback is asked for more, and a recording gets frames, more often than SilenceBeforeAsking,
// so neither asks anything while its sound flows; each of them puts off the next look.
constexpr std::chrono::milliseconds SilenceBeforeAsking = 450ms;
constexpr std::chrono::milliseconds StallBound = 900ms;
// A playback keeps this much sound on the server, enough to ride out a scheduling stall of the
// program, and is asked for more when this much has been played.
constexpr std::uint32_t PlaybackBufferMilliseconds = 2000;
constexpr std::uint32_t PlaybackRequestMilliseconds = 400;
// A recording gets its frames in pieces this long while no one looks at what comes in, which
// wakes the program seldom, and in short pieces once its level or length is asked for and
// while it stops, so that the stop has every frame up to it at once.
constexpr std::uint32_t QuietFragmentMilliseconds = 400;
constexpr std::uint32_t LiveFragmentMilliseconds = 25;
// The device behind the server may still play the last frames when the server's clock says
// they have been heard; the end waits this much longer.
constexpr std::chrono::milliseconds EndMargin = 5ms;
constexpr int OutputChannels = 2;
constexpr std::size_t OutputFrameBytes = OutputChannels * sizeof(std::int16_t);

pa_usec_t Microseconds(std::chrono::milliseconds duration)
{
    return static_cast<pa_usec_t>(duration.count()) * PA_USEC_PER_MSEC;
}

std::uint32_t BytesFor(std::uint32_t milliseconds, const pa_sample_spec& sampleFormat)
{
    return static_cast<std::uint32_t>(pa_usec_to_bytes(milliseconds * PA_USEC_PER_MSEC, &sampleFormat));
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

// Starts an operation whose result no one waits for.
void Forget(pa_operation* operation)
{
    if (operation != nullptr)
        pa_operation_unref(operation);
}

// True when the environment gives the property to every client of the server (libpulse adds
// PULSE_PROP_name=value and PULSE_PROP="name=value ..." where the program gives none).
bool NamedByTheEnvironment(const char* property)
{
    const std::string single = std::string("PULSE_PROP_") + property;
    const char* list = std::getenv("PULSE_PROP");
    return std::getenv(single.c_str()) != nullptr || (list != nullptr && std::strstr(list, property) != nullptr);
}

// What a desktop's mixer shows for the program: "Tonwerk", unless the host program names itself
// the way every client of the server can, through the environment.
pa_proplist* ApplicationProperties()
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

MCIERROR ConnectError(TServerAnswer answer, MCIERROR noDevice)
{
    return answer == TServerAnswer::NotAnswering ? MCIERR_SERVER_NOT_ANSWERING : noDevice;
}

// ---- what playback and recording streams share ----

// A stream on its own connection, which tells when its server stops answering.
class TPulseStream {
public:
    explicit TPulseStream(TWakeSignal& wake) : FConnection(wake) {}
    virtual ~TPulseStream() { Close(); }
    TPulseStream(const TPulseStream&) = delete;
    TPulseStream& operator=(const TPulseStream&) = delete;

protected:
    // Ends the stream on the server without waiting for it; no callback runs after this. The
    // derived streams call it first thing in their destructors, before their members go.
    void Close()
    {
        if (FConnection.Loop() == nullptr || FStream == nullptr)
            return;
        TMainloopLock lock(FConnection.Loop());
        if (FHealthTimer != nullptr)
            pa_threaded_mainloop_get_api(FConnection.Loop())->time_free(FHealthTimer);
        FHealthTimer = nullptr;
        ForgetProbe();
        pa_stream_set_state_callback(FStream, nullptr, nullptr);
        pa_stream_set_write_callback(FStream, nullptr, nullptr);
        pa_stream_set_read_callback(FStream, nullptr, nullptr);
        pa_stream_set_underflow_callback(FStream, nullptr, nullptr);
        pa_stream_set_started_callback(FStream, nullptr, nullptr);
        pa_stream_disconnect(FStream);
        pa_stream_unref(FStream);
        FStream = nullptr;
    }

    // With the loop's lock, once the stream has been connected: waits until it is ready; a server
    // that gives no answer within the bound does not answer. A stream whose clock is read asks
    // at once for the timing that the clock interpolates from.
    TServerAnswer AwaitReady(bool readsClock)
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
        HeardFromTheServer();
        if (readsClock)
            Probe();
        FHealthTimer = pa_context_rttime_new(FConnection.Context(), FLastHeard + Microseconds(SilenceBeforeAsking),
                                             &TPulseStream::OnHealthTimer, this);
        return TServerAnswer::Connected;
    }

    // The loop's thread, from every callback of the server's doing.
    void HeardFromTheServer()
    {
        FLastHeard = pa_rtclock_now();
        if (FHealthTimer != nullptr)
            pa_context_rttime_restart(FConnection.Context(), FHealthTimer, FLastHeard + Microseconds(SilenceBeforeAsking));
        if (FStalled.load(std::memory_order_relaxed) && FStalled.exchange(false))
            FConnection.Wake().Notify();
    }

    // With the loop's lock.
    bool Lost() const { return FConnection.Lost() || !PA_STREAM_IS_GOOD(pa_stream_get_state(FStream)); }
    bool IsStalled() const { return FStalled.load(std::memory_order_relaxed); }

    TPulseConnection FConnection;
    pa_stream* FStream = nullptr;

private:
    static void OnStreamState(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<TPulseStream*>(userdata);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            self->FConnection.Wake().Notify();
        self->FConnection.Signal();
    }

    static void OnHealthTimer(pa_mainloop_api*, pa_time_event* timer, const timeval*, void* userdata)
    {
        auto* self = static_cast<TPulseStream*>(userdata);
        pa_context_rttime_restart(self->FConnection.Context(), timer, self->CheckHealth());
    }

    // Asks or counts the server as stalled as its silence requires; returns when to look again.
    pa_usec_t CheckHealth()
    {
        if (FProbe != nullptr && pa_operation_get_state(FProbe) != PA_OPERATION_RUNNING)
            ForgetProbe();
        const pa_usec_t now = pa_rtclock_now();
        const pa_usec_t silence = now - FLastHeard;
        if (silence < Microseconds(SilenceBeforeAsking))
            return FLastHeard + Microseconds(SilenceBeforeAsking);
        if (FProbe == nullptr)
            Probe();
        if (silence < Microseconds(StallBound))
            return FLastHeard + Microseconds(StallBound);
        if (!FStalled.exchange(true))
            FConnection.Wake().Notify();
        return now + Microseconds(SilenceBeforeAsking);
    }

    void Probe() { FProbe = pa_stream_update_timing_info(FStream, &TPulseStream::OnProbeAnswered, this); }

    void ForgetProbe()
    {
        if (FProbe == nullptr)
            return;
        if (pa_operation_get_state(FProbe) == PA_OPERATION_RUNNING)
            pa_operation_cancel(FProbe);
        pa_operation_unref(FProbe);
        FProbe = nullptr;
    }

    static void OnProbeAnswered(pa_stream*, int, void* userdata)
    {
        static_cast<TPulseStream*>(userdata)->HeardFromTheServer();
    }

    pa_time_event* FHealthTimer = nullptr;
    pa_operation* FProbe = nullptr;
    pa_usec_t FLastHeard = 0; // the loop's lock
    std::atomic<bool> FStalled{false};
};

// ---- playback ----

class TPulseOutputStream;

// The playback streams that the wave-output volume applies to.
struct TPlaybackRegistry {
    std::mutex Mutex;
    std::set<TPulseOutputStream*> Streams;
};

// Never destroyed: the devices that the program's exit closes still leave it then.
TPlaybackRegistry& PlaybackRegistry()
{
    static TPlaybackRegistry* registry = new TPlaybackRegistry;
    return *registry;
}

pa_cvolume ServerVolume(std::uint32_t volume)
{
    pa_cvolume channels;
    channels.channels = OutputChannels;
    channels.values[0] = pa_sw_volume_from_linear((volume & 0xFFFF) / 65535.0);
    channels.values[1] = pa_sw_volume_from_linear((volume >> 16) / 65535.0);
    return channels;
}

class TPulseOutputStream final : public TOutputStream, private TPulseStream {
public:
    TPulseOutputStream(int rate, TWakeSignal& wake) : TPulseStream(wake), FRate(rate) {}

    ~TPulseOutputStream() override
    {
        {
            TPlaybackRegistry& registry = PlaybackRegistry();
            std::lock_guard lock(registry.Mutex);
            registry.Streams.erase(this);
        }
        if (FConnection.Loop() != nullptr) {
            TMainloopLock lock(FConnection.Loop());
            if (FEndTimer != nullptr)
                pa_threaded_mainloop_get_api(FConnection.Loop())->time_free(FEndTimer);
            FEndTimer = nullptr;
        }
        Close();
    }

    MCIERROR Open(const char* mediaName, TServerAnswer& answer)
    {
        answer = FConnection.Connect();
        if (answer != TServerAnswer::Connected)
            return ConnectError(answer, MCIERR_NO_OUTPUT_DEVICE);
        TMainloopLock lock(FConnection.Loop());
        const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(FRate), OutputChannels};
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
        FStream = pa_stream_new_with_proplist(FConnection.Context(), mediaName, &sampleFormat, nullptr, properties);
        pa_proplist_free(properties);
        if (FStream == nullptr)
            return MCIERR_NO_OUTPUT_DEVICE;
        pa_stream_set_write_callback(FStream, &TPulseOutputStream::OnWritable, this);
        pa_stream_set_underflow_callback(FStream, &TPulseOutputStream::OnUnderflow, this);
        pa_stream_set_started_callback(FStream, &TPulseOutputStream::OnStarted, this);
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = BytesFor(PlaybackBufferMilliseconds, sampleFormat);
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq = BytesFor(PlaybackRequestMilliseconds, sampleFormat);
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        const pa_cvolume volume = ServerVolume(WaveOutVolume.load());
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING);
        if (pa_stream_connect_playback(FStream, nullptr, &attributes, flags, &volume, nullptr) < 0)
            return MCIERR_NO_OUTPUT_DEVICE;
        if (const TServerAnswer ready = AwaitReady(true); ready != TServerAnswer::Connected)
            return ConnectError(ready, MCIERR_NO_OUTPUT_DEVICE);
        TPlaybackRegistry& registry = PlaybackRegistry();
        std::lock_guard registered(registry.Mutex);
        registry.Streams.insert(this);
        // A change since the volume was read above.
        ApplyVolume(WaveOutVolume.load());
        return 0;
    }

    // With the registry's lock, or the loop's from Open.
    void ApplyVolume(std::uint32_t volume)
    {
        const pa_cvolume channels = ServerVolume(volume);
        Forget(pa_context_set_sink_input_volume(FConnection.Context(), pa_stream_get_index(FStream), &channels,
                                                nullptr, nullptr));
    }

    pa_threaded_mainloop* Loop() const { return FConnection.Loop(); }

    const char* Backend() const override { return "pulse"; }

    std::size_t Writable() override
    {
        TMainloopLock lock(FConnection.Loop());
        const std::size_t bytes = pa_stream_writable_size(FStream);
        return bytes == static_cast<std::size_t>(-1) ? 0 : bytes / OutputFrameBytes;
    }

    void Write(const std::int16_t* frames, std::size_t count) override
    {
        TMainloopLock lock(FConnection.Loop());
        if (pa_stream_write(FStream, frames, count * OutputFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) == 0)
            FWritten.fetch_add(count, std::memory_order_relaxed);
    }

    void Start() override { Cork(false); }
    void Pause() override { Cork(true); }

    void Drain() override
    {
        TMainloopLock lock(FConnection.Loop());
        FDraining = true;
        Forget(pa_stream_drain(FStream, &TPulseOutputStream::OnDrained, this));
    }

    bool Ended() override { return FEnded.load(std::memory_order_acquire); }

    bool Failed() override
    {
        TMainloopLock lock(FConnection.Loop());
        return Lost() || IsStalled();
    }

    std::uint64_t FramesHeard() override
    {
        const std::uint64_t written = FWritten.load(std::memory_order_relaxed);
        if (Ended())
            return written;
        TMainloopLock lock(FConnection.Loop());
        pa_usec_t time = 0;
        if (pa_stream_get_time(FStream, &time) < 0)
            return 0;
        return std::min<std::uint64_t>(time * static_cast<std::uint64_t>(FRate) / PA_USEC_PER_SEC, written);
    }

    std::uint64_t UnderrunFrames() override { return FUnderruns.load(std::memory_order_relaxed); }

private:
    void Cork(bool cork)
    {
        TMainloopLock lock(FConnection.Loop());
        Forget(pa_stream_cork(FStream, cork ? 1 : 0, nullptr, nullptr));
    }

    // The callbacks run on the loop's thread, with its lock.
    static void OnWritable(pa_stream*, std::size_t, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        self->HeardFromTheServer();
        self->FConnection.Wake().Notify();
    }

    static void OnUnderflow(pa_stream*, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        if (!self->FDraining)
            self->FUnderflowSince = pa_rtclock_now();
    }

    static void OnStarted(pa_stream*, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        if (self->FUnderflowSince == 0)
            return;
        const pa_usec_t silent = pa_rtclock_now() - self->FUnderflowSince;
        self->FUnderruns.fetch_add(silent * static_cast<std::uint64_t>(self->FRate) / PA_USEC_PER_SEC,
                                   std::memory_order_relaxed);
        self->FUnderflowSince = 0;
    }

    // The server has taken the last frame; the sink still holds what the server's clock of what
    // was heard tells, and the device behind it a little more.
    static void OnDrained(pa_stream* stream, int, void* userdata)
    {
        Forget(pa_stream_update_timing_info(stream, &TPulseOutputStream::OnFinalTiming, userdata));
    }

    static void OnFinalTiming(pa_stream* stream, int, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        const pa_usec_t written = self->FWritten.load(std::memory_order_relaxed) * PA_USEC_PER_SEC / self->FRate;
        pa_usec_t heard = 0;
        if (pa_stream_get_time(stream, &heard) < 0 || heard > written)
            heard = written;
        self->FEndTimer = pa_context_rttime_new(self->FConnection.Context(),
                                                pa_rtclock_now() + (written - heard) + Microseconds(EndMargin),
                                                &TPulseOutputStream::OnHeardToTheEnd, self);
    }

    static void OnHeardToTheEnd(pa_mainloop_api* api, pa_time_event* timer, const timeval*, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        api->time_free(timer);
        self->FEndTimer = nullptr;
        self->FEnded.store(true, std::memory_order_release);
        self->FConnection.Wake().Notify();
    }

    const int FRate;
    bool FDraining = false;            // the loop's lock
    pa_usec_t FUnderflowSince = 0;     // the loop's lock
    pa_time_event* FEndTimer = nullptr; // the loop's lock
    std::atomic<bool> FEnded{false};
    std::atomic<std::uint64_t> FWritten{0};
    std::atomic<std::uint64_t> FUnderruns{0};
};

// ---- recording ----

class TPulseInputStream final : public TInputStream, private TPulseStream {
public:
    explicit TPulseInputStream(const TInputRequest& request)
        : TPulseStream(request.Wake), FFormat(request.Format), FCaptured(request)
    {
    }
    ~TPulseInputStream() override { Close(); }

    MCIERROR Open(TServerAnswer& answer)
    {
        answer = FConnection.Connect();
        if (answer != TServerAnswer::Connected)
            return ConnectError(answer, MCIERR_NO_INPUT_DEVICE);
        TMainloopLock lock(FConnection.Loop());
        const pa_sample_spec sampleFormat{FFormat.BitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE, FFormat.SamplesPerSec,
                                  static_cast<std::uint8_t>(FFormat.Channels)};
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
        FStream = pa_stream_new_with_proplist(FConnection.Context(), "Recording", &sampleFormat, nullptr, properties);
        pa_proplist_free(properties);
        if (FStream == nullptr)
            return MCIERR_NO_INPUT_DEVICE;
        pa_stream_set_read_callback(FStream, &TPulseInputStream::OnReadable, this);
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = static_cast<std::uint32_t>(-1);
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq = static_cast<std::uint32_t>(-1);
        attributes.fragsize = BytesFor(QuietFragmentMilliseconds, sampleFormat);
        // The recording's time is the wall clock's (see Finish); the stream's own is never read.
        if (pa_stream_connect_record(FStream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
            return MCIERR_NO_INPUT_DEVICE;
        if (const TServerAnswer ready = AwaitReady(false); ready != TServerAnswer::Connected)
            return ConnectError(ready, MCIERR_NO_INPUT_DEVICE);
        FStartedAt = pa_rtclock_now();
        return 0;
    }

    const char* Backend() const override { return "pulse"; }

    void Watch() override
    {
        TMainloopLock lock(FConnection.Loop());
        GoLive();
    }

    std::uint64_t Finish(std::chrono::milliseconds bound) override
    {
        TMainloopLock lock(FConnection.Loop());
        // The frames of the time since the start: the server's own clock of a capture may run
        // a period ahead or behind (PipeWire's does), and what comes later came after the stop.
        const std::uint64_t taken = FCaptured.Taken();
        const std::uint64_t due = std::max<std::uint64_t>(
            taken, (pa_rtclock_now() - FStartedAt) * FFormat.SamplesPerSec / PA_USEC_PER_SEC);
        FLimit = due;
        GoLive();
        FConnection.WaitFor([&] { return FCaptured.Taken() >= due || Lost(); }, bound);
        FLimit = FCaptured.Taken();
        FConnection.Wake().Notify();
        return FLimit;
    }

    bool Failed() override
    {
        TMainloopLock lock(FConnection.Loop());
        return Lost();
    }

    bool Stalled() override { return IsStalled(); }
    std::uint64_t FramesTaken() override { return FCaptured.Taken(); }
    std::uint64_t LostFrames() override { return FCaptured.Lost(); }

private:
    // The loop's thread, with its lock.
    static void OnReadable(pa_stream* stream, std::size_t, void* userdata)
    {
        auto* self = static_cast<TPulseInputStream*>(userdata);
        self->HeardFromTheServer();
        const std::size_t frameBytes = self->FCaptured.FrameBytes();
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
            if (data != nullptr)
                self->Take(data, bytes / frameBytes);
            else // a hole: the server has nothing for these frames
                self->FCaptured.CountLost(bytes / frameBytes);
            pa_stream_drop(stream);
        }
        if (self->FCaptured.Taken() >= self->FLimit) // what the stop waits for is in
            self->FConnection.Signal();
    }

    // With the loop's lock: from now on the server hands over what it has captured at once.
    void GoLive()
    {
        if (FLive || Lost())
            return;
        FLive = true;
        pa_buffer_attr attributes = *pa_stream_get_buffer_attr(FStream);
        attributes.fragsize = BytesFor(LiveFragmentMilliseconds, *pa_stream_get_sample_spec(FStream));
        Forget(pa_stream_set_buffer_attr(FStream, &attributes, nullptr, nullptr));
    }

    // Frames beyond the limit were captured after the stop.
    void Take(const void* samples, std::size_t frames)
    {
        const std::uint64_t taken = FCaptured.Taken();
        if (taken < FLimit)
            FCaptured.Take(samples, static_cast<std::size_t>(std::min<std::uint64_t>(frames, FLimit - taken)));
    }

    const TWaveFormat FFormat;
    TCapturedFrames FCaptured;
    std::uint64_t FLimit = ~std::uint64_t{0}; // the loop's lock: the most frames taken
    pa_usec_t FStartedAt = 0;
    bool FLive = false; // the loop's lock
};

} // namespace

MCIERROR OpenPulseOutputStream(const TOutputRequest& request, std::unique_ptr<TOutputStream>& stream,
                               TServerAnswer& answer)
{
    auto output = std::make_unique<TPulseOutputStream>(request.Rate, request.Wake);
    if (MCIERROR result = output->Open(request.MediaName, answer); result != 0)
        return result;
    stream = std::move(output);
    return 0;
}

MCIERROR OpenPulseInputStream(const TInputRequest& request, std::unique_ptr<TInputStream>& stream,
                              TServerAnswer& answer)
{
    auto input = std::make_unique<TPulseInputStream>(request);
    if (MCIERROR result = input->Open(answer); result != 0)
        return result;
    stream = std::move(input);
    return 0;
}

void SetServerPlaybackVolume(std::uint32_t volume)
{
    TPlaybackRegistry& registry = PlaybackRegistry();
    std::lock_guard lock(registry.Mutex);
    for (TPulseOutputStream* stream : registry.Streams) {
        TMainloopLock loop(stream->Loop());
        stream->ApplyVolume(volume);
    }
}

} // namespace mmsystem
