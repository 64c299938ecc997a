// The tests run over the audio driver that the build names (SDL's dummy driver, or PulseAudio for
// the tests on the private sound server) unless the environment names another.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string_view>

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", TEST_AUDIO_DRIVER, 0);
    setenv("TONWERK_AUDIO", std::string_view(TEST_AUDIO_DRIVER) == "pulseaudio" ? "pulse" : "sdl", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
