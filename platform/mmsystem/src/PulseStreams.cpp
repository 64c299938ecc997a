#include "PulseStreams.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PulseConnection.h"
#include "WaveOutVolume.h"

// The playback and recording streams on a sound server; the connection, the requests and the
// stall watch that they share, and the order of the locks, are in PulseConnection.h.
namespace mmsystem {

namespace {

using namespace std::chrono_literals;
using namespace pulse;

// What a playback keeps on the server: enough to ride out a scheduling stall of the program.
constexpr std::uint32_t PlaybackBufferMilliseconds = 2000;
// A playback is asked for more each time this much of its buffer has been played.
constexpr std::uint32_t PlaybackRequestMilliseconds = 400;
// The position is carried forward from timing of the server's no older than this.
constexpr std::chrono::milliseconds TimingRefreshInterval = 1000ms;
// A recording's pieces while no one looks at what comes in.
constexpr std::uint32_t QuietFragmentMilliseconds = 400;
// A recording's pieces once its level or length is asked for, and while it stops.
constexpr std::uint32_t LiveFragmentMilliseconds = 25;
// A stop of a recording that the server keeps to large pieces waits this long for the last one.
constexpr std::chrono::milliseconds LargePieceBound = 500ms;
// The end of a playback comes this much after the server's account of its last frame.
constexpr std::chrono::milliseconds EndMargin = 5ms;
constexpr int OutputChannels = 2;
constexpr std::size_t OutputFrameBytes = OutputChannels * sizeof(std::int16_t);

std::uint32_t BytesFor(std::uint32_t milliseconds, const pa_sample_spec& sampleFormat)
{
    return static_cast<std::uint32_t>(pa_usec_to_bytes(milliseconds * PA_USEC_PER_MSEC, &sampleFormat));
}

// The clock of pa_timing_info's time stamps.
pa_usec_t WallClock()
{
    timeval now{};
    return pa_timeval_load(pa_gettimeofday(&now));
}

// ---- playback ----

// The end of a playback: the drain; once the server has taken the last frame, its timing, fresh;
// then a timer for what the sink still holds by that timing. With the loop's lock, but Ended.
class TPlaybackEnd {
public:
    TPlaybackEnd(TPulseConnection& connection, TStallWatch& stall) : FConnection(connection), FStall(stall) {}
    TPlaybackEnd(const TPlaybackEnd&) = delete;
    TPlaybackEnd& operator=(const TPlaybackEnd&) = delete;

    // No more frames follow; false when the drain could not be asked for.
    bool Begin(pa_stream* stream) { return FDrain.Begin(pa_stream_drain(stream, &TPlaybackEnd::OnDrained, this)); }

    // A restart or the close: nothing of an end begun before runs after this.
    void Cancel()
    {
        FDrain.Cancel();
        FTiming.Cancel();
        if (FTimer != nullptr)
            pa_threaded_mainloop_get_api(FConnection.Loop())->time_free(FTimer);
        FTimer = nullptr;
        FEnded.store(false, std::memory_order_release);
        FRefused = false;
    }

    // Any thread: the last frame has been heard.
    bool Ended() const { return FEnded.load(std::memory_order_acquire); }
    // The server could not drain the stream.
    bool Refused() const { return FRefused; }

private:
    static void OnDrained(pa_stream* stream, int success, void* userdata)
    {
        auto* self = static_cast<TPlaybackEnd*>(userdata);
        self->FDrain.Answered();
        self->FStall.Heard();
        if (!success) {
            self->FRefused = true;
            self->FConnection.Wake().Notify();
        } else if (!self->FTiming.Begin(pa_stream_update_timing_info(stream, &TPlaybackEnd::OnFinalTiming, self))) {
            self->EndAfter(0);
        }
    }

    static void OnFinalTiming(pa_stream* stream, int success, void* userdata)
    {
        auto* self = static_cast<TPlaybackEnd*>(userdata);
        self->FTiming.Answered();
        self->FStall.Heard();
        self->EndAfter(success ? StillToHear(stream) : 0);
    }

    // By the timing just answered: what the server has taken and not played yet, and what its
    // sink holds, less the time since the server told it.
    static pa_usec_t StillToHear(pa_stream* stream)
    {
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        if (info == nullptr)
            return 0;
        const std::int64_t queued = std::max<std::int64_t>(0, info->write_index - info->read_index);
        const pa_usec_t still = info->sink_usec + pa_bytes_to_usec(static_cast<std::uint64_t>(queued),
                                                                   pa_stream_get_sample_spec(stream));
        const pa_usec_t stamp = pa_timeval_load(&info->timestamp);
        const pa_usec_t now = WallClock();
        const pa_usec_t age = now > stamp ? now - stamp : 0;
        return still > age ? still - age : 0;
    }

    void EndAfter(pa_usec_t wait)
    {
        FTimer = pa_context_rttime_new(FConnection.Context(), pa_rtclock_now() + wait + Microseconds(EndMargin),
                                       &TPlaybackEnd::OnHeardToTheEnd, this);
    }

    static void OnHeardToTheEnd(pa_mainloop_api* api, pa_time_event* timer, const timeval*, void* userdata)
    {
        auto* self = static_cast<TPlaybackEnd*>(userdata);
        api->time_free(timer);
        self->FTimer = nullptr;
        self->FEnded.store(true, std::memory_order_release);
        self->FConnection.Wake().Notify();
    }

    TPulseConnection& FConnection;
    TStallWatch& FStall;
    TRequest FDrain;
    TRequest FTiming;
    pa_time_event* FTimer = nullptr;
    std::atomic<bool> FEnded{false};
    bool FRefused = false;
};

// What a playback has heard, by the server's timing: the frames that its sink has played (the
// read index less what the sink still holds), carried forward by the clock for the time the
// stream has run since the server told it, and counted from where the run's frames begin in the
// server's queue: at 0 after the open, at the write index after a flush. Never more than was
// written, never less than it told before. With the loop's lock.
class THeardClock {
public:
    explicit THeardClock(int rate) : FRate(rate) {}

    // After a flush: the frames written next begin the count.
    void Restart()
    {
        FBase.reset();
        FWritten = 0;
        FHeard = 0;
    }
    void Wrote(std::size_t frames) { FWritten += frames; }
    void Corked(bool corked)
    {
        FCorked = corked;
        FCorkChangedAt = WallClock();
    }
    std::uint64_t Written() const { return FWritten; }

    // A read index that a cork made old still tells, carried forward to the cork, what was heard.
    std::uint64_t Heard(pa_stream* stream)
    {
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        if (info == nullptr)
            return FHeard;
        if (!FBase) {
            if (info->write_index_corrupt)
                return FHeard;
            // The write index counts the frames written since the flush, which the run's begin.
            FBase = info->write_index / static_cast<std::int64_t>(OutputFrameBytes) - static_cast<std::int64_t>(FWritten);
        }
        const std::int64_t played = std::max<std::int64_t>(info->read_index, 0) / static_cast<std::int64_t>(OutputFrameBytes) -
                                    Frames(info->sink_usec) + Frames(Running(*info));
        FHeard = static_cast<std::uint64_t>(
            std::clamp<std::int64_t>(played - *FBase, static_cast<std::int64_t>(FHeard), static_cast<std::int64_t>(FWritten)));
        return FHeard;
    }

    // True when the timing to carry forward is missing or older than its refresh interval.
    bool Stale(pa_stream* stream) const
    {
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        return info == nullptr || info->read_index_corrupt || info->write_index_corrupt ||
               WallClock() > pa_timeval_load(&info->timestamp) + Microseconds(TimingRefreshInterval);
    }

private:
    std::int64_t Frames(pa_usec_t duration) const
    {
        return static_cast<std::int64_t>(duration * static_cast<std::uint64_t>(FRate) / PA_USEC_PER_SEC);
    }

    // How long the stream has played since the time stamp of the timing, by the server's account
    // then and the corks since.
    pa_usec_t Running(const pa_timing_info& info) const
    {
        const pa_usec_t stamp = pa_timeval_load(&info.timestamp);
        const pa_usec_t now = WallClock();
        const auto since = [now](pa_usec_t from) { return now > from ? now - from : 0; };
        const bool changedSince = FCorkChangedAt > stamp;
        if (FCorked)
            return info.playing && changedSince ? FCorkChangedAt - stamp : 0;
        if (info.playing)
            return since(stamp);
        return changedSince ? since(FCorkChangedAt) : 0;
    }

    const int FRate;
    std::optional<std::int64_t> FBase = 0;
    std::uint64_t FWritten = 0;
    std::uint64_t FHeard = 0;
    bool FCorked = true; // the stream starts corked
    pa_usec_t FCorkChangedAt = 0;
};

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
    TPulseOutputStream(int rate, TWakeSignal& wake) : TPulseStream(wake), FRate(rate), FEnd(FConnection, FStall), FClock(rate) {}

    ~TPulseOutputStream() override
    {
        {
            TPlaybackRegistry& registry = PlaybackRegistry();
            std::lock_guard lock(registry.Mutex);
            registry.Streams.erase(this);
        }
        if (Loop() == nullptr)
            return;
        TMainloopLock lock(Loop());
        FEnd.Cancel();
        FTiming.Cancel();
        FRequests.CancelAll();
        Close();
    }

    MCIERROR Open(const char* mediaName, TServerAnswer& answer)
    {
        answer = FConnection.Connect();
        if (answer != TServerAnswer::Connected)
            return ConnectError(answer, MCIERR_NO_OUTPUT_DEVICE);
        const std::uint32_t volume = WaveOutVolume.load();
        if (MCIERROR result = Connect(mediaName, volume); result != 0)
            return result;
        // Registered, the stream takes every later change of the volume; one since the connect
        // is applied here.
        TPlaybackRegistry& registry = PlaybackRegistry();
        std::lock_guard registered(registry.Mutex);
        registry.Streams.insert(this);
        if (WaveOutVolume.load() != volume && !ApplyVolume(WaveOutVolume.load()))
            return MCIERR_NO_OUTPUT_DEVICE;
        return 0;
    }

    // With the registry's lock: sets the stream's volume on the server and waits for its answer;
    // false when the server refuses it or does not answer. A stream that is lost plays nothing.
    bool ApplyVolume(std::uint32_t volume)
    {
        TMainloopLock lock(Loop());
        if (Lost())
            return true;
        if (FStall.Stalled())
            return false;
        TVolumeAnswer answer{this};
        const pa_cvolume channels = ServerVolume(volume);
        pa_operation* operation = pa_context_set_sink_input_volume(
            FConnection.Context(), pa_stream_get_index(FStream), &channels, &TPulseOutputStream::OnVolumeAnswer, &answer);
        if (operation == nullptr)
            return false;
        FConnection.WaitFor([&] { return answer.Given; }, ConnectBound);
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return answer.Given && answer.Accepted;
    }

    const char* Backend() const override { return "pulse"; }

    std::size_t Writable() override
    {
        TMainloopLock lock(Loop());
        const std::size_t bytes = pa_stream_writable_size(FStream);
        return bytes == static_cast<std::size_t>(-1) ? 0 : bytes / OutputFrameBytes;
    }

    void Write(const std::int16_t* frames, std::size_t count) override
    {
        TMainloopLock lock(Loop());
        if (pa_stream_write(FStream, frames, count * OutputFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            Refuse();
            return;
        }
        FClock.Wrote(count);
    }

    void Start() override
    {
        TMainloopLock lock(Loop());
        Cork(false);
    }

    // The position of a paused stream is where the cork holds the sound: its timing is waited for.
    void Pause() override
    {
        TMainloopLock lock(Loop());
        Cork(true);
        if (!FStall.Stalled())
            FConnection.WaitFor([this] { return !FTiming.Pending(); }, ConnectBound);
    }

    void Restart() override
    {
        TMainloopLock lock(Loop());
        FEnd.Cancel();
        FDraining = false;
        FUnderflowSince = 0;
        FUnderruns.store(0, std::memory_order_relaxed);
        if (!FRequests.Begin(pa_stream_flush(FStream, &TPulseOutputStream::OnDone, this)))
            Refuse();
        FClock.Restart();
        // The timing that tells where the run begins is asked for after the flush.
        FTiming.Cancel();
        Cork(true);
    }

    void Drain() override
    {
        TMainloopLock lock(Loop());
        FDraining = true;
        if (!FEnd.Begin(FStream))
            Refuse();
    }

    bool Ended() override { return FEnd.Ended(); }

    bool Failed() override
    {
        TMainloopLock lock(Loop());
        return Lost() || FStall.Stalled() || Refused() || FEnd.Refused();
    }

    std::uint64_t FramesHeard() override
    {
        TMainloopLock lock(Loop());
        if (FEnd.Ended())
            return FClock.Written();
        const std::uint64_t heard = FClock.Heard(FStream);
        if (FClock.Stale(FStream))
            AskForTiming();
        return heard;
    }

    std::uint64_t UnderrunFrames() override { return FUnderruns.load(std::memory_order_relaxed); }

private:
    struct TVolumeAnswer {
        TPulseOutputStream* Stream;
        bool Given = false;
        bool Accepted = false;
    };

    // With the loop's lock, once the connection stands: creates the stream and waits until it is
    // ready, corked.
    MCIERROR Connect(const char* mediaName, std::uint32_t volume)
    {
        TMainloopLock lock(Loop());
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
        const pa_cvolume channels = ServerVolume(volume);
        if (pa_stream_connect_playback(FStream, nullptr, &attributes, PA_STREAM_START_CORKED, &channels, nullptr) < 0)
            return MCIERR_NO_OUTPUT_DEVICE;
        if (const TServerAnswer ready = AwaitReady(); ready != TServerAnswer::Connected)
            return ConnectError(ready, MCIERR_NO_OUTPUT_DEVICE);
        AskForTiming();
        return 0;
    }

    // With the loop's lock; the timing that follows tells where the cork holds the sound.
    void Cork(bool cork)
    {
        FClock.Corked(cork);
        if (!FRequests.Begin(pa_stream_cork(FStream, cork ? 1 : 0, &TPulseOutputStream::OnDone, this)))
            Refuse();
        AskForTiming();
    }

    // With the loop's lock: fresh timing for the position, unless it is on its way.
    void AskForTiming()
    {
        if (!FTiming.Pending())
            FTiming.Begin(pa_stream_update_timing_info(FStream, &TPulseOutputStream::OnTiming, this));
    }

    // The callbacks run on the loop's thread, with its lock.
    static void OnWritable(pa_stream*, std::size_t, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        self->FStall.Heard();
        self->FConnection.Wake().Notify();
    }

    static void OnDone(pa_stream*, int success, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        self->FStall.Heard();
        if (!success)
            self->Refuse();
    }

    static void OnTiming(pa_stream*, int, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        self->FTiming.Answered();
        self->FStall.Heard();
        self->FConnection.Signal();
    }

    static void OnVolumeAnswer(pa_context*, int success, void* userdata)
    {
        auto* answer = static_cast<TVolumeAnswer*>(userdata);
        answer->Given = true;
        answer->Accepted = success != 0;
        answer->Stream->FStall.Heard();
        answer->Stream->FConnection.Signal();
    }

    static void OnUnderflow(pa_stream*, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        self->AskForTiming();
        if (!self->FDraining)
            self->FUnderflowSince = pa_rtclock_now();
    }

    static void OnStarted(pa_stream*, void* userdata)
    {
        auto* self = static_cast<TPulseOutputStream*>(userdata);
        self->AskForTiming();
        if (self->FUnderflowSince == 0)
            return;
        const pa_usec_t silent = pa_rtclock_now() - self->FUnderflowSince;
        self->FUnderruns.fetch_add(silent * static_cast<std::uint64_t>(self->FRate) / PA_USEC_PER_SEC,
                                   std::memory_order_relaxed);
        self->FUnderflowSince = 0;
    }

    const int FRate;
    TPlaybackEnd FEnd;
    THeardClock FClock;
    TRequest FTiming;
    TRequests FRequests;            // cork and flush
    bool FDraining = false;         // the loop's lock
    pa_usec_t FUnderflowSince = 0;  // the loop's lock
    std::atomic<std::uint64_t> FUnderruns{0};
};

// ---- recording ----

class TPulseInputStream final : public TInputStream, private TPulseStream {
public:
    explicit TPulseInputStream(const TInputRequest& request)
        : TPulseStream(request.Wake), FFormat(request.Format), FCaptured(request)
    {
    }

    ~TPulseInputStream() override
    {
        if (Loop() == nullptr)
            return;
        TMainloopLock lock(Loop());
        FGoingLive.Cancel();
        Close();
    }

    MCIERROR Open(TServerAnswer& answer)
    {
        answer = FConnection.Connect();
        if (answer != TServerAnswer::Connected)
            return ConnectError(answer, MCIERR_NO_INPUT_DEVICE);
        TMainloopLock lock(Loop());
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
        if (const TServerAnswer ready = AwaitReady(); ready != TServerAnswer::Connected)
            return ConnectError(ready, MCIERR_NO_INPUT_DEVICE);
        FStartedAt = pa_rtclock_now();
        return 0;
    }

    const char* Backend() const override { return "pulse"; }

    void Watch() override
    {
        TMainloopLock lock(Loop());
        GoLive();
    }

    std::uint64_t Finish(std::chrono::milliseconds bound) override
    {
        TMainloopLock lock(Loop());
        // The frames of the time since the start: the server's own clock of a capture may run
        // a period ahead or behind (PipeWire's does), and what comes later came after the stop.
        const std::uint64_t taken = FCaptured.Taken();
        const std::uint64_t due = std::max<std::uint64_t>(
            taken, (pa_rtclock_now() - FStartedAt) * FFormat.SamplesPerSec / PA_USEC_PER_SEC);
        FLimit = due;
        GoLive();
        FConnection.WaitFor([&] { return FCaptured.Taken() >= due || Lost() || Refused(); },
                            FLiveRefused ? std::max(bound, LargePieceBound) : bound);
        FLimit = FCaptured.Taken();
        FConnection.Wake().Notify();
        return FLimit;
    }

    bool Failed() override
    {
        TMainloopLock lock(Loop());
        return Lost() || Refused();
    }

    bool Stalled() override { return FStall.Stalled(); }
    std::uint64_t FramesTaken() override { return FCaptured.Taken(); }
    std::uint64_t LostFrames() override { return FCaptured.Lost(); }

private:
    // The loop's thread, with its lock. A piece that cannot be read leaves the stream broken.
    static void OnReadable(pa_stream* stream, std::size_t, void* userdata)
    {
        auto* self = static_cast<TPulseInputStream*>(userdata);
        self->FStall.Heard();
        const std::size_t frameBytes = self->FCaptured.FrameBytes();
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0) {
                self->Refuse();
                break;
            }
            if (bytes == 0)
                break;
            if (data != nullptr)
                self->Take(data, bytes / frameBytes);
            else // a hole: the server has nothing for these frames
                self->FCaptured.CountLost(bytes / frameBytes);
            pa_stream_drop(stream);
        }
        if (self->FCaptured.Taken() >= self->FLimit || self->Refused()) // what the stop waits for is in
            self->FConnection.Signal();
    }

    // With the loop's lock: from now on the server hands over what it has captured at once. A
    // server that refuses goes on in the large pieces, is not asked again, and a stop waits for
    // its last piece.
    void GoLive()
    {
        if (FLive || Lost())
            return;
        FLive = true;
        pa_buffer_attr attributes = *pa_stream_get_buffer_attr(FStream);
        attributes.fragsize = BytesFor(LiveFragmentMilliseconds, *pa_stream_get_sample_spec(FStream));
        if (!FGoingLive.Begin(pa_stream_set_buffer_attr(FStream, &attributes, &TPulseInputStream::OnLive, this)))
            FLiveRefused = true;
    }

    static void OnLive(pa_stream*, int success, void* userdata)
    {
        auto* self = static_cast<TPulseInputStream*>(userdata);
        self->FGoingLive.Answered();
        self->FStall.Heard();
        if (!success)
            self->FLiveRefused = true;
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
    TRequest FGoingLive;
    std::uint64_t FLimit = ~std::uint64_t{0}; // the loop's lock: the most frames taken
    pa_usec_t FStartedAt = 0;
    bool FLive = false;        // the loop's lock
    bool FLiveRefused = false; // the loop's lock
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

bool SetServerPlaybackVolume(std::uint32_t volume)
{
    TPlaybackRegistry& registry = PlaybackRegistry();
    std::lock_guard lock(registry.Mutex);
    bool applied = true;
    for (TPulseOutputStream* stream : registry.Streams)
        applied = stream->ApplyVolume(volume) && applied;
    return applied;
}

} // namespace mmsystem
