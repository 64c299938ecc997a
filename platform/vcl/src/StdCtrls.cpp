/*
 * Implements the label, button and group box controls along with the class descriptors that
 * publish their properties. Each descriptor is built once, on the first StaticClass call, and kept
 * in a function-local static. Label size changes go through its SetBounds, which replaces the
 * requested size by the measured text where auto-sizing applies. A button click passes its modal
 * result to the parent form, and a group box narrows the area for aligned children to leave room
 * for its frame and caption.
 */
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include "Publish.h"

// ---------------------------------------------------------------------------------------------
// TLabel

const TClassInfo& TLabel::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TLabel, TGraphicControl> builder("TLabel");
        PublishControl(builder).Property("AutoSize", &TLabel::SetAutoSize);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TLabel);

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) { AdjustBounds(); }

void TLabel::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    // Switching on fits the label to its text; switching off passes the current bounds through
    // unchanged.
    AdjustBounds();
}

void TLabel::SetBounds(int left, int top, int width, int height)
{
    if (FAutoSize) {
        // An empty caption measures as a space, so that the label keeps a place to be seen.
        const TSize extent = TextExtent(*GetFont(), GetCaption().empty() ? AnsiString(" ") : GetCaption());
        // The sides that alignment sets follow the parent instead.
        const TAlign align = GetAlign();
        // With alTop the passed width is kept and the height is measured; with alLeft it is the
        // other way round. With alClient both passed values are kept.
        if (align != alTop && align != alBottom && align != alClient)
            width = extent.cx;
        if (align != alLeft && align != alRight && align != alClient)
            height = extent.cy;
    }
    TGraphicControl::SetBounds(left, top, width, height);
}

// Feeding the current bounds back looks idle, but SetBounds measures the text again, so a new
// caption or font takes effect.
void TLabel::AdjustBounds() { SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight()); }

void TLabel::CaptionChanged() { AdjustBounds(); }

void TLabel::FontChanged() { AdjustBounds(); }

// ---------------------------------------------------------------------------------------------
// TButton

const TClassInfo& TButton::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TButton, TWinControl> builder("TButton");
        PublishWinControl(PublishControl(builder))
            .Property("ModalResult", &TButton::SetModalResult)
            .Property("Default", &TButton::SetDefault)
            .Property("Cancel", &TButton::SetCancel);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TButton);

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::SetDefault(bool value)
{
    if (value == FDefault)
        return;
    // Stored before Changed is called, so whatever reacts to the notification reads the new value.
    FDefault = value;
    Changed(TControlChange::Appearance);
}

void TButton::SetCancel(bool value)
{
    if (value == FCancel)
        return;
    FCancel = value;
    Changed(TControlChange::Appearance);
}

void TButton::Click()
{
    // The result is set before the inherited click runs, so code run by that click can still
    // change it, for example back to mrNone. A button without a parent form skips this step.
    if (FModalResult != mrNone)
        if (TForm* form = GetParentForm(this))
            form->SetModalResult(FModalResult);
    TWinControl::Click();
}

void TButton::UserClick()
{
    // The input check is made here and not in Click, so a direct call to Click from code goes
    // ahead regardless.
    if (AcceptsUserInput())
        Click();
}

// ---------------------------------------------------------------------------------------------
// Group boxes

const TClassInfo& TCustomGroupBox::StaticClass()
{
    // Publishes no properties of its own and is not registered by name here; TGroupBox adds both.
    static const TClassInfo info = TClassBuilder<TCustomGroupBox, TCustomControl>("TCustomGroupBox");
    return info;
}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 105); }

TRect TCustomGroupBox::GetAlignRect() const
{
    // The frame is a 2-pixel sunken line; the caption sits on its top edge.
    constexpr int kFrame = 2;
    // Measured from a fixed character, so the area depends on the font and not on the caption,
    // even an empty one.
    const int captionHeight = TextExtent(*GetFont(), "0").cy;
    TRect rect = GetClientRect();
    // For a client rectangle of 0, 0, 185, 105 and a text height of 13, the result is 2, 15, 183,
    // 103.
    return {rect.Left + kFrame, rect.Top + captionHeight + kFrame, rect.Right - kFrame, rect.Bottom - kFrame};
}

const TClassInfo& TGroupBox::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TGroupBox, TCustomGroupBox> builder("TGroupBox");
        PublishWinControl(PublishControl(builder));
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TGroupBox);
