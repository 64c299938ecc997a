// Conversions between the class library's values and Qt's: strings, colours, fonts, pixels, keys
// and file-dialog filters.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <vector>

#include <vcl/Controls.h>
#include <vcl/UserInterface.h>

// AnsiString holds UTF-8.
QString ToQString(const AnsiString& text);
AnsiString ToAnsiString(const QString& text);

// The colour's RGB value; system colours as the class library resolves them.
QColor ToQColor(TColor color);

// A palette of the class library's classic desktop scheme (button face, bevel shades, window and
// text colours, disabled text in clGrayText), with the window background and the text in the given
// colours.
QPalette ControlPalette(TColor background, TColor text);

// The font: family (an unknown family such as "MS Sans Serif" falls back to a sans font of the
// system), size (Height < 0: character height in pixels; > 0: cell height) and style.
QFont ToQFont(const TFont& font);

// 0xAARRGGBB pixels as an image; an empty picture gives a null image.
QImage ToQImage(const TPixels& pixels);

// The virtual-key code of a Qt key; 0 for a key that has none.
Word ToVirtualKey(int qtKey);
TShiftState ToShiftState(Qt::KeyboardModifiers modifiers);

// Qt's name-filter form of a type list: "Wave-Dateien (*.wav)" stays as it is, a text without its
// patterns gets them added ("Sounds" with "*.wav;*.aif" becomes "Sounds (*.wav *.aif)").
QStringList ToNameFilters(const std::vector<TFileFilter>& filters);

// The tooltip of a control: the short part of its hint (before "|") when ShowHint is set.
QString ToolTipOf(const TControl& control);
