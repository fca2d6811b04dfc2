// The look of the paper: texture tiles beside the program, the tiled canvas
// that every page box takes as its background, plain paper and ink colours,
// and the cover picture on the first page. The stub reader lays one whole
// sheet under its pages instead of the tiled canvas.
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/cSharedLogging.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/AppPaths.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Surface.h"
#include "platform/SurfaceScreen.h"

namespace {

const char* kModule = "frmMain";

// The screen's size in pixels (a common desktop size without a screen).
QSize ScreenPixels()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->size();
    return QSize(1280, 1024);
}

// The tiled canvas's size: the screen's plus 20 twips each way.
QSize CanvasPixels()
{
    const double tpp = PageBox::TwipsPerPixel();
    const double r = 1.0 / tpp;
    const QSize screen = ScreenPixels();
    const double widthTwips = screen.width() * tpp + 20;
    const double heightTwips = screen.height() * tpp + 20;
    return QSize(static_cast<int>(std::nearbyint(widthTwips * r)), static_cast<int>(std::nearbyint(heightTwips * r)));
}

// What became of loading one texture picture.
enum class TextureLoad { Loaded, Missing, OutOfMemory };

// Loads the named picture of the program folder into picture. A missing file
// loads nothing; a picture too large to hold is out of memory; any other
// failure is raised.
TextureLoad LoadTexture(const std::string& name, QImage& picture)
{
    const QString path = QString::fromStdString(rt::NativePath(rt::ProgramFolder() + name));
    if (!QFile::exists(path))
        return TextureLoad::Missing;
    QImageReader reader(path);
    const QSize size = reader.size();
    QImage image = reader.read();
    if (image.isNull()) {
        const int limitMb = QImageReader::allocationLimit();
        const qint64 bytes = static_cast<qint64>(size.width()) * size.height() * 4;
        if (size.isValid() && limitMb > 0 && bytes > static_cast<qint64>(limitMb) * 1024 * 1024)
            return TextureLoad::OutOfMemory;
        rt::Raise(481, "Invalid picture");
    }
    picture = image.convertToFormat(QImage::Format_RGB32);
    return TextureLoad::Loaded;
}

} // namespace

void PageView::LoadTextures()
{
    texturesLoaded_ = true;
    if (Options().TexturesUnavailable)
        return;
    const char* proc = modSubs::ProcName("LoadTextures", "sub loadtextures");
    auto outOfMemory = [&] {
        cSharedLogging::Instance().LogEvent("Unable to load textures on this PC. Out of memory.");
        coverPic_->hide();
        Options().TexturesUnavailable = true;
    };
    if (modSubs::OlderForm()) {
        // The stub reader: one whole sheet, the one the book's paper names.
        TextureLoad result = TextureLoad::Missing;
        const int32_t sheet = book_.TextureNum();
        sheetLoaded_ = sheet;
        rt::Guard(proc, kModule, [&] { result = LoadTexture("/Paper" + std::to_string(sheet + 1) + ".jpg", picTex); });
        if (result == TextureLoad::OutOfMemory)
            outOfMemory();
        return;
    }
    for (int i = 0; i < 4; ++i) {
        TextureLoad result = TextureLoad::Missing;
        const bool tried = rt::Guard(proc, kModule, [&] {
            result = LoadTexture("/Tile" + std::to_string(i + 1) + ".jpg", picTile[static_cast<size_t>(i)]);
        });
        if (tried && result == TextureLoad::Missing)
            return; // tiles loaded before stay; later ones are not loaded
        if (result == TextureLoad::OutOfMemory) {
            outOfMemory();
            return;
        }
    }
}

void PageView::TileTexture(QImage& target) { TileTextureSized(target, CanvasPixels()); }

void PageView::TileHiddenTexture() { TileTextureSized(picHiddenTex, TextureNeeded()); }

QSize PageView::TextureNeeded()
{
    QSize needed(1, 1);
    const double tpp = PageBox::TwipsPerPixel();
    for (int f = 0; f < 2; ++f)
        needed = needed.expandedTo(QSize(static_cast<int>(std::ceil(frameWidth_[static_cast<size_t>(f)] / tpp)),
                                         static_cast<int>(std::ceil(frameHeight_[static_cast<size_t>(f)] / tpp))));
    for (int b = 0; b < 8; ++b)
        needed = needed.expandedTo(QSize(Page(b).PixelWidth(), Page(b).PixelHeight()));
    return needed.boundedTo(CanvasPixels());
}

void PageView::CoverBoxesWithTexture()
{
    if (modSubs::OlderForm() || picHiddenTex.isNull() || book_.TextureNum() < 0 || book_.TextureNum() > 3)
        return;
    const QSize needed = TextureNeeded();
    if (picHiddenTex.width() >= needed.width() && picHiddenTex.height() >= needed.height())
        return;
    // Once the view has been laid out, the paper is tiled afresh a quarter
    // larger each way than needed, within the canvas: a window dragged larger
    // tiles it a few times, not at every size it passes through. The first
    // layout tiles no more than it covers.
    const QSize tiled = laidOut_ ? QSize(needed.width() + needed.width() / 4, needed.height() + needed.height() / 4)
                                      .boundedTo(CanvasPixels())
                                : needed;
    const qint64 old = picHiddenTex.cacheKey();
    QImage wider;
    try {
        TileTextureSized(wider, tiled.expandedTo(picHiddenTex.size()));
    } catch (...) {
        return; // the tiles that made the paper made it before: nothing new fails here
    }
    picHiddenTex = wider;
    for (int b = 0; b < 8; ++b)
        if (Page(b).Picture().cacheKey() == old)
            Page(b).WidenPicture(picHiddenTex);
}

void PageView::TileTextureSized(QImage& target, QSize size)
{
    // The tiles write the pixels they cover and white fills the rest, each
    // pixel once; a tiling that fails leaves the target white.
    QImage made = SurfaceScreen::MakeUnfilledPageImage(size.width(), size.height());
    auto fail = [&](int number) {
        SurfaceScreen::FillBeyond(made, QSize(), 0xFFFFFF);
        target = made;
        rt::Raise(number);
    };
    const int32_t num = book_.TextureNum();
    if (num < 0 || num > 3)
        fail(rt::errSubscript);
    QImage tile = picTile[static_cast<size_t>(num)];
    if (tile.isNull()) {
        // A tile that was never loaded is an empty box of its design size.
        tile = QImage(64, 64, QImage::Format_RGB32);
        tile.fill(QColor(0xF0, 0xF0, 0xF0));
    }
    const int c = tile.width();
    const int d = tile.height();
    // The tiles are counted on the whole canvas, whatever part of it is made:
    // a cut shows the canvas's own pixels, its uncovered margin included.
    const QSize canvas = CanvasPixels();
    const int e = canvas.width();
    const int f = canvas.height();
    if (c < 2 || d < 2)
        fail(rt::errInvalidCall);
    const int across = std::min(static_cast<int>(std::nearbyint(static_cast<double>(e) / c)),
                                (made.width() - 1) / (c - 1));
    const int down = std::min(static_cast<int>(std::nearbyint(static_cast<double>(f) / d)),
                              (made.height() - 1) / (d - 1));
    // The tiles replace the pixels of their places whatever was there; white
    // fills only the margin they leave.
    const bool tiled = tile.devicePixelRatio() == 1;
    SurfaceScreen::FillBeyond(made, tiled ? QSize((c - 1) * (across + 1), (d - 1) * (down + 1)) : QSize(), 0xFFFFFF);
    {
        // One painter for every tile, each copied as a block transfer copies it.
        QPainter painter(&made);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = 0; i <= across; ++i)
            for (int j = 0; j <= down; ++j)
                painter.drawImage(QPoint((c - 1) * i, (d - 1) * j), tile, QRect(0, 0, c - 1, d - 1));
    }
    target = std::move(made);
}

void PageView::SetTexture(int box)
{
    rt::Guard(modSubs::ProcName("SetTexture", "sub settexture"), kModule, [&] {
        if (book_.TextureNum() == -1)
            Page(box).ClearPicture();
        else // the stub reader's sheet lies at its own size from the top left
            Page(box).SetPicture(modSubs::OlderForm() ? picTex : picHiddenTex);
    });
}

void PageView::RetextureAllPages()
{
    for (int b = 0; b < 8; ++b)
        SetTexture(b);
}

void PageView::RetextureChangedPages()
{
    const bool plain = book_.TextureNum() == -1;
    const QImage& paper = modSubs::OlderForm() ? picTex : picHiddenTex;
    for (int b = 0; b < 8; ++b) {
        const QImage& has = Page(b).Picture();
        if (plain ? !has.isNull() : has.cacheKey() != paper.cacheKey())
            SetTexture(b);
    }
}

void PageView::SetPageColours()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("SetPageColours", "sub setpagecolours"), kModule, body); };
    for (int b = 0; b < 8; ++b) {
        step([&] { Page(b).surface().SetBackColor(book_.PaperColour()); });
        step([&] { Page(b).surface().SetForeColor(book_.InkColour()); });
    }
    step([&] { RetextureAllPages(); });
}

// The paper chosen anew: every page box takes its colours and its texture
// (the tiled paper made afresh from the tile chosen, once the boxes are laid
// out). Pages already drawn are on the old paper: the cache boxes are emptied
// and the shown pages drawn again, or left to whoever holds the book busy.
void PageView::PaperChanged()
{
    const int32_t texture = book_.TextureNum();
    if (laidOut_ && !modSubs::OlderForm() && texture >= 0 && texture <= 3)
        rt::Guard(modSubs::ProcName("SetPageColours", "sub setpagecolours"), kModule, [&] { TileHiddenTexture(); });
    // The stub reader lays its pages on the sheet the paper names.
    if (texturesLoaded_ && modSubs::OlderForm() && texture != sheetLoaded_)
        LoadTextures();
    SetPageColours();
    if (!laidOut_)
        return;
    book_.ResetCache();
    if (book_.Busy())
        pageUndrawn_ = true;
    else
        DrawCurrentPage();
}

// Each page box starts in the book's paper and ink.
void PageView::TakePaperColours()
{
    for (int b = 0; b < 8; ++b) {
        Page(b).surface().SetBackColor(book_.PaperColour());
        Page(b).surface().SetForeColor(book_.InkColour());
    }
}

void PageView::SetCoverPicture(const QImage& picture) { coverPic_->SetPicture(picture); }

void PageView::FitCoverPageToMode()
{
    if (modSubs::OlderForm() || !book_.BookLoaded() || !coverPic_->Picture().isNull())
        return;
    book_.SetCoverShown(!book_.SinglePage());
}

void PageView::ShowCover()
{
    rt::Guard(modSubs::ProcName("ShowCover", "sub showcover"), kModule, [&] {
        if (!book_.CoverShown())
            return;
        const QImage& pic = coverPic_->Picture();
        // The empty cover page of a book without a cover shows nothing.
        if (pic.isNull()) {
            coverPic_->hide();
            return;
        }
        const double tpp = PageBox::TwipsPerPixel();
        const PageBox& box = Page(0);
        coverPic_->Move((box.Width() - pic.width() * tpp) / 2, (box.Height() - pic.height() * tpp) / 2);
        coverPic_->show();
        coverPic_->raise();
    });
}

void PageView::HideCover()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("HideCover", "sub hidecover"), kModule, body); };
    step([&] { coverPic_->hide(); });
    step([&] { PumpMessages(); });
}

bool PageView::CoverVisible() const { return coverPic_->isVisibleTo(coverPic_->parentWidget()); }

QPoint PageView::CoverPosition() const
{
    return QPoint(static_cast<int>(std::nearbyint(coverPic_->Left())), static_cast<int>(std::nearbyint(coverPic_->Top())));
}
