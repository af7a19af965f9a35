#pragma once
// Built-in classes installed beside the core ones (Avm1Builtins.cpp), each
// in a file of its own.

namespace fnk::swf {

class Avm1Vm;
class Avm1Object;

/// XMLNode and XML (Avm1Xml.cpp).
void Avm1InstallXml(Avm1Vm& vm, Avm1Object* global);
/// Sound, PrintJob, MovieClipLoader, ExternalInterface, the device and
/// connection classes and the SWF 8 packages (Avm1HostClasses.cpp).
void Avm1InstallHostClasses(Avm1Vm& vm, Avm1Object* global);
/// flash.geom: Point, Rectangle, Matrix, ColorTransform, Transform (Avm1Geometry.cpp).
void Avm1InstallGeometry(Avm1Vm& vm, Avm1Object* geomPackage);
/// flash.display.BitmapData (Avm1BitmapData.cpp).
void Avm1InstallBitmapData(Avm1Vm& vm, Avm1Object* displayPackage, Avm1Object* geomPackage);

} // namespace fnk::swf
