// Tonwerk::SoundDialog: the sound dialog as a QDialog, for Qt programs that run their own
// QApplication and exec().
//
// The dialog shows the component library's dialog form (TFormSoundDlg, "MCIPlayer"): the sound
// panel with "OK" and "Abbrechen" below it, at the form's size. exec() and open() work as for any
// QDialog: "OK" accepts, "Abbrechen" and the window frame's close button reject. Closing only hides
// the dialog: the panel keeps its sound and state, a playback goes on until stop() or until the
// dialog is deleted, and the next exec() shows it as it was. Properties, slots and signals are
// SoundPanel's (SoundPanel.h says what they mean, and what deleting does while a sound runs).
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include <memory>

class TFormSoundDlg;
class TTonwerkFrameKomp;

namespace Tonwerk {

namespace detail {
struct PanelHolding;
}

class SoundDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString soundFile READ soundFile WRITE setSoundFile NOTIFY soundFileChanged)
    Q_PROPERTY(QString soundDir READ soundDir WRITE setSoundDir NOTIFY soundDirChanged)
    Q_PROPERTY(bool showPosition READ showPosition WRITE setShowPosition NOTIFY showPositionChanged)
    Q_PROPERTY(bool askForFileName READ askForFileName WRITE setAskForFileName)
    Q_PROPERTY(QString recordingFileName READ recordingFileName WRITE setRecordingFileName)

public:
    explicit SoundDialog(QWidget* parent = nullptr);
    ~SoundDialog() override;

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

    bool isPlaying() const;
    bool isRecording() const;

    // The dialog form and its panel, for what the dialog does not offer; what is done to them
    // directly raises none of the dialog's signals.
    TFormSoundDlg& form() const;
    TTonwerkFrameKomp& frame() const;

    // Ends the dialog with the result; the form is hidden as its own buttons hide it.
    void done(int result) override;

public slots:
    bool loadSound(const QString& fileName);
    bool play();
    void stop();
    bool record();

signals:
    void soundFileChanged(const QString& fileName);
    void soundDirChanged(const QString& directory);
    void showPositionChanged(bool shown);
    void soundLoaded(const QString& fileName);
    void playbackEnded();
    void recordingEnded(const QString& fileName);

protected:
    // Each display starts with the form shown and no result yet, as a modal display does.
    void showEvent(QShowEvent* event) override;

private:
    void FitToForm();

    std::unique_ptr<detail::PanelHolding> FHolding;
};

}  // namespace Tonwerk
