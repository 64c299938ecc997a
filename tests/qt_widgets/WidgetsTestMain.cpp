// The Qt widgets' tests run as a Qt program does: in a QApplication of their own, which nothing of
// Tonwerk creates or installs; sound goes over SDL's dummy driver unless the environment says
// otherwise, and nothing needs a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>

namespace {

void SetDefault(const char* name, const char* value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, QByteArray(value));
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetDefault("QT_QPA_PLATFORM", "offscreen");
    SetDefault("SDL_AUDIODRIVER", "dummy");
    SetDefault("TONWERK_AUDIO", "sdl");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
