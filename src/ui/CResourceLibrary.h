#pragma once
// The picture library: VantrelleRes.rcc, a Qt binary resource holding one
// BMP per numeric picture id at ":/bitmaps/<id>.bmp" (ids in PictureIds.h).
//
// Windows do not call this directly; they load pictures with
// CImageBitmap::LoadFromResource(id). The library file is registered on the
// first picture request and unregistered again when the event loop next
// goes idle and when the application ends, so it is mapped only while
// windows are being set up.
//
// A picture id the library does not hold, or a library that cannot be
// registered, raises ResourceError; windows catch it around their set-up
// and user actions and show message 61212.

#include <QByteArray>
#include <QString>

#include <stdexcept>

/// A picture could not be had from the picture library.
class ResourceError : public std::runtime_error {
public:
    ResourceError(int id, const std::string& what) : std::runtime_error(what), m_id(id) {}
    /// The picture id asked for (0 when the library itself failed).
    int Id() const noexcept { return m_id; }

private:
    int m_id;
};

class CResourceLibrary {
public:
    /// The library file: by default share/vantrelle/VantrelleRes.rcc beside
    /// the executable's folder (bin/../share/vantrelle), as the build tree
    /// and an installation both lay it out.
    static QString Path();
    /// Uses another library file (the program passes its data paths; tests
    /// pass a library of their own). Releases a registered library first.
    static void SetPath(const QString& path);
    /// Whether the library file exists (the installation check's first test).
    static bool Exists();

    /// The BMP bytes of a picture. Registers the library when needed.
    /// Raises ResourceError for an id the library does not hold.
    static QByteArray PictureBytes(int id);
    /// Whether the library holds the id (registers the library when needed).
    static bool Has(int id);

    /// Whether the library is registered right now.
    static bool IsRegistered();
    /// Unregisters the library now (also done when the event loop goes idle).
    static void Release();
    /// How often the library was registered since the process began.
    static int RegistrationCount();

    /// The resource path of a picture id.
    static QString PicturePath(int id);
};
