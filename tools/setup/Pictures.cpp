/*
 * Computes a few landscapes from a table of colours and sun positions and writes them as JPEG
 * files. Each table row is drawn by the same routine, which finds every pixel's colour by
 * arithmetic alone. The file list and the writer both walk the table from the top, so names and
 * files stay in step.
 */
#include "Pictures.h"

#include <QImage>
#include <QImageWriter>

#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace cofferly::setup {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 500;

// `sunX` and `sunY` are fractions of the picture's width and height, measured from the top left
// corner.
struct Scene {
    const char* file;
    QRgb skyTop, skyBottom, sun, hillNear, hillFar;
    double sunX, sunY;
};

// The order matters: the installer stores the path of the first entry as the demo profile's
// start-up picture.
constexpr Scene kScenes[] = {
    {"dawn.jpg", qRgb(34, 58, 99), qRgb(236, 160, 96), qRgb(250, 214, 122), qRgb(38, 70, 48),
     qRgb(70, 96, 74), 0.70, 0.55},
    {"noon.jpg", qRgb(60, 130, 210), qRgb(180, 220, 245), qRgb(255, 250, 220), qRgb(70, 130, 60),
     qRgb(110, 160, 90), 0.25, 0.20},
    {"dusk.jpg", qRgb(40, 20, 70), qRgb(200, 90, 110), qRgb(255, 170, 90), qRgb(30, 30, 50),
     qRgb(60, 50, 80), 0.50, 0.62},
};

// Linear step from a (t = 0) to b (t = 1), rounded: mix(34, 236, 0.5) is 135.
int mix(int a, int b, double t) {
    return static_cast<int>(std::lround(a + (b - a) * t));
}

QRgb blend(QRgb a, QRgb b, double t) {
    return qRgb(mix(qRed(a), qRed(b), t), mix(qGreen(a), qGreen(b), t), mix(qBlue(a), qBlue(b), t));
}

// Pixels are set directly: no painter, so no display or font is needed.
QImage draw(const Scene& s) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const double sunR = kHeight * 0.09;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const double fx = static_cast<double>(x) / kWidth;
            QRgb c = blend(s.skyTop, s.skyBottom, static_cast<double>(y) / kHeight);
            const double dx = x - s.sunX * kWidth;
            const double dy = y - s.sunY * kHeight;
            // Sky, sun, far hills and near hills are decided in this order, each overriding the
            // one before, so the sun sets behind the hills. At dusk its disc spans rows 265 to
            // 355, but the far ridge at its centre column lies near row 281, so only the top
            // shows.
            if (dx * dx + dy * dy < sunR * sunR)
                c = s.sun;
            const double far = kHeight * (0.62 + 0.06 * std::sin(fx * 7.0 + 1.0));
            const double near = kHeight * (0.74 + 0.08 * std::sin(fx * 4.0 + 2.5));
            if (y > far)
                c = s.hillFar;
            if (y > near)
                c = s.hillNear;
            line[x] = c;
        }
    }
    return image;
}

} // namespace

std::vector<std::string> demoPictureFiles() {
    std::vector<std::string> files;
    for (const Scene& s : kScenes)
        files.emplace_back(s.file);
    return files;
}

std::string writeDemoPictures(const std::string& startupFolder) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(startupFolder) / kPicturesSubfolder;
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(folder, ec);
    if (ec)
        throw std::runtime_error("cannot create " + folder.string() + ": " + ec.message());
    std::string first;
    for (const Scene& s : kScenes) {
        const std::string path = (folder / s.file).string();
        QImageWriter writer(QString::fromStdString(path), "jpeg");
        writer.setQuality(85);
        if (!writer.write(draw(s)))
            throw std::runtime_error("cannot write " + path + ": " +
                                     writer.errorString().toStdString());
        if (first.empty())
            first = path;
    }
    return first;
}

} // namespace cofferly::setup
