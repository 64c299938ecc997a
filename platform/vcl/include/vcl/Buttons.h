// Speed buttons: flat picture buttons that may latch in groups.
#pragma once

#include <vcl/Controls.h>

// A picture button (23 x 22 by default). Glyph holds NumGlyphs pictures side by side: up,
// disabled, clicked, down.
//
// The user's click (UserClick; ignored when the button does not accept user input): with
// GroupIndex 0 a plain push button, it runs Click(). With GroupIndex > 0 it latches: a button
// that is up goes down (releasing every button of the same GroupIndex on the same parent), a
// button that is down goes up only with AllowAllUp; then Click() runs. Click() runs OnClick
// only. Down set in code follows the same rules: with GroupIndex 0 it stays false, a down button
// of a group without AllowAllUp stays down, and going down releases the others of the group.
class TSpeedButton : public TGraphicControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    int GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);  // at least 0; 0 releases the button
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }
    bool GetDown() const { return FDown; }
    void SetDown(bool value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value);

    TBitmap* GetGlyph() const { return FGlyph.get(); }
    int GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);  // 1 to 4
    // Picture index (0 up, 1 disabled, 2 clicked, 3 down) cut out of the glyph, its transparent
    // colour (the glyph's bottom-left pixel) made transparent; empty when the glyph is empty or
    // holds fewer pictures.
    TPixels GetGlyphPicture(int index) const;

    void UserClick();

private:
    void GlyphChanged(TObject* sender);
    void ReleaseOthersOfGroup();
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FFlat = false;
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
};
