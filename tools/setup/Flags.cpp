/*
 * Computes two small flags pixel by pixel and returns each as PNG bytes; the public functions only
 * supply a colour rule, which one shared helper applies to every pixel and then encodes in memory.
 */
#include "Flags.h"

#include <QBuffer>
#include <QImage>

#include <functional>

namespace cofferly::setup {

namespace {

// Pixels are set directly: no painter, so no display or font is needed.
std::string png(const std::function<QRgb(int x, int y)>& colourAt) {
    QImage image(kFlagWidth, kFlagHeight, QImage::Format_RGB32);
    for (int y = 0; y < kFlagHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kFlagWidth; ++x)
            line[x] = colourAt(x, y);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // PNG data contains zero bytes, so the length has to be passed too.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

std::string germanFlagPng() {
    return png([](int, int y) {
        // Integer division gives rows 0-11 band 0, 12-23 band 1 and 24-35 band 2.
        const int band = y * 3 / kFlagHeight;
        if (band == 0)
            return qRgb(0, 0, 0);
        if (band == 1)
            return qRgb(221, 0, 0);
        return qRgb(255, 206, 0);
    });
}

std::string englishFlagPng() {
    // 36 / 5 gives 7, so the bars cover rows 14-20 and columns 26-32.
    constexpr int bar = kFlagHeight / 5;
    constexpr int top = (kFlagHeight - bar) / 2;
    constexpr int left = (kFlagWidth - bar) / 2;
    return png([](int x, int y) {
        const bool onCross = (y >= top && y < top + bar) || (x >= left && x < left + bar);
        return onCross ? qRgb(206, 17, 36) : qRgb(255, 255, 255);
    });
}

} // namespace cofferly::setup
