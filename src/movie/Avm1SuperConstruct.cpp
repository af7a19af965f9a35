// `super()` from a script class into a built-in one: the instance was made
// as a plain object with the subclass's prototype, and the built-in
// constructor makes it one of its kind. The built-in constructors here make
// their own objects, so a fresh instance is built with the arguments and
// what makes it native (its kind, value, elements, host state and own
// properties) is copied into the script's instance, which keeps its prototype.
#include "Avm1Extras.h"
#include "Avm1Vm.h"

#include <array>

namespace fnk::swf {

namespace {

/// Classes whose constructor answers nothing to `super()` (it still sets the instance up).
constexpr std::array<const char*, 6> kAnswerNothing = {"NetConnection", "NetStream", "XMLSocket",
                                                       "SharedObject",  "flash.net.FileReference", "MovieClip"};

Avm1Value AtPath(Avm1Vm& vm, const std::string& path)
{
    Avm1Value cur(vm.Global());
    size_t start = 0;
    while (cur.IsObject()) {
        const size_t dot = path.find('.', start);
        cur = vm.Get(cur.o, path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return cur;
        start = dot + 1;
    }
    return {};
}

bool AnswersNothing(Avm1Vm& vm, Avm1Object* ctor)
{
    for (const char* path : kAnswerNothing) {
        Avm1Value c = AtPath(vm, path);
        if (c.IsObject() && c.o == ctor)
            return true;
    }
    return false;
}

/// Copies what makes `from` a native instance into `to`.
void Adopt(Avm1Object* from, Avm1Object* to)
{
    to->kind = from->kind;
    to->primitive = from->primitive;
    if (!from->className.empty())
        to->className = from->className;
    to->elements = from->elements;
    to->elementOrder = from->elementOrder ? std::make_unique<Avm1ElementOrder>(*from->elementOrder) : nullptr;
    to->host = from->host;
    for (const std::string& name : from->OwnNames(false)) {
        if (name == "__constructor__" || name == "constructor" || name == "__proto__")
            continue;
        const Avm1Property* p = from->FindOwn(name);
        if (!p)
            continue;
        const Avm1Property copy = *p;
        Avm1Property& q = to->SetOwn(name, copy.value, copy.flags);
        q.getter = copy.getter;
        q.setter = copy.setter;
        q.minVersion = copy.minVersion;
        q.versionBits = copy.versionBits;
    }
}

} // namespace

Avm1Value Avm1SuperConstruct(Avm1Vm& vm, Avm1Object* ctor, Avm1Object* self, std::span<const Avm1Value> args)
{
    // Function answers its argument, whatever it is, and leaves the instance alone.
    Avm1Value functionCtor = vm.Get(vm.FunctionProto(), "constructor");
    if (functionCtor.IsObject() && functionCtor.o == ctor)
        return args.empty() ? Avm1Value() : args[0];
    Avm1Value fresh = vm.Construct(Avm1Value(ctor), args);
    // Only an instance made here is taken apart (Object answers an object argument itself).
    bool made = fresh.IsObject() && fresh.o != self;
    for (const Avm1Value& a : args)
        made = made && !(a.IsObject() && a.o == fresh.o);
    if (made && self->kind == Avm1Object::Kind::Plain && fresh.o->kind != Avm1Object::Kind::Clip &&
        fresh.o->kind != Avm1Object::Kind::Function)
        Adopt(fresh.o, self);
    if (AnswersNothing(vm, ctor))
        return {};
    return Avm1Value(self);
}

} // namespace fnk::swf
