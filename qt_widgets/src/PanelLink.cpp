#include "PanelLink.h"

#include <utility>

#include <vcl/qt/QtEmbedding.h>

namespace Tonwerk::detail {

namespace {

AnsiString ToAnsiString(const QString& text) { return text.toStdString(); }
QString ToQString(const AnsiString& text) { return QString::fromStdString(text); }

// Names without a folder count from the current directory, as the panel's saves do.
std::optional<std::filesystem::file_time_type> FileStamp(const AnsiString& name)
{
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(name, error);
    if (error)
        return std::nullopt;
    return time;
}

// Counts the link's calls into the panel that are running.
class TCallDepth {
public:
    explicit TCallDepth(int& depth) : FDepth(++depth) {}
    ~TCallDepth() { --FDepth; }
    TCallDepth(const TCallDepth&) = delete;
    TCallDepth& operator=(const TCallDepth&) = delete;

private:
    int& FDepth;
};

}  // namespace

PanelLink::PanelLink(TTonwerkFrameKomp& frame, std::function<void(bool)> showPosition)
    : FFrame(frame), FShowPosition(std::move(showPosition)), FStopClick(frame.ToolButtonStop->OnClick),
      FRecordClick(frame.ToolButtonRecord->OnClick), FLoadClick(frame.SpeedButtonLoadSound->OnClick)
{
    frame.ToolButtonStop->OnClick = TNotifyEvent(this, &PanelLink::StopClick);
    frame.ToolButtonRecord->OnClick = TNotifyEvent(this, &PanelLink::RecordClick);
    frame.SpeedButtonLoadSound->OnClick = TNotifyEvent(this, &PanelLink::LoadClick);
    frame.SetOnEndRecord(TEndRecordEvent(this, &PanelLink::EndRecord));
}

PanelLink::~PanelLink()
{
    FFrame.ToolButtonStop->OnClick = FStopClick;
    FFrame.ToolButtonRecord->OnClick = FRecordClick;
    FFrame.SpeedButtonLoadSound->OnClick = FLoadClick;
    FFrame.SetOnEndRecord({});
}

PanelLink::TState PanelLink::ReadState() const
{
    return {FFrame.SoundFileName->GetCaption(), FFrame.GetSoundDir(), FFrame.IsPlaying(), FFrame.IsRecording()};
}

QString PanelLink::SoundFile() const { return ToQString(FFrame.SoundFileName->GetCaption()); }

QString PanelLink::SoundDir() const { return ToQString(FFrame.GetSoundDir()); }

void PanelLink::SetSoundDir(const QString& directory)
{
    Call([&] { FFrame.SetSoundDir(ToAnsiString(directory)); });
}

void PanelLink::SetShowPosition(bool value)
{
    if (value == ShowPosition())
        return;
    Call([&] {
        FShowPosition(value);
        emit showPositionChanged(value);
    });
}

bool PanelLink::LoadSound(const QString& fileName)
{
    bool loaded = false;
    Call([&] {
        loaded = FFrame.LoadSound(ToAnsiString(fileName));
        FSoundLoaded = FSoundLoaded || loaded;
    });
    return loaded;
}

bool PanelLink::Play()
{
    bool started = false;
    Call([&] { started = FFrame.StartPlay(); });
    return started;
}

void PanelLink::Stop()
{
    Call([&] { FFrame.StopSound(); });
}

bool PanelLink::Record()
{
    bool started = false;
    Call([&] { started = FFrame.StartRecord(); });
    return started;
}

void PanelLink::Call(const std::function<void()>& call)
{
    RunClassLibraryCall([&] {
        // What the user's input did between the link's calls (a playback's start) counts as the
        // state before.
        if (FCallDepth == 0)
            FState = ReadState();
        {
            const TCallDepth depth(FCallDepth);
            call();
        }
        if (FCallDepth == 0)
            TellChanges();
    });
}

// The signals go out while the call into the class library still counts as running, so that a
// receiver that deletes the widget leaves the panel alive until the panel's own code is done.
void PanelLink::TellChanges()
{
    const TState now = ReadState();
    const TState before = std::exchange(FState, now);
    const bool loaded = std::exchange(FSoundLoaded, false);
    if (now.File != before.File)
        emit soundFileChanged(ToQString(now.File));
    if (now.Directory != before.Directory)
        emit soundDirChanged(ToQString(now.Directory));
    if (loaded)
        emit soundLoaded(ToQString(now.File));
    if (before.Playing && !now.Playing)
        emit playbackEnded();
    if (before.Recording && !now.Recording)
        emit recordingEnded(ToQString(SavedRecordingName(now.File)));
}

AnsiString PanelLink::SavedRecordingName(const AnsiString& shownName) const
{
    // A save shows the name saved under in the file line; otherwise the line keeps its name.
    if (shownName != FEndingName)
        return shownName;
    const TFileStamp stamp = FileStamp(shownName);
    return stamp.has_value() && stamp != FEndingStamp ? shownName : AnsiString();
}

void PanelLink::StopClick(TObject* Sender)
{
    Call([&] { FStopClick(Sender); });
}

void PanelLink::RecordClick(TObject* Sender)
{
    Call([&] { FRecordClick(Sender); });
}

void PanelLink::LoadClick(TObject* Sender)
{
    Call([&] {
        const AnsiString before = FFrame.SoundFileName->GetCaption();
        FLoadClick(Sender);
        FSoundLoaded = FSoundLoaded || FFrame.SoundFileName->GetCaption() != before;
    });
}

void PanelLink::EndRecord(TObject* /*Sender*/, bool& doStandard, AnsiString& SoundName)
{
    FEndingName = FFrame.SoundFileName->GetCaption();
    FEndingStamp = FileStamp(FEndingName);
    doStandard = FAskForFileName;
    if (!FRecordingFileName.isEmpty())
        SoundName = ToAnsiString(FRecordingFileName);
}

}  // namespace Tonwerk::detail
