#pragma once
// Built-in classes installed beside the core ones (Avm1Builtins.cpp), each
// in a file of its own.

#include "SwfTypes.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace fnk::swf {

class Avm1Vm;
class Avm1Object;
struct Avm1Value;
class SwfTimelineInstance;
struct SwfTextFormatPatch;
using SwfHtmlStyle = std::function<std::optional<SwfTextFormatPatch>(const std::string& selector)>;
struct SwfDisplayObject;

/// XMLNode and XML (Avm1Xml.cpp).
void Avm1InstallXml(Avm1Vm& vm, Avm1Object* global);
/// Sound, PrintJob, MovieClipLoader, ExternalInterface, the device and
/// connection classes and the SWF 8 packages (Avm1HostClasses.cpp).
void Avm1InstallHostClasses(Avm1Vm& vm, Avm1Object* global);
/// flash.geom: Point, Rectangle, Matrix, ColorTransform, Transform (Avm1Geometry.cpp).
void Avm1InstallGeometry(Avm1Vm& vm, Avm1Object* geomPackage);
/// A new flash.geom.Rectangle, or null when the class is gone.
Avm1Object* Avm1NewRectangle(Avm1Vm& vm, double x, double y, double w, double h);
/// The numbers of a flash.geom.Matrix (identity when not an object; non-finite
/// parts 0, and `allFinite`, when given, tells whether there were any).
Matrix Avm1MatrixOf(Avm1Vm& vm, const Avm1Value& v, bool* allFinite = nullptr);
/// The numbers of a flash.geom.ColorTransform (identity when not an object).
ColorTransform Avm1ColorTransformOf(Avm1Vm& vm, const Avm1Value& v);
/// flash.display.BitmapData (Avm1BitmapData.cpp).
void Avm1InstallBitmapData(Avm1Vm& vm, Avm1Object* displayPackage, Avm1Object* geomPackage);
/// MovieClip's attachBitmap and beginBitmapFill (Avm1BitmapData.cpp).
void Avm1InstallBitmapClipMethods(Avm1Vm& vm, Avm1Object* clipProto);
/// ASnative, ASSetNative and ASSetNativeAccessor: the natives by number (Avm1Natives.cpp).
void Avm1InstallNatives(Avm1Vm& vm, Avm1Object* global);
/// `super()` into a built-in class: makes `self` an instance of the class's
/// kind (a boxed value, an array, a date, a host object) with the arguments,
/// and answers what the class's constructor answers (Avm1Natives.cpp).
Avm1Value Avm1SuperConstruct(Avm1Vm& vm, Avm1Object* ctor, Avm1Object* self, std::span<const Avm1Value> args);
/// flash.filters and the filters and blendMode of clips (Avm1Filters.cpp).
void Avm1InstallFilters(Avm1Vm& vm, Avm1Object* filtersPackage);
/// MovieClip's filters and blendMode properties, seen from SWF 8 on (Avm1Filters.cpp).
void Avm1InstallClipFilterProperties(Avm1Vm& vm, Avm1Object* clipProto);
/// A clip's (or field's) filters as new filter objects in a new array.
Avm1Value Avm1ClipFilters(Avm1Vm& vm, SwfTimelineInstance& clip);
/// Sets a clip's (or field's) filters from copies of the filter objects of
/// an array; anything else clears them.
void Avm1SetClipFilters(Avm1Vm& vm, SwfTimelineInstance& clip, const Avm1Value& v);
/// The script name of a blend mode number ("normal" for 0 and unknown ones).
std::string Avm1BlendModeName(uint8_t mode);
/// Sets a blend mode from a name or a number; other values change nothing.
void Avm1SetBlendMode(Avm1Vm& vm, SwfDisplayObject& d, const Avm1Value& v);

/// TextField.StyleSheet, a property of the TextField constructor (Avm1StyleSheet.cpp).
void Avm1InstallStyleSheet(Avm1Vm& vm, Avm1Object* textFieldCtor);
/// A text field's styleSheet: the object it was given, or undefined.
Avm1Value Avm1FieldStyleSheet(Avm1Vm& vm, SwfTimelineInstance& field);
/// Gives a field a sheet (an object) or takes it away (anything else).
void Avm1SetFieldStyleSheet(Avm1Vm& vm, SwfTimelineInstance& field, const Avm1Value& v);
/// The style of a field's sheet for reading HTML; false when it has none.
bool Avm1FieldHtmlStyle(Avm1Vm& vm, SwfTimelineInstance& field, SwfHtmlStyle& out);
/// A new TextFormat object holding `p` (Avm1TextField.cpp).
Avm1Object* Avm1NewTextFormat(Avm1Vm& vm, const SwfTextFormatPatch& p);

} // namespace fnk::swf
