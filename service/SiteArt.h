#pragma once
// The pictures the home and help pages show: the calendar sheet with a
// day's Fennock and a month page of the diary, drawn the way the program's
// windows lay them out, and the site's icon.

#include <QImage>

#include <utility>
#include <vector>

namespace service {

class SiteArt {
public:
    /// The calendar window at twice its size, showing figure (a composed
    /// Fennock) on the date yyyymmdd.
    static QImage Calendar(const QImage& figure, int date);
    /// A diary month page at twice its size: yyyymm and the kept days
    /// (day of the month, composed Fennock).
    static QImage Diary(int yyyymm, const std::vector<std::pair<int, QImage>>& kept);
    /// The site icon, size x size.
    static QImage Icon(int size);
    /// An ICO file holding one PNG.
    static std::string IcoFromPng(const std::string& png, int size);
};

} // namespace service
