#pragma once
// Built-in classes installed beside the core ones (Avm1Builtins.cpp), each
// in a file of its own.

namespace fnk::swf {

class Avm1Vm;
class Avm1Object;

/// XMLNode and XML (Avm1Xml.cpp).
void Avm1InstallXml(Avm1Vm& vm, Avm1Object* global);

} // namespace fnk::swf
