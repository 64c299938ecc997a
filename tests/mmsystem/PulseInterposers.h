// This test program's own versions of some of libpulse's functions: they come before libpulse's,
// which the multimedia library would call, and let a test freeze the server at a given step or
// have the server refuse a request.
#pragma once

#include <atomic>
#include <functional>

namespace mmtest {

// Runs before a stream connects, once the connection to the server stands.
extern std::function<void()> BeforeStreamConnects;

// The requests that fail while their flag is set: as the server would refuse them, or as
// libpulse refuses them when the stream is broken.
enum TRefusal : unsigned {
    RefuseWrite = 1,      // pa_stream_write fails
    RefuseCork = 2,       // pa_stream_cork cannot be sent
    RefuseDrain = 4,      // the server answers the drain with failure
    RefusePeek = 8,       // pa_stream_peek fails
    RefuseVolume = 16,    // the server refuses the volume of a sink input
    RefuseBufferAttr = 32 // pa_stream_set_buffer_attr cannot be sent
};
extern std::atomic<unsigned> Refusals;

} // namespace mmtest
