/*
 * Translates values between the class library and Qt. Colours, fonts, pixels, filters and hints go
 * towards Qt, keys and modifiers come back from it, and text goes both ways. The functions keep no
 * state between calls; ToQString and ToQColor are the building blocks of the larger conversions.
 * Input with nothing to show or no counterpart gives an empty result, such as a null image or key
 * code 0.
 */
#include "QtConvert.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

QString ToQString(const AnsiString& text)
{
    // The length is passed along, so a zero byte inside the text does not end it. Qt puts
    // replacement characters in place of invalid UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

AnsiString ToAnsiString(const QString& text) { return text.toStdString(); }

QColor ToQColor(TColor color)
{
    // Red is in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
    const std::uint32_t bgr = ColorToRGB(color);
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

QPalette ControlPalette(TColor background, TColor text)
{
    // Qt derives a full palette from the face colour; the loop then replaces the roles named there
    // in all three groups. The caller's text colour does not reach the disabled group, which uses
    // clGrayText.
    QPalette palette(ToQColor(clBtnFace));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, ToQColor(background));
        palette.setColor(group, QPalette::WindowText, ToQColor(disabled ? clGrayText : text));
        palette.setColor(group, QPalette::Button, ToQColor(clBtnFace));
        palette.setColor(group, QPalette::ButtonText, ToQColor(disabled ? clGrayText : text));
        palette.setColor(group, QPalette::Base, ToQColor(clWindow));
        palette.setColor(group, QPalette::Text, ToQColor(disabled ? clGrayText : text));
        palette.setColor(group, QPalette::Light, ToQColor(clBtnHighlight));
        palette.setColor(group, QPalette::Midlight, ToQColor(cl3DLight));
        palette.setColor(group, QPalette::Mid, ToQColor(clBtnShadow));
        palette.setColor(group, QPalette::Dark, ToQColor(clBtnShadow));
        palette.setColor(group, QPalette::Shadow, ToQColor(cl3DDkShadow));
        palette.setColor(group, QPalette::Highlight, ToQColor(clHighlight));
        palette.setColor(group, QPalette::HighlightedText, ToQColor(clHighlightText));
        palette.setColor(group, QPalette::ToolTipBase, ToQColor(clInfoBk));
        palette.setColor(group, QPalette::ToolTipText, ToQColor(clInfoText));
    }
    return palette;
}

namespace {

// The hint guides Qt's choice of a substitute when the family is not installed. The order of tests
// matters: "DejaVu Sans Mono" is caught as fixed-width first, and "MS Sans Serif" contains "serif"
// but is kept out of the serif fonts by its "sans".
QFont::StyleHint StyleHintFor(const QString& family)
{
    const QString name = family.toLower();
    if (name.contains("courier") || name.contains("mono") || name.contains("fixed"))
        return QFont::TypeWriter;
    if ((name.contains("times") || name.contains("serif")) && !name.contains("sans"))
        return QFont::Serif;
    return QFont::SansSerif;
}

// The pixel size whose line (ascent + descent) is the given cell height.
int PixelSizeForCell(QFont font, int cellHeight)
{
    // Measures a trial font whose pixel size equals the cell height, then scales by the ratio,
    // taking line height as proportional to size. For a cell of 16 whose trial line measures 20,
    // 16 * 16 / 20 = 12.8 gives 13. The font is a copy, so the caller's keeps its size.
    font.setPixelSize(cellHeight);
    const int line = QFontMetrics(font).height();
    return std::max(1, line > 0 ? static_cast<int>(std::lround(cellHeight * double(cellHeight) / line)) : cellHeight);
}

}  // namespace

QFont ToQFont(const TFont& source)
{
    QFont font;
    const QString family = ToQString(source.GetName());
    font.setFamilies({family});
    font.setStyleHint(StyleHintFor(family));
    // Family and hint are set before this point because the cell-height case measures with them.
    // Height -11 gives 11 pixels directly. Height 0 takes a default TFont's height, which has to
    // be negative for the negation to give a valid size.
    const int height = source.GetHeight();
    if (height < 0)
        font.setPixelSize(-height);
    else if (height > 0)
        font.setPixelSize(PixelSizeForCell(font, height));
    else
        font.setPixelSize(-TFont().GetHeight());
    const TFontStyles style = source.GetStyle();
    font.setBold(style.Contains(fsBold));
    font.setItalic(style.Contains(fsItalic));
    font.setUnderline(style.Contains(fsUnderline));
    font.setStrikeOut(style.Contains(fsStrikeOut));
    return font;
}

QImage ToQImage(const TPixels& pixels)
{
    if (pixels.Empty())
        return {};
    QImage image(pixels.Width, pixels.Height, QImage::Format_ARGB32);
    // Copies row by row because scanLine gives the start of each row in Qt's own buffer. In the
    // source, row y starts at y * Width, so with a width of 16 row 2 starts at 32. Data must hold
    // Width * Height pixels.
    for (int y = 0; y < pixels.Height; ++y)
        std::copy_n(pixels.Data.begin() + static_cast<std::ptrdiff_t>(y) * pixels.Width, pixels.Width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return image;
}

Word ToVirtualKey(int qtKey)
{
    // Letters, digits and function keys run consecutively on both sides, so an offset is enough:
    // Key_C is 2 past Key_A and gives 'C'.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<Word>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<Word>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<Word>(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; both give VK_TAB, and Shift is told apart through
    // ToShiftState.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

TShiftState ToShiftState(Qt::KeyboardModifiers modifiers)
{
    TShiftState shift;
    if (modifiers.testFlag(Qt::ShiftModifier))
        shift << TShiftStateFlag::ssShift;
    if (modifiers.testFlag(Qt::AltModifier))
        shift << TShiftStateFlag::ssAlt;
    if (modifiers.testFlag(Qt::ControlModifier))
        shift << TShiftStateFlag::ssCtrl;
    return shift;
}

QStringList ToNameFilters(const std::vector<TFileFilter>& filters)
{
    QStringList result;
    // Adds one entry per filter in the given order, so a 1-based FilterIndex still matches its
    // position.
    for (const TFileFilter& filter : filters) {
        const QString text = ToQString(filter.Text).trimmed();
        QStringList patterns;
        // Empty parts are skipped, so "*.wav;" yields a single pattern.
        for (const QString& pattern : ToQString(filter.Pattern).split(';', Qt::SkipEmptyParts))
            patterns << pattern.trimmed();
        const QString patternGroup = "(" + patterns.join(' ') + ")";
        if (text.endsWith(patternGroup))
            result << text;
        else
            result << (text.isEmpty() ? patternGroup : text + " " + patternGroup);
    }
    return result;
}

QString ToolTipOf(const TControl& control)
{
    if (!control.GetShowHint())
        return {};
    const AnsiString& hint = control.GetHint();
    // Without a "|" find returns npos and the whole hint is kept; "Open|Opens a file" gives
    // "Open".
    return ToQString(hint.substr(0, hint.find('|')));
}
