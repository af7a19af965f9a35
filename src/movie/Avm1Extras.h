#pragma once
// Built-in classes installed beside the core ones (Avm1Builtins.cpp), each
// in a file of its own.

#include "SwfTypes.h"

#include <span>

namespace fnk::swf {

class Avm1Vm;
class Avm1Object;
struct Avm1Value;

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

} // namespace fnk::swf
