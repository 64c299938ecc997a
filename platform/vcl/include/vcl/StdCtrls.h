// Standard controls: labels, push buttons and group boxes.
#pragma once

#include <vcl/Controls.h>

// A line of text. With AutoSize (the default) Width follows the caption's text width in the
// label's font and Height the font's line height (an empty caption measures as one space);
// the measure is the widget set's when one is installed (TextExtent).
class TLabel : public TGraphicControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TLabel(TComponent* AOwner);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // With AutoSize the width and height given are replaced by the measured ones.
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void CaptionChanged() override;
    void FontChanged() override;

private:
    void AdjustBounds();
    bool FAutoSize = true;
};

// A push button (75 x 25 by default).
class TButton : public TWinControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TButton(TComponent* AOwner);

    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    // Default: Return presses it; Cancel: Escape presses it (the widget set maps the keys).
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool value);
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool value);

    // A non-zero ModalResult goes to the button's form (GetParentForm) first, then OnClick runs.
    void Click() override;
    // User input: a click; ignored when the button does not accept user input.
    void UserClick();

private:
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};

// A framed box with a caption. Its client area for alignment leaves 2 pixels at the sides and
// the bottom and the caption's text height plus 2 at the top.
class TCustomGroupBox : public TCustomControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TCustomGroupBox(TComponent* AOwner);
    TRect GetAlignRect() const override;
};

class TGroupBox : public TCustomGroupBox {
public:
    VCL_DESCRIBED_CLASS
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};
