/*
 * Lays out the sound panel beside a list of recordings and wires them together in the constructor.
 * The panel's signals add saved files to the list and report in the status bar, while a
 * double-click sends a list entry back to the panel.
 */
#include "RecordingsWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include <SoundPanel.h>

RecordingsWindow::RecordingsWindow(QWidget* parent)
    : QMainWindow(parent), m_panel(new Tonwerk::SoundPanel), m_recordings(new QListWidget)
{
    setWindowTitle("Tonwerk in a Qt program");
    m_panel->setShowPosition(true);

    auto* list = new QVBoxLayout;
    list->addWidget(new QLabel("Recordings (double-click to play):"));
    list->addWidget(m_recordings);
    // The panel and list are created without a parent; the layouts hand them to this widget, which
    // the window then owns and deletes.
    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(m_panel, 0, Qt::AlignTop);
    layout->addLayout(list, 1);
    setCentralWidget(central);

    // Every recording the panel saves joins the list; one the user gave up has no name.
    connect(m_panel, &Tonwerk::SoundPanel::recordingEnded, this, [this](const QString& fileName) {
        if (!fileName.isEmpty())
            m_recordings->addItem(fileName);
    });
    connect(m_recordings, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The item's text doubles as the file name to load, and a failed load starts no playback.
        if (m_panel->loadSound(item->text()))
            m_panel->play();
    });
    connect(m_panel, &Tonwerk::SoundPanel::soundLoaded, this,
            [this](const QString& fileName) { statusBar()->showMessage("Loaded " + fileName); });
    connect(m_panel, &Tonwerk::SoundPanel::playbackEnded, this,
            [this] { statusBar()->showMessage("Playback ended"); });
}
