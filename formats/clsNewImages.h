#pragma once
// The picture list of the open book. Loading a book finds its picture tags,
// looks for their files, rewrites each tag whose file exists into "[IMG=n]"
// (n from 0, in text order), deletes the others, and loads the pictures.
// The pagination reads their heights, the page painters draw them.
// A file is decoded once however many tags show it, and the pictures of one
// book hold at most kMaxTotalPixels pixels together: a picture beyond that is
// refused (logged; its number stays, with a null picture) and the book loads.
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// One picture of the list. Sizes and places are in twips; a file that could
// not be decoded leaves a null picture of size 0 that keeps its number.
struct ImageBox {
    QImage Picture;
    std::string Path;
    double Width = 0;
    double Height = 0;
    double Left = 0;
    double Top = 0;
};

class clsNewImages {
public:
    clsNewImages() = default;
    static constexpr long long kMaxTotalPixels = 64LL * 1024 * 1024;
    // Test seam: another total; 0 or less puts kMaxTotalPixels back.
    static void SetPixelLimitForTests(long long pixels);
    // The program's one picture list.
    static clsNewImages& Instance();

    // Picture Index (from 0), or nullptr when there is none of that number.
    const ImageBox* Image(int16_t Index);
    int16_t ImageCount() const { return imageCount_; }
    double ImageTop(int16_t Index);
    void ImageTop(int16_t Index, double vTop);
    double ImageLeft(int16_t Index);
    void ImageLeft(int16_t Index, double vLeft);

    // SourcePath: the folder pictures are looked for in, ending in its separator.
    // Preconverted: the text's tags are "[IMG ...]" (compiled books), else "<IMG ...>".
    void LoadAllImages(const std::string& SourcePath, std::string& LoadedString, bool Preconverted);
    void ClearAll();

    // True after a load (the list then holds its pictures, maybe none).
    bool Loaded() const { return loaded_; }

    // The file name a picture tag names: the quoted value after "SRC" (or the
    // first quoted value), upper-cased, "\" as "/", %C..%20 decoded.
    static std::string ExtractFilename(const std::string& tag);

private:
    void LoadImagesFromList(const std::vector<std::string>& paths);
    ImageBox* Box(int16_t Index);

    std::vector<ImageBox> boxes_;
    int16_t imageCount_ = 0;
    bool loaded_ = false;
};
