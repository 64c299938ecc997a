/*
 * Implements a speed button that can stay down and form groups with its neighbours. Setters store
 * a value and report through Changed whether appearance or value is affected. Buttons under one
 * parent with the same nonzero GroupIndex form a group, and pressing one releases the others. The
 * Glyph bitmap holds up to four pictures side by side, which GetGlyphPicture cuts out.
 */
#include <vcl/Buttons.h>

#include "Publish.h"

const TClassInfo& TSpeedButton::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TSpeedButton, TGraphicControl> builder("TSpeedButton");
        PublishControl(builder)
            .Property("AllowAllUp", &TSpeedButton::SetAllowAllUp)
            .Property("GroupIndex", &TSpeedButton::SetGroupIndex)
            .Property("Down", &TSpeedButton::SetDown)
            .Property("Flat", &TSpeedButton::SetFlat)
            .Object("Glyph", &TSpeedButton::GetGlyph)
            .Property("NumGlyphs", &TSpeedButton::SetNumGlyphs);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TSpeedButton);

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>())
{
    FGlyph->OnChange = TNotifyEvent(this, &TSpeedButton::GlyphChanged);
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGroupIndex(int value)
{
    if (value < 0)
        throw EInvalidOperation("GroupIndex cannot be negative (" + std::to_string(value) + ")");
    if (value == FGroupIndex)
        return;
    FGroupIndex = value;
    Changed(TControlChange::Appearance);
    // Group 0 means no group, and a button without a group cannot stay down. One that joins
    // another group while down releases the buttons already down there.
    if (FGroupIndex == 0 && FDown) {
        FDown = false;
        Changed(TControlChange::Value);
    } else if (FDown) {
        ReleaseOthersOfGroup();
    }
}

void TSpeedButton::SetDown(bool value)
{
    if (FGroupIndex == 0)
        value = false;
    // A button that is down comes up here only with AllowAllUp. Without it, SetDown(false) does
    // nothing, and the button is released when another one of its group goes down.
    if (value == FDown || (FDown && !FAllowAllUp))
        return;
    FDown = value;
    Changed(TControlChange::Value);
    if (FDown)
        ReleaseOthersOfGroup();
}

void TSpeedButton::ReleaseOthersOfGroup()
{
    // A group ends at the parent: buttons elsewhere with the same GroupIndex are not affected, and
    // without a parent there is nobody to release.
    const TWinControl* parent = GetParent();
    if (parent == nullptr)
        return;
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(parent->GetControl(i));
        if (other == nullptr || other == this || other->FGroupIndex != FGroupIndex || !other->FDown)
            continue;
        // Released whatever its AllowAllUp: one of the group is down now.
        other->FDown = false;
        other->Changed(TControlChange::Value);
    }
}

void TSpeedButton::SetFlat(bool value)
{
    if (value == FFlat)
        return;
    FFlat = value;
    Changed(TControlChange::Appearance);
}

void TSpeedButton::SetNumGlyphs(int value)
{
    if (value < 1 || value > 4)
        throw EInvalidOperation("NumGlyphs must lie between 1 and 4, not " + std::to_string(value));
    if (value == FNumGlyphs)
        return;
    FNumGlyphs = value;
    Changed(TControlChange::Appearance);
}

TPixels TSpeedButton::GetGlyphPicture(int index) const
{
    if (FGlyph->Empty() || index < 0 || index >= FNumGlyphs)
        return {};
    // A bitmap 64 wide with 4 glyphs gives pictures 16 wide, and index 2 starts at column 32.
    // Columns left over by the division are not used, and a bitmap narrower than the number of
    // glyphs gives an empty picture.
    const int width = FGlyph->GetWidth() / FNumGlyphs;
    if (width == 0)
        return {};
    TPixels picture = FGlyph->GetPixels().Section(index * width, 0, width, FGlyph->GetHeight());
    // Only the cut-out copy gets 0 for the transparent colour; the pixels of the bitmap stay as
    // they are.
    const std::uint32_t transparent = FGlyph->GetTransparentColor();
    for (std::uint32_t& pixel : picture.Data)
        if (pixel == transparent)
            pixel = 0;
    return picture;
}

void TSpeedButton::GlyphChanged(TObject*) { Changed(TControlChange::Appearance); }

void TSpeedButton::UserClick()
{
    if (!AcceptsUserInput())
        return;
    // Down changes before Click runs, so a click handler sees the new state. A button that has to
    // stay down still gets its click.
    if (FGroupIndex != 0) {
        if (!FDown)
            SetDown(true);
        else if (FAllowAllUp)
            SetDown(false);
    }
    Click();
}
