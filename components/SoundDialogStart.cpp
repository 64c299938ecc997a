/*
 * Prepares the sound panel for both dialog components and filters their InitialDir.
 */
#include "SoundDialogStart.h"

#include <vcl/SysUtils.h>

#include <MCIFrameKomp.h>

namespace SoundDialog {

void PrepareFrame(TTonwerkFrameKomp& frame, const AnsiString& initialDir, const AnsiString& fileName, bool autoPlay)
{
    if (!initialDir.empty())
        frame.SetSoundDir(initialDir);
    if (!fileName.empty())
        frame.LoadSound(fileName);
    // Comes after the load, so that playback starts on a sound given here.
    if (autoPlay)
        frame.StartPlay();
}

void TakeExistingDirectory(AnsiString& stored, const AnsiString& value)
{
    if (DirectoryExists(value))
        stored = value;
}

}  // namespace SoundDialog
