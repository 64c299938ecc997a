// Tonwerk::SoundPanel: the sound panel as a Qt widget, for Qt programs that run their own
// QApplication and exec().
//
// The widget shows the component library's panel (TTonwerkFrameKomp) itself: its layout, its
// German texts, its behaviour, its file dialogs and message boxes. It goes into any layout; its
// size is the panel's (295 x 190, 30 more with the position row). Nothing needs installing: the
// panels of a program share the class library's Qt widget set, which the first panel installs on
// the program's QApplication and the last one removes (a program that also shows class-library
// forms of its own installs the widget set itself first, see vcl/qt/QtWidgetSet.h). The class
// library then runs inside the program's event loop: the end of a playback, the position row and
// the panel's dialogs need no loop or thread of their own.
//
// A panel may be hidden, shown, moved into another layout and deleted at any time, also while it
// plays or records: deleting it stops and closes its sound device; a recording still running is
// dropped unsaved. Its widgets go at once; while one of the class library's dialogs is open (the
// panel's own save dialog, say), the panel itself goes once that dialog has closed, having finished
// what the dialog was for (the save of the recording).
//
// The signals come from the program's own event loop, on its thread: from the user's input and
// the end of a playback as they arrive, from the slots before they return.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class TTonwerkFrameKomp;

namespace Tonwerk {

namespace detail {
struct PanelHolding;
}

class SoundPanel : public QWidget {
    Q_OBJECT
    // The sound file the panel shows and plays, as it shows it (a name without a folder gets the
    // sound directory in front). Setting it is loadSound().
    Q_PROPERTY(QString soundFile READ soundFile WRITE setSoundFile NOTIFY soundFileChanged)
    // Where the panel's file dialogs start and bare names of loadSound() are found; the current
    // directory at first. A file chosen in a dialog, or loaded with a folder, moves it there.
    Q_PROPERTY(QString soundDir READ soundDir WRITE setSoundDir NOTIFY soundDirChanged)
    // The row of the playback position, the time and the level of what is heard or recorded (off at first).
    Q_PROPERTY(bool showPosition READ showPosition WRITE setShowPosition NOTIFY showPositionChanged)
    // At the end of a recording the panel asks for the file name in its save dialog (true, at
    // first); false saves without asking.
    Q_PROPERTY(bool askForFileName READ askForFileName WRITE setAskForFileName)
    // The name a recording is proposed or saved under ("Take" saves "Take.wav"; without a folder it
    // lies in the current directory); empty, at first: the panel's own proposal, "Unnamed.wav".
    Q_PROPERTY(QString recordingFileName READ recordingFileName WRITE setRecordingFileName)

public:
    explicit SoundPanel(QWidget* parent = nullptr);
    ~SoundPanel() override;

    QString soundFile() const;
    void setSoundFile(const QString& fileName);
    QString soundDir() const;
    void setSoundDir(const QString& directory);
    bool showPosition() const;
    void setShowPosition(bool shown);
    bool askForFileName() const;
    void setAskForFileName(bool ask);
    QString recordingFileName() const;
    void setRecordingFileName(const QString& fileName);

    // A playback runs (from its start until it ends or is stopped); a recording runs.
    bool isPlaying() const;
    bool isRecording() const;

    // The panel itself, for what the widget does not offer (the recording format, the sliders).
    // What is done to it directly raises none of the widget's signals.
    TTonwerkFrameKomp& frame() const;

    // The panel's size; the widget takes no other.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Takes the file as the panel's sound (not read yet: a missing file shows when it is played);
    // false for an empty name.
    bool loadSound(const QString& fileName);
    // Plays the panel's sound to its end; false when it cannot (a playback or recording runs, or
    // the sound cannot be played: the panel has told the user why).
    bool play();
    // Stops a playback, or ends a recording and saves it.
    void stop();
    // Starts a recording in the format chosen on the panel; a playback ends first. False when a
    // recording runs already or none can start (the panel has told the user why).
    bool record();

signals:
    void soundFileChanged(const QString& fileName);
    void soundDirChanged(const QString& directory);
    void showPositionChanged(bool shown);
    // A sound file was taken: by loadSound(), or by the panel's load button (a file the panel
    // shows already, chosen there again, changes nothing and tells nothing).
    void soundLoaded(const QString& fileName);
    // A playback has ended: at the sound's end, or stopped (stop, a recording's start).
    void playbackEnded();
    // A recording has ended (stop) and was saved as fileName, the name as the panel took it: ".wav"
    // added where it had none; after a cancelled save dialog the proposed name, or the first free
    // name formed from it ("Unnamed (2).wav"). Empty when nothing was saved: a save failed and the
    // user gave the recording up.
    void recordingEnded(const QString& fileName);

private:
    std::unique_ptr<detail::PanelHolding> FHolding;
};

// Why no window can be shown here, in one line for a person to read ("no display to show windows
// on: the X server of DISPLAY=:9 does not answer"); empty when windows can be shown. Ask before the
// QApplication is made: Qt ends a program that way when it cannot reach its display.
QString displayProblem();

}  // namespace Tonwerk
