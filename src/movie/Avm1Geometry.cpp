#include "Avm1Extras.h"
#include "Avm1Vm.h"
namespace fnk::swf {
void Avm1InstallGeometry(Avm1Vm& vm, Avm1Object* geom)
{
    for (const char* name : {"Point", "Rectangle", "Matrix", "ColorTransform", "Transform"}) {
        Avm1Object* proto = vm.NewObject();
        Avm1Object* ctor = vm.NewFunction([](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; }, proto);
        proto->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
        geom->SetOwn(name, Avm1Value(ctor), kDontEnum);
    }
}
void Avm1InstallBitmapData(Avm1Vm& vm, Avm1Object* display, Avm1Object*)
{
    Avm1Object* proto = vm.NewObject();
    Avm1Object* ctor = vm.NewFunction([](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; }, proto);
    proto->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
    display->SetOwn("BitmapData", Avm1Value(ctor), kDontEnum);
}
}
