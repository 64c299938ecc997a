// The sound output and input through a sound server that speaks the PulseAudio protocol
// (PulseAudio itself, or PipeWire through pipewire-pulse), with libpulse's asynchronous API.
#pragma once

#include <cstdint>
#include <memory>

#include "AudioStreams.h"

namespace mmsystem {

enum class TServerAnswer { Connected, NoServer, NotAnswering };

// Both open a stream of their own, with its own connection; Answer tells whether a server was
// found at all, so that the caller may turn to SDL when none runs.
MCIERROR OpenPulseOutputStream(const TOutputRequest& request, std::unique_ptr<TOutputStream>& stream,
                               TServerAnswer& answer);
MCIERROR OpenPulseInputStream(const TInputRequest& request, std::unique_ptr<TInputStream>& stream,
                              TServerAnswer& answer);

// Sets the volume of every playback stream on the server (low word left, high word right,
// 0 to 65535, linear) and waits for the server's answers; false when a stream's volume could not
// be changed: the server refused it or did not answer. New streams start at the volume last set.
bool SetServerPlaybackVolume(std::uint32_t volume);

} // namespace mmsystem
