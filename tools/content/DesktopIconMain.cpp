// vantrelle-desktop-icons: draws the program's desktop icon, the head of a
// sand Fennock with a smile, into an icon theme folder at the usual sizes
// (OUTPUT/hicolor/NxN/apps/vantrelle.png). The pictures come from the same
// figure drawings as the default content, so the icon looks like the
// characters the program shows.
#include "Anatomy.h"
#include "FigurePainter.h"
#include "ItemMovie.h"
#include "MovieGuiApp.h"
#include "Palette.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include <QDir>
#include <QImage>

#include <exception>
#include <stdexcept>
#include <iostream>

namespace {

// The head with both ears, a square of the figure frame (pixels).
constexpr double kLeft = 20, kTop = 4, kSide = 146;
// Small icons are drawn larger and scaled down, so thin outlines stay soft.
constexpr int kOversample = 4;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QImage DrawHead(int side)
{
    using namespace content;
    const PartDrawing body = FigurePainter::Body(0, 1);
    Design face;
    face.kind = 0;
    face.variant = 0;
    face.accent = MonthColour(4);
    const PartDrawing smile = FigurePainter::Face(face, 1);
    std::vector<Layer> layers;
    for (const PartDrawing* p : {&body, &smile}) {
        if (!p->back.sketch.Empty())
            layers.push_back(p->back);
        layers.push_back(p->front);
    }
    const std::vector<uint8_t> movie = ItemMovie::Build(layers, kLeft, kTop, kLeft + kSide, kTop + kSide, false);
    auto library = fnk::swf::SwfCharacterLibrary::Load(movie);
    fnk::swf::SwfPlayer player(library);
    const int drawn = side < 128 ? side * kOversample : side;
    QImage img = fnk::swf::SwfRenderer::Render(player, QSize(drawn, drawn), true);
    if (img.isNull())
        throw std::runtime_error("the icon could not be drawn at " + std::to_string(side) + " pixels");
    if (drawn != side)
        img = img.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vantrelle-desktop-icons OUTPUT-FOLDER\n";
        return 2;
    }
    try {
        fnk::swf::MovieGuiApp::EnsureInstance();
        for (int side : kSizes) {
            const QString dir = QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(side);
            if (!QDir().mkpath(dir))
                throw std::runtime_error("cannot make the folder " + dir.toStdString());
            const QString file = dir + "/vantrelle.png";
            if (!DrawHead(side).save(file, "PNG"))
                throw std::runtime_error("cannot write " + file.toStdString());
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vantrelle-desktop-icons: " << e.what() << "\n";
        return 1;
    }
}
