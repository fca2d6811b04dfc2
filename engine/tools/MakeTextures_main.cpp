// Makes the paper textures that the programs keep beside themselves: four
// tiles (Tile1.jpg to Tile4.jpg) that the reader repeats over its pages, and
// four whole sheets (Paper1.jpg to Paper4.jpg) that the stub reader shows at
// their own size. Each is a plain paper colour with soft mottling and a few
// fibres; the tiles' mottling wraps around so that repeated tiles meet without
// a seam. The pictures come out the same on every run.
//
// Usage: MakeTextures <output folder>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// A small deterministic generator, so the pictures never change between builds.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double Unit() { return (Next() & 0xFFFFFF) / static_cast<double>(0x1000000); }

private:
    uint32_t state_;
};

// Value noise on a grid of cells that wraps at the picture's edges.
class WrappingNoise {
public:
    WrappingNoise(int cellsX, int cellsY, Random& random) : cx_(cellsX), cy_(cellsY), values_(cellsX * cellsY)
    {
        for (double& v : values_)
            v = random.Unit() * 2 - 1;
    }
    // x and y from 0 to 1 across the picture.
    double At(double x, double y) const
    {
        const double gx = x * cx_;
        const double gy = y * cy_;
        const int x0 = static_cast<int>(std::floor(gx));
        const int y0 = static_cast<int>(std::floor(gy));
        const double fx = Smooth(gx - x0);
        const double fy = Smooth(gy - y0);
        const double a = Value(x0, y0), b = Value(x0 + 1, y0);
        const double c = Value(x0, y0 + 1), d = Value(x0 + 1, y0 + 1);
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
    }

private:
    static double Smooth(double t) { return t * t * (3 - 2 * t); }
    double Value(int x, int y) const
    {
        x = ((x % cx_) + cx_) % cx_;
        y = ((y % cy_) + cy_) % cy_;
        return values_[static_cast<size_t>(y * cx_ + x)];
    }
    int cx_;
    int cy_;
    std::vector<double> values_;
};

struct PaperKind {
    QColor base;
    double mottle; // strength of the soft mottling, in colour steps
    double grain;  // strength of the fine grain
    int fibres;    // fibres per 10 000 pixels
};

const PaperKind kKinds[4] = {
    {QColor(0xF6, 0xF0, 0xE1), 7, 4, 6},  // warm cream
    {QColor(0xEE, 0xEE, 0xEA), 6, 5, 4},  // light grey
    {QColor(0xF1, 0xE4, 0xC8), 10, 5, 8}, // parchment
    {QColor(0xEC, 0xF0, 0xE4), 6, 4, 5},  // pale sage
};

QImage MakePaper(const PaperKind& kind, int width, int height, uint32_t seed)
{
    Random random(seed);
    const WrappingNoise coarse(std::max(2, width / 48), std::max(2, height / 48), random);
    const WrappingNoise fine(std::max(2, width / 8), std::max(2, height / 8), random);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const double shade = coarse.At(u, v) * kind.mottle + fine.At(u, v) * kind.grain * 0.5 +
                                 (random.Unit() - 0.5) * kind.grain;
            auto channel = [shade](int c) { return std::clamp(static_cast<int>(std::lround(c + shade)), 0, 255); };
            line[x] = qRgb(channel(kind.base.red()), channel(kind.base.green()), channel(kind.base.blue()));
        }
    }
    // Fibres: short, faint, slightly curved strokes, wrapped at the edges.
    const int fibres = std::max(1, width * height * kind.fibres / 10000);
    for (int i = 0; i < fibres; ++i) {
        double x = random.Unit() * width;
        double y = random.Unit() * height;
        double angle = random.Unit() * 6.2832;
        const int length = 4 + static_cast<int>(random.Unit() * 10);
        const int darken = 8 + static_cast<int>(random.Unit() * 10);
        for (int s = 0; s < length; ++s) {
            const int px = ((static_cast<int>(x) % width) + width) % width;
            const int py = ((static_cast<int>(y) % height) + height) % height;
            const QRgb c = image.pixel(px, py);
            image.setPixel(px, py, qRgb(std::max(0, qRed(c) - darken), std::max(0, qGreen(c) - darken),
                                        std::max(0, qBlue(c) - darken)));
            angle += (random.Unit() - 0.5) * 0.4;
            x += std::cos(angle);
            y += std::sin(angle);
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: MakeTextures <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "MakeTextures: cannot create %s\n", argv[1]);
        return 1;
    }
    for (int n = 0; n < 4; ++n) {
        const QImage tile = MakePaper(kKinds[n], 128, 128, 0x51ED + 97u * n);
        const QImage sheet = MakePaper(kKinds[n], 1000, 1400, 0xA5A5 + 131u * n);
        const QString tileName = folder.filePath(QString("Tile%1.jpg").arg(n + 1));
        const QString sheetName = folder.filePath(QString("Paper%1.jpg").arg(n + 1));
        if (!tile.save(tileName, "JPG", 92) || !sheet.save(sheetName, "JPG", 90)) {
            std::fprintf(stderr, "MakeTextures: cannot write the pictures into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
