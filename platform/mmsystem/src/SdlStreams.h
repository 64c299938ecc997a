// The sound output and input over SDL's audio devices: ALSA and the platforms' own systems
// without a sound server, and SDL's disk and dummy drivers in tests.
#pragma once

#include <memory>

#include "AudioStreams.h"

namespace mmsystem {

MCIERROR OpenSdlOutputStream(const TOutputRequest& request, std::unique_ptr<TOutputStream>& stream);
MCIERROR OpenSdlInputStream(const TInputRequest& request, std::unique_ptr<TInputStream>& stream);

} // namespace mmsystem
