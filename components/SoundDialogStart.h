// What both sound dialog components do alike: the start of the dialog's frame and the rule of
// their InitialDir. Internal to the component library.
#pragma once

#include <vcl/System.h>

class TTonwerkFrameKomp;

namespace SoundDialog {

// Before the dialog is shown: the frame's sound directory becomes initialDir when one is set,
// fileName is loaded when one is given, and with autoPlay the playback starts. The frame's own
// results are not looked at; it reports its failures itself.
void PrepareFrame(TTonwerkFrameKomp& frame, const AnsiString& initialDir, const AnsiString& fileName, bool autoPlay);

// Stores value in stored when it names an existing directory; otherwise keeps the previous value.
void TakeExistingDirectory(AnsiString& stored, const AnsiString& value);

}  // namespace SoundDialog
