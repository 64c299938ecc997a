// The example's main window: a sound panel beside the list of the recordings made with it.
#pragma once

#include <QMainWindow>

class QListWidget;
namespace Tonwerk {
class SoundPanel;
}

class RecordingsWindow : public QMainWindow {
public:
    explicit RecordingsWindow(QWidget* parent = nullptr);

    Tonwerk::SoundPanel* panel() const { return m_panel; }
    QListWidget* recordings() const { return m_recordings; }

private:
    Tonwerk::SoundPanel* m_panel;
    QListWidget* m_recordings;
};
