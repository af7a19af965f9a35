#pragma once
// The document types of the program for the desktop: a desktop entry
// "vantrelle.desktop" that opens package (*.fnk) and trade (*.trd) files
// with the program, and the shared-mime-info types for both extensions.
// Written per user at every start when missing or different, atomically.

#include <string>
#include <vector>

namespace fnk::app {

inline constexpr const char* kPackageMimeType = "application/x-vantrelle-package";
inline constexpr const char* kTradeMimeType = "application/x-vantrelle-trade";

/// The desktop entry text for the program at executable.
std::string DesktopEntryText(const std::string& executable);
/// The shared-mime-info package text of both types.
std::string MimeTypesText();

/// Writes <dataHome>/applications/vantrelle.desktop and
/// <dataHome>/mime/packages/vantrelle.xml when missing or different.
/// Returns the files written; failures are reported in *errors.
std::vector<std::string> RegisterDocumentTypes(const std::string& dataHome, const std::string& executable,
                                               std::vector<std::string>* errors = nullptr);

} // namespace fnk::app
