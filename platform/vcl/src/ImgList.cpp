/*
 * Holds a row of equally sized images and tells listeners when the row changes. The class
 * descriptor gives a layout record the setters of Width, Height and Bitmap. The Bitmap value holds
 * two bitmap files back to back, images first and mask second; SetBitmapData checks both, applies
 * the mask and hands the strip to AddImages, which cuts it into FImages. Changing the size drops
 * the images, so a record has to set Width and Height before Bitmap. Changed calls OnChange first
 * and then the registered links.
 */
#include <vcl/ImgList.h>

#include <algorithm>

const TClassInfo& TImageList::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TImageList, TComponent>("TImageList")
                                       .Property("Width", &TImageList::SetWidth, CoordinateRange)
                                       .Property("Height", &TImageList::SetHeight, CoordinateRange)
                                       .Property("Bitmap", &TImageList::SetBitmapData)
                                       .Event("OnChange", &TImageList::OnChange);
    return info;
}
VCL_REGISTER_CLASS(TImageList);

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

void TImageList::SetWidth(int value) { SetSize(FWidth, value, "Width"); }
void TImageList::SetHeight(int value) { SetSize(FHeight, value, "Height"); }

// Shared by both size setters; field is FWidth or FHeight. Existing images have the old size, so a
// real change empties the list, while setting the same value again keeps them.
void TImageList::SetSize(int& field, int value, const char* what)
{
    if (value < 1 || value > 1024)
        throw EInvalidOperation("An image list's " + AnsiString(what) + " must lie between 1 and 1024, not " +
                                std::to_string(value));
    if (value == field)
        return;
    field = value;
    FImages.clear();
    Changed();
}

int TImageList::GetCount() const { return static_cast<int>(FImages.size()); }

TPixels TImageList::GetImage(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EInvalidOperation("The image list " + GetName() + " has no image " + std::to_string(index) + " (" +
                                std::to_string(GetCount()) + " images)");
    return FImages[static_cast<std::size_t>(index)];
}

namespace {
[[noreturn]] void ImagesFault(const AnsiString& reason) { throw EReadError("bad image list bitmap: " + reason); }

TBitmapFile ReadPart(std::span<const Byte> data, const char* part)
{
    // Adds the part's name to a reading fault, so that the message tells a broken mask from broken
    // images.
    try {
        return ReadBitmapFile(data);
    } catch (const EReadError& e) {
        ImagesFault(AnsiString("the ") + part + ": " + e.Message());
    }
}
} // namespace

void TImageList::SetBitmapData(const std::vector<Byte>& data)
{
    const std::span<const Byte> bytes(data);
    const TBitmapFile color = ReadPart(bytes, "images");
    // subspan needs an offset within the data, so this check must come before the mask is read.
    if (color.FileSize >= bytes.size())
        ImagesFault("no mask follows the images");
    const TBitmapFile mask = ReadPart(bytes.subspan(color.FileSize), "mask");
    if (color.FileSize + mask.FileSize != bytes.size())
        ImagesFault(std::to_string(bytes.size() - color.FileSize - mask.FileSize) + " bytes follow the mask");
    if (mask.BitCount != 1)
        ImagesFault("the mask has " + std::to_string(mask.BitCount) + " bits per pixel, not 1");
    const TPixels& pixels = color.Pixels;
    if (mask.Pixels.Width != pixels.Width || mask.Pixels.Height != pixels.Height)
        ImagesFault("the mask is " + std::to_string(mask.Pixels.Width) + "x" + std::to_string(mask.Pixels.Height) +
                    " pixels, the images " + std::to_string(pixels.Width) + "x" + std::to_string(pixels.Height));
    // AddImages makes the same test, but on this path only after FImages has been emptied; failing
    // here keeps the old images.
    if (pixels.Height != FHeight || pixels.Width % FWidth != 0)
        ImagesFault("images of " + std::to_string(pixels.Width) + "x" + std::to_string(pixels.Height) +
                    " pixels are no row of " + std::to_string(FWidth) + "x" + std::to_string(FHeight) + " images");
    TPixels strip = pixels;
    // The equal dimensions checked above let one index serve both arrays; a mask index of 1 turns
    // the pixel into 0.
    for (std::size_t i = 0; i < strip.Data.size(); ++i)
        if (mask.Indices[i] == 1)
            strip.Data[i] = 0;
    FImages.clear();
    AddImages(strip);
}

void TImageList::AddImages(const TPixels& strip)
{
    if (strip.Height != FHeight || strip.Width % FWidth != 0)
        throw EInvalidOperation("Images of " + std::to_string(strip.Width) + "x" + std::to_string(strip.Height) +
                                " pixels are no row of " + std::to_string(FWidth) + "x" + std::to_string(FHeight) +
                                " images");
    // With FWidth 16, a strip 48 pixels wide yields images at x = 0, 16 and 32, added after those
    // already held.
    for (int x = 0; x < strip.Width; x += FWidth)
        FImages.push_back(strip.Section(x, 0, FWidth, FHeight));
    Changed();
}

void TImageList::Clear()
{
    if (FImages.empty())
        return;
    FImages.clear();
    Changed();
}

void TImageList::RegisterChanges(const TNotifyEvent& link) { FChangeLinks.push_back(link); }

// Removes every entry equal to link, so one call undoes repeated registrations.
void TImageList::UnRegisterChanges(const TNotifyEvent& link)
{
    FChangeLinks.erase(std::remove(FChangeLinks.begin(), FChangeLinks.end(), link), FChangeLinks.end());
}

void TImageList::Changed()
{
    OnChange(this);
    const std::vector<TNotifyEvent> links = FChangeLinks;  // a link may unregister itself
    for (const TNotifyEvent& link : links)
        link(this);
}
