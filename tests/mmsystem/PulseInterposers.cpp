/*
 * Each function here stands in for the libpulse function of the same name: it looks up the real
 * one on its first call and passes its arguments on. The two connect functions run the test's hook
 * first, while the others read the refusal flags on each call, so a test can set or clear a flag
 * while a stream runs. A refusal is either made up on the spot, without calling libpulse, or comes
 * back through a request that is really sent.
 */
#include "PulseInterposers.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>

namespace mmtest {

// Unlike the flags, this is not atomic: set or clear it only while no stream can be connecting.
std::function<void()> BeforeStreamConnects;
std::atomic<unsigned> Refusals{0};

} // namespace mmtest

namespace {

template <typename Function>
Function Next(const char* name)
{
    // RTLD_NEXT searches the objects loaded after this one. A plain lookup could find this
    // program's own function, which would then call itself without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool Refusing(mmtest::TRefusal refusal)
{
    // Flags combine: with Refusals at 5, RefuseWrite (1) and RefuseDrain (4) are refused, while
    // RefuseCork (2) gives 0 and passes.
    return (mmtest::Refusals.load() & refusal) != 0;
}

void RunStreamConnectHook()
{
    // Calling an empty std::function throws, and the hook is empty unless a test sets it.
    if (mmtest::BeforeStreamConnects)
        mmtest::BeforeStreamConnects();
}

} // namespace

// libpulse's types, as far as these functions pass them on.
struct pa_stream;
struct pa_context;
struct pa_operation;
struct pa_buffer_attr;
struct pa_cvolume;
using TStreamSuccess = void (*)(pa_stream*, int, void*);
using TContextSuccess = void (*)(pa_context*, int, void*);

namespace {

// The callback and its data of the one drain that is answered with failure.
struct TDrainAnswer {
    TStreamSuccess Callback = nullptr;
    void* Userdata = nullptr;
} RefusedDrain;

void AnswerDrainWithFailure(pa_stream* stream, int, void*)
{
    // The real result is dropped and 0, meaning failure, is passed instead. Callback is not null
    // here, as only drains with a callback are stored.
    RefusedDrain.Callback(stream, 0, RefusedDrain.Userdata);
}

// An index that names no sink input: the server answers with failure.
constexpr std::uint32_t NoSinkInput = 0x7FFFFFF0;

} // namespace

extern "C" int pa_stream_connect_playback(pa_stream* stream, const char* device, const pa_buffer_attr* attributes,
                                          int flags, const pa_cvolume* volume, pa_stream* sync)
{
    using TConnect = int (*)(pa_stream*, const char*, const pa_buffer_attr*, int, const pa_cvolume*, pa_stream*);
    static const auto connect = Next<TConnect>("pa_stream_connect_playback");
    // The hook runs before the request is sent, so a server frozen in it has the connection but
    // never sees the stream.
    RunStreamConnectHook();
    return connect(stream, device, attributes, flags, volume, sync);
}

extern "C" int pa_stream_connect_record(pa_stream* stream, const char* device, const pa_buffer_attr* attributes,
                                        int flags)
{
    using TConnect = int (*)(pa_stream*, const char*, const pa_buffer_attr*, int);
    static const auto connect = Next<TConnect>("pa_stream_connect_record");
    RunStreamConnectHook();
    return connect(stream, device, attributes, flags);
}

extern "C" int pa_stream_write(pa_stream* stream, const void* data, std::size_t bytes, void (*freeData)(void*),
                               std::int64_t offset, int seek)
{
    using TWrite = int (*)(pa_stream*, const void*, std::size_t, void (*)(void*), std::int64_t, int);
    static const auto write = Next<TWrite>("pa_stream_write");
    // A refused write takes no data and does not call freeData, so the buffer stays with the
    // caller.
    return Refusing(mmtest::RefuseWrite) ? -1 : write(stream, data, bytes, freeData, offset, seek);
}

extern "C" pa_operation* pa_stream_cork(pa_stream* stream, int cork, TStreamSuccess callback, void* userdata)
{
    using TCork = pa_operation* (*)(pa_stream*, int, TStreamSuccess, void*);
    static const auto corkStream = Next<TCork>("pa_stream_cork");
    // With no operation returned, the callback never runs and the stream stays as it was.
    return Refusing(mmtest::RefuseCork) ? nullptr : corkStream(stream, cork, callback, userdata);
}

extern "C" pa_operation* pa_stream_drain(pa_stream* stream, TStreamSuccess callback, void* userdata)
{
    using TDrain = pa_operation* (*)(pa_stream*, TStreamSuccess, void*);
    static const auto drain = Next<TDrain>("pa_stream_drain");
    // Without a callback there is nobody to tell of a failure, so the drain passes unchanged.
    if (!Refusing(mmtest::RefuseDrain) || callback == nullptr)
        return drain(stream, callback, userdata);
    // Stored before the drain is sent, because the answer reads it. There is one slot, so only one
    // refused drain may be pending at a time.
    RefusedDrain = {callback, userdata};
    // The drain really takes place, so the failure arrives when the server answers, not at once.
    return drain(stream, &AnswerDrainWithFailure, nullptr);
}

extern "C" int pa_stream_peek(pa_stream* stream, const void** data, std::size_t* bytes)
{
    using TPeek = int (*)(pa_stream*, const void**, std::size_t*);
    static const auto peek = Next<TPeek>("pa_stream_peek");
    // On refusal neither data nor bytes is written, and the recorded piece stays in the stream.
    return Refusing(mmtest::RefusePeek) ? -1 : peek(stream, data, bytes);
}

extern "C" pa_operation* pa_context_set_sink_input_volume(pa_context* context, std::uint32_t index,
                                                          const pa_cvolume* volume, TContextSuccess callback,
                                                          void* userdata)
{
    using TSetVolume = pa_operation* (*)(pa_context*, std::uint32_t, const pa_cvolume*, TContextSuccess, void*);
    static const auto setVolume = Next<TSetVolume>("pa_context_set_sink_input_volume");
    // The request is sent even when refused, so the caller gets a real operation and learns of the
    // failure through its callback.
    return setVolume(context, Refusing(mmtest::RefuseVolume) ? NoSinkInput : index, volume, callback, userdata);
}

extern "C" pa_operation* pa_stream_set_buffer_attr(pa_stream* stream, const pa_buffer_attr* attributes,
                                                   TStreamSuccess callback, void* userdata)
{
    using TSetAttributes = pa_operation* (*)(pa_stream*, const pa_buffer_attr*, TStreamSuccess, void*);
    static const auto setAttributes = Next<TSetAttributes>("pa_stream_set_buffer_attr");
    return Refusing(mmtest::RefuseBufferAttr) ? nullptr : setAttributes(stream, attributes, callback, userdata);
}
