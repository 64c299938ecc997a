// Image lists: a row of equally sized images with transparency.
#pragma once

#include <vcl/Graphics.h>

// Width x Height images (16 x 16 by default). In a layout record the images come in the binary
// "Bitmap" property: a BMP file holding the images side by side (Width pixels each), immediately
// followed by a 1-bit BMP file of the same size, the mask (index 1 = transparent). Changing Width
// or Height empties the list. OnChange runs after every change.
class TImageList : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TImageList(TComponent* AOwner);

    int GetWidth() const { return FWidth; }
    void SetWidth(int value);   // 1 to 1024
    int GetHeight() const { return FHeight; }
    void SetHeight(int value);  // 1 to 1024
    int GetCount() const;

    // Image index with the mask applied (transparent pixels 0x00000000); EInvalidOperation when
    // there is no such image.
    TPixels GetImage(int index) const;

    // Takes the stored form; EReadError with the reason when it is malformed or does not fit
    // Width and Height (the list is unchanged then).
    void SetBitmapData(const std::vector<Byte>& data);
    // Appends images: the strip is Width x Height per image, its width a multiple of Width.
    void AddImages(const TPixels& strip);
    void Clear();

    // Controls that show the images register to hear of every change (after OnChange).
    void RegisterChanges(const TNotifyEvent& link);
    void UnRegisterChanges(const TNotifyEvent& link);

    TNotifyEvent OnChange;

private:
    void SetSize(int& field, int value, const char* what);
    void Changed();
    int FWidth = 16;
    int FHeight = 16;
    std::vector<TPixels> FImages;
    std::vector<TNotifyEvent> FChangeLinks;
};
