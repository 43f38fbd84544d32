// Cuts a rectangle out of an X window dump (the screen file that Xvfb keeps with -fbdir),
// saves it as PNG and prints how many colours it holds and a hash of its pixels, so a script
// can tell a painted window from an empty one and one moment from the next.
//   xwd_crop SCREEN_FILE X Y WIDTH HEIGHT OUT.png

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kHeaderFields = 25;  // 32-bit words, most significant byte first

uint32_t Load32Be(const uchar* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: xwd_crop SCREEN_FILE X Y WIDTH HEIGHT OUT.png\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "xwd_crop: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray dump = file.readAll();
    const auto* data = reinterpret_cast<const uchar*>(dump.constData());
    if (dump.size() < 4 * kHeaderFields) {
        std::fprintf(stderr, "xwd_crop: not a window dump\n");
        return 1;
    }
    uint32_t h[kHeaderFields];
    for (int i = 0; i < kHeaderFields; ++i)
        h[i] = Load32Be(data + 4 * i);
    const uint32_t headerSize = h[0], format = h[2], width = h[4], height = h[5], byteOrder = h[7],
                   bitsPerPixel = h[11], bytesPerLine = h[12], redMask = h[14], greenMask = h[15],
                   blueMask = h[16], colours = h[19];
    // 24-bit true colour in 32-bit pixels, as Xvfb -screen WxHx24 keeps them.
    if (h[1] != 7 || format != 2 || bitsPerPixel != 32 || redMask != 0xFF0000 ||
        greenMask != 0xFF00 || blueMask != 0xFF) {
        std::fprintf(stderr, "xwd_crop: not a 24-bit true-colour dump\n");
        return 1;
    }
    const qsizetype pixels = qsizetype{headerSize} + qsizetype{colours} * 12;
    if (dump.size() < pixels + qsizetype{bytesPerLine} * height) {
        std::fprintf(stderr, "xwd_crop: the dump is cut short\n");
        return 1;
    }
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const int w = std::atoi(argv[4]), hh = std::atoi(argv[5]);
    QImage image(w, hh, QImage::Format_RGB32);
    QSet<uint32_t> seen;
    for (int row = 0; row < hh; ++row) {
        for (int column = 0; column < w; ++column) {
            const int sx = x + column, sy = y + row;
            uint32_t value = 0;
            if (sx >= 0 && sy >= 0 && uint32_t(sx) < width && uint32_t(sy) < height) {
                const uchar* p = data + pixels + qsizetype{bytesPerLine} * sy + 4 * sx;
                value = byteOrder == 0 ? uint32_t{p[0]} | uint32_t{p[1]} << 8 |
                                             uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
                                       : Load32Be(p);
            }
            value &= 0xFFFFFF;
            image.setPixel(column, row, 0xFF000000 | value);
            seen.insert(value);
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[6]))) {
        std::fprintf(stderr, "xwd_crop: cannot write %s\n", argv[6]);
        return 1;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    std::printf("colours %lld hash %08x\n", static_cast<long long>(seen.size()),
                static_cast<unsigned>(qHash(bytes)));
    return 0;
}
