#include "AudioStreams.h"

#include <cstdlib>
#include <cstring>

#include "PulseStreams.h"
#include "SdlStreams.h"

namespace mmsystem {

namespace {

enum class TBackendChoice { Any, Pulse, Sdl };

TBackendChoice BackendChoice()
{
    const char* choice = std::getenv("TONWERK_AUDIO");
    if (choice != nullptr && std::strcmp(choice, "pulse") == 0)
        return TBackendChoice::Pulse;
    if (choice != nullptr && std::strcmp(choice, "sdl") == 0)
        return TBackendChoice::Sdl;
    return TBackendChoice::Any;
}

// The sound server when it serves, or when it is asked for; SDL when it is asked for, or when
// no server runs at all. A server that runs but does not answer is an error, not a reason to
// play elsewhere.
template <typename Request, typename Stream, typename PulseOpener, typename SdlOpener>
MCIERROR OpenStream(const Request& request, std::unique_ptr<Stream>& stream, PulseOpener pulse, SdlOpener sdl)
{
    const TBackendChoice choice = BackendChoice();
    if (choice != TBackendChoice::Sdl) {
        TServerAnswer answer = TServerAnswer::NoServer;
        const MCIERROR result = pulse(request, stream, answer);
        if (result == 0 || choice == TBackendChoice::Pulse || answer != TServerAnswer::NoServer)
            return result;
    }
    return sdl(request, stream);
}

} // namespace

MCIERROR OpenOutputStream(const TOutputRequest& request, std::unique_ptr<TOutputStream>& stream)
{
    return OpenStream(request, stream, &OpenPulseOutputStream, &OpenSdlOutputStream);
}

MCIERROR OpenInputStream(const TInputRequest& request, std::unique_ptr<TInputStream>& stream)
{
    return OpenStream(request, stream, &OpenPulseInputStream, &OpenSdlInputStream);
}

} // namespace mmsystem
