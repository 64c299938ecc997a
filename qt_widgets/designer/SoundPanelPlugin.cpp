/*
 * Describes the sound panel to Qt Designer and creates it there, with the texts, header, icon and
 * initial XML that Designer asks for.
 */
#include "SoundPanelPlugin.h"

#include <QIcon>
#include <QPixmap>

#include <SoundPanel.h>
#include <vcl/Classes.h>

// The full class name, namespace included; it must match the class in domXml.
QString SoundPanelPlugin::name() const { return QStringLiteral("Tonwerk::SoundPanel"); }

QString SoundPanelPlugin::group() const { return QStringLiteral("Tonwerk"); }

QString SoundPanelPlugin::toolTip() const { return QStringLiteral("Sound panel: plays and records wave files"); }

QString SoundPanelPlugin::whatsThis() const
{
    return QStringLiteral("The Tonwerk sound panel: plays, pauses and records wave audio, chooses the recording "
                          "format, sets loudness and balance, and shows the current sound file.");
}

QString SoundPanelPlugin::includeFile() const { return QStringLiteral("SoundPanel.h"); }

QIcon SoundPanelPlugin::icon() const
{
    const TResource* picture = FindResource(TResourceType::Bitmap, "TTONWERKFRAMEKOMP");
    QPixmap pixmap;
    // Without the resource, or with unreadable data, the pixmap stays null and the icon is empty.
    if (picture != nullptr)
        pixmap.loadFromData(picture->Data.data(), static_cast<uint>(picture->Data.size()), "BMP");
    return QIcon(pixmap);
}

// A real panel, not a placeholder; a non-null parent owns it, as with any QWidget.
QWidget* SoundPanelPlugin::createWidget(QWidget* parent) { return new Tonwerk::SoundPanel(parent); }

QString SoundPanelPlugin::domXml() const
{
    return QStringLiteral("<ui language=\"c++\">\n"
                          "  <widget class=\"Tonwerk::SoundPanel\" name=\"soundPanel\"/>\n"
                          "</ui>\n");
}
