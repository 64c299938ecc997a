/*
 * Wraps SDL's audio subsystem and its devices so that every acquire or open is undone once.
 * TAudioSystemUse remembers whether it holds a use, and TSdlAudioDevice takes identifier 0 as no
 * device, so repeated releases and closes do nothing.
 */
#include "AudioSystem.h"

namespace mmsystem {

bool TAudioSystemUse::Acquire()
{
    if (FHeld)
        return true;
    // SDL must not take over SIGINT and SIGTERM from the program that uses this library.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // At default priority, a name set by the environment or the program wins.
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tonwerk", SDL_HINT_DEFAULT);
    FHeld = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return FHeld;
}

void TAudioSystemUse::Release()
{
    if (!FHeld)
        return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    FHeld = false;
}

std::uint16_t DeviceBufferFrames(int rate)
{
    // For 44100, 512 * 50 = 25600 is too little and 1024 * 50 = 51200 is enough; 4096 is the cap.
    std::uint16_t frames = 64;
    while (frames < 4096 && frames * 50 < rate)
        frames *= 2;
    return frames;
}

bool TSdlAudioDevice::Open(bool capture, const SDL_AudioSpec& wanted)
{
    Close();
    SDL_AudioSpec obtained{};
    FId = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &wanted, &obtained, 0);
    return FId != 0;
}

void TSdlAudioDevice::Close()
{
    if (FId == 0)
        return;
    SDL_CloseAudioDevice(FId);
    FId = 0;
}

void TSdlAudioDevice::SetPaused(bool paused)
{
    if (FId != 0)
        SDL_PauseAudioDevice(FId, paused ? 1 : 0);
}

bool TSdlAudioDevice::IsLost() const
{
    return FId != 0 && SDL_GetAudioDeviceStatus(FId) == SDL_AUDIO_STOPPED;
}

} // namespace mmsystem
