/*
 * Shows a sound panel as a plain widget by placing it on a form of exactly the panel's size and
 * embedding that form. Properties and slots go through the holding's PanelLink, which compares the
 * panel's state before and after a call and emits signals that are passed on from here. The form's
 * client size is the one source for the widget's size hints, so it has to be refitted whenever the
 * panel's height changes.
 */
#include <SoundPanel.h>

#include <MCIFrameKomp.h>
#include <vcl/qt/QtWidgetSet.h>

#include "PanelHolding.h"

namespace Tonwerk {

namespace {

// The form that holds the panel inside the widget is the panel's size.
void FitFormToFrame(TForm& form, const TTonwerkFrameKomp& frame)
{
    form.SetClientWidth(frame.GetWidth());
    form.SetClientHeight(frame.GetHeight());
}

// Returns the form as owner and hands out frame as a plain pointer: the form is the frame's Owner
// and deletes it, so the pointer is good only as long as the form lives.
std::unique_ptr<TForm> NewPanelForm(TTonwerkFrameKomp*& frame)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetName("SoundPanelForm");
    frame = new TTonwerkFrameKomp(form.get());
    frame->SetParent(form.get());
    FitFormToFrame(*form, *frame);
    return form;
}

}  // namespace

SoundPanel::SoundPanel(QWidget* parent) : QWidget(parent)
{
    // With a fixed policy a layout gives the widget its sizeHint() and neither stretches nor
    // shrinks it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    TTonwerkFrameKomp* frame = nullptr;
    std::unique_ptr<TForm> form = NewPanelForm(frame);
    TForm& panelForm = *form;
    // The order matters: the frame grows or shrinks first, the form then copies its size, and
    // updateGeometry() makes the layout ask for sizeHint() again. With the row switched on, 295 x
    // 190 becomes 295 x 220; without the last step the layout would keep the old height.
    FHolding = std::make_unique<detail::PanelHolding>(*this, std::move(form), *frame, [this, &panelForm, frame](bool shown) {
        frame->SetShowPosition(shown);
        FitFormToFrame(panelForm, *frame);
        updateGeometry();
    });
    const detail::PanelLink* link = &FHolding->Link;
    connect(link, &detail::PanelLink::soundFileChanged, this, &SoundPanel::soundFileChanged);
    connect(link, &detail::PanelLink::soundDirChanged, this, &SoundPanel::soundDirChanged);
    connect(link, &detail::PanelLink::showPositionChanged, this, &SoundPanel::showPositionChanged);
    connect(link, &detail::PanelLink::soundLoaded, this, &SoundPanel::soundLoaded);
    connect(link, &detail::PanelLink::playbackEnded, this, &SoundPanel::playbackEnded);
    connect(link, &detail::PanelLink::recordingEnded, this, &SoundPanel::recordingEnded);
}

// Leaves FHolding empty, so no member that uses it may be called from here on.
SoundPanel::~SoundPanel() { detail::Dispose(std::move(FHolding)); }

QString SoundPanel::soundFile() const { return FHolding->Link.SoundFile(); }
// The result of LoadSound() is dropped: an empty name is refused and the panel keeps the file it
// shows.
void SoundPanel::setSoundFile(const QString& fileName) { FHolding->Link.LoadSound(fileName); }
QString SoundPanel::soundDir() const { return FHolding->Link.SoundDir(); }
void SoundPanel::setSoundDir(const QString& directory) { FHolding->Link.SetSoundDir(directory); }
bool SoundPanel::showPosition() const { return FHolding->Link.ShowPosition(); }
void SoundPanel::setShowPosition(bool shown) { FHolding->Link.SetShowPosition(shown); }
bool SoundPanel::askForFileName() const { return FHolding->Link.AskForFileName(); }
void SoundPanel::setAskForFileName(bool ask) { FHolding->Link.SetAskForFileName(ask); }
QString SoundPanel::recordingFileName() const { return FHolding->Link.RecordingFileName(); }
void SoundPanel::setRecordingFileName(const QString& fileName) { FHolding->Link.SetRecordingFileName(fileName); }

bool SoundPanel::isPlaying() const { return frame().IsPlaying(); }
bool SoundPanel::isRecording() const { return frame().IsRecording(); }
TTonwerkFrameKomp& SoundPanel::frame() const { return FHolding->Link.Frame(); }

QSize SoundPanel::sizeHint() const
{
    const TForm& form = FHolding->Form();
    return {form.GetClientWidth(), form.GetClientHeight()};
}

QSize SoundPanel::minimumSizeHint() const { return sizeHint(); }

bool SoundPanel::loadSound(const QString& fileName) { return FHolding->Link.LoadSound(fileName); }
bool SoundPanel::play() { return FHolding->Link.Play(); }
void SoundPanel::stop() { FHolding->Link.Stop(); }
bool SoundPanel::record() { return FHolding->Link.Record(); }

QString displayProblem() { return QString::fromStdString(QtNoDisplayReason()); }

}  // namespace Tonwerk
