// vantrelle-pictures: draws every picture of the picture library as a BMP
// into a staging folder and writes the resource list that rcc turns into
// VantrelleRes.rcc. The output depends on nothing but the program's code
// and fonts, so every build makes the same library byte for byte.
#include "BmpWriter.h"
#include "PictureBook.h"
#include "PictureIds.h"

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vantrelle-pictures STAGING-FOLDER\n";
        return 2;
    }
    // The same platform everywhere, so text renders alike on every machine.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);

    namespace fs = std::filesystem;
    const fs::path stage = argv[1];
    std::error_code ec;
    fs::remove_all(stage / "bitmaps", ec);
    fs::create_directories(stage / "bitmaps", ec);
    if (ec) {
        std::cerr << "vantrelle-pictures: cannot make " << (stage / "bitmaps") << ": " << ec.message() << "\n";
        return 1;
    }
    std::ofstream qrc(stage / "VantrelleRes.qrc", std::ios::binary | std::ios::trunc);
    qrc << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/bitmaps\">\n";
    int count = 0;
    for (int id : fnk::pictures::AllPictureIds()) {
        const QImage image = pictures::PictureBook::Draw(id);
        if (image.isNull()) {
            std::cerr << "vantrelle-pictures: picture " << id << " was not drawn at its layout size\n";
            return 1;
        }
        const auto bytes = fnk::swf::BmpWriter::Write32(image);
        const std::string name = std::to_string(id) + ".bmp";
        std::ofstream out(stage / "bitmaps" / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "vantrelle-pictures: cannot write " << name << "\n";
            return 1;
        }
        qrc << "  <file alias=\"" << name << "\">bitmaps/" << name << "</file>\n";
        ++count;
    }
    qrc << "</qresource>\n</RCC>\n";
    if (!qrc) {
        std::cerr << "vantrelle-pictures: cannot write the resource list\n";
        return 1;
    }
    std::cout << "vantrelle-pictures: " << count << " pictures in " << stage.string() << "\n";
    return 0;
}
