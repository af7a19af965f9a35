// vantrelle-tool image-match: how far a rectangle of a screen shot is from
// a picture stretched over it the way the windows stretch pictures (scaled
// to the rectangle's size, by nearest pixel as the diary does or smoothly
// as the closet does), as the mean difference of the
// colour channels (0 = identical, 255 = opposite). Scripts use it to see
// that a window really shows a given picture at a given place.
#include "ToolCommand.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

// Printed by Usage on any bad argument and handed to the registration, so the help text and the
// error text always match.
constexpr const char* kUsage =
    "SHOT.png --rect X,Y,W,H --picture FILE [--smooth] [--ignore X,Y,W,H] [--inset N] [--max D]: the mean channel "
    "difference between that rectangle of the shot and the picture stretched over it (nearest pixel, or smoothly "
    "with --smooth), leaving out the ignored rectangle (relative to the first one) and N pixels along its edges "
    "(where grid lines and frames are drawn); with --max the command fails when the difference exceeds D";

std::optional<QRect> ParseRect(const std::string& text)
{
    // The rectangle's position may be negative here; whether it fits in the shot is checked only
    // once the shot is loaded.
    int x = 0, y = 0, w = 0, h = 0;
    // Receives any character after the fourth number, so that trailing text can be detected.
    char tail = 0;
    // sscanf returns 4 only when nothing follows the fourth number: "10,20,30,40" gives 4, while
    // "10,20,30,40px" fills tail and gives 5 and is refused. Width and height must lie in
    // 1..10000.
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &x, &y, &w, &h, &tail) != 4 || w <= 0 || h <= 0 || w > 10000 ||
        h > 10000)
        return std::nullopt;
    return QRect(x, y, w, h);
}

int Usage()
{
    std::cerr << "usage: vantrelle-tool image-match " << kUsage << "\n";
    return 2;
}

int Run(const tool::Args& args)
{
    // Strips the listed options and their values; exactly one word must remain, the path of the
    // shot.
    const tool::Args rest = tool::Positionals(args, {"rect", "picture", "ignore", "inset", "max"});
    if (rest.size() != 1 || !tool::HasFlag(args, "rect") || !tool::HasFlag(args, "picture"))
        return Usage();
    const auto rect = ParseRect(tool::OptionValue(args, "rect"));
    if (!rect)
        return Usage();
    std::optional<QRect> ignore;
    // The assignment inside the condition stores the parsed rectangle, so a malformed --ignore is
    // refused while an absent one leaves ignore empty.
    if (tool::HasFlag(args, "ignore") && !(ignore = ParseRect(tool::OptionValue(args, "ignore"))))
        return Usage();
    int inset = 0;
    if (tool::HasFlag(args, "inset")) {
        const std::string text = tool::OptionValue(args, "inset");
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // end must reach the terminating NUL, so "3px" and "" are refused; the inset is kept in
        // 0..1000.
        if (text.empty() || *end != '\0' || n < 0 || n > 1000)
            return Usage();
        inset = static_cast<int>(n);
    }
    // A negative limit means that no --max was given; the last check tests max >= 0 before
    // comparing.
    double max = -1;
    if (tool::HasFlag(args, "max")) {
        const std::string text = tool::OptionValue(args, "max");
        char* end = nullptr;
        max = std::strtod(text.c_str(), &end);
        // Written as !(max >= 0) so that a NaN, which fails every comparison, is refused along
        // with negative numbers.
        if (text.empty() || *end != '\0' || !(max >= 0))
            return Usage();
    }
    // The offscreen platform lets the command run without a display; setenv's last argument 0
    // leaves an existing value untouched.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they are
    // static rather than locals that could end before it does.
    static int argc = 1;
    static char name[] = "vantrelle-tool";
    static char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

    const QImage shot(QString::fromStdString(rest[0]));
    if (shot.isNull())
        return (std::cerr << "image-match: cannot read " << rest[0] << "\n", 1);
    // The whole rectangle must lie inside the shot; one that runs over the edge by a single pixel
    // is refused with exit 1.
    if (!shot.rect().contains(*rect))
        return (std::cerr << "image-match: the rectangle lies outside the " << shot.width() << "x" << shot.height()
                          << " shot\n",
                1);
    const QImage picture(QString::fromStdString(tool::OptionValue(args, "picture")));
    if (picture.isNull())
        return (std::cerr << "image-match: cannot read " << tool::OptionValue(args, "picture") << "\n", 1);

    // Filled with white first, so any transparent parts of the picture are compared as if drawn
    // over white.
    QImage expected(rect->size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        // FastTransformation is the nearest-pixel scaling and SmoothTransformation the filtered
        // one, matching the two ways the windows stretch pictures.
        const auto mode = tool::HasFlag(args, "smooth") ? Qt::SmoothTransformation : Qt::FastTransformation;
        // IgnoreAspectRatio makes the picture exactly the rectangle's size, so expected and seen
        // have the same pixel grid.
        p.drawImage(QPoint(0, 0), picture.scaled(rect->size(), Qt::IgnoreAspectRatio, mode));
    }
    // Both images are in RGB32 and share coordinates relative to the rectangle, which is the same
    // frame that --ignore uses.
    const QImage seen = shot.copy(*rect).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    long count = 0;
    // The inset trims every edge: a 100x50 rectangle with --inset 2 compares x 2..97 and y 2..47,
    // which is 96*46 pixels.
    for (int y = inset; y < rect->height() - inset; ++y)
        for (int x = inset; x < rect->width() - inset; ++x) {
            if (ignore && ignore->contains(x, y))
                continue;
            const QRgb a = seen.pixel(x, y), b = expected.pixel(x, y);
            // Each compared pixel adds three channel differences and count grows by 3, so the mean
            // lies between 0 and 255 per channel.
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            count += 3;
        }
    // count stays 0 when the inset is at least half the width or height, or when the ignored
    // rectangle covers every remaining pixel; this is reported as a usage-style exit 2.
    if (count == 0)
        return (std::cerr << "image-match: the ignored rectangle covers everything\n", 2);
    const double difference = sum / static_cast<double>(count);
    // The difference is always printed on stdout, even when the --max check then fails.
    std::printf("difference=%.2f\n", difference);
    if (max >= 0 && difference > max) {
        std::cerr << "image-match: the rectangle differs from the picture by " << difference << " (at most " << max
                  << " allowed)\n";
        return 1;
    }
    return 0;
}

const tool::ToolCommandRegistration kRegistration("image-match", kUsage, Run);

} // namespace
