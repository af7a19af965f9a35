// Global classes that reach devices, the network or the browser, as a
// headless player without any of them answers: the classes exist with their
// prototypes and methods, and every request fails at once (no camera, no
// microphone, no printer, no connection, nothing loads). Sound plays
// silently but keeps its volume, pan and transform. ExternalInterface is not
// available; its value encoders are built since scripts call them directly.
#include "Avm1Extras.h"
#include "Avm1Vm.h"
#include "Avm1XmlParser.h"
#include "SwfPlayer.h"

#include <cmath>

namespace fnk::swf {

namespace {

// A missing argument reads as a default-constructed value.
Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

// Shared natives used by many methods below: Fails answers false, Nothing answers an empty value
// and NullAnswer answers null.
Avm1Value Fails(Avm1Vm&, Avm1Object*, Avm1Args) { return Avm1Value(false); }
Avm1Value Nothing(Avm1Vm&, Avm1Object*, Avm1Args) { return {}; }
Avm1Value NullAnswer(Avm1Vm&, Avm1Object*, Avm1Args) { return Avm1Value::Null(); }

/// A class whose constructor does nothing beyond making the object.
Avm1Object* InertClass(Avm1Vm& vm, Avm1Object* owner, const char* name, Avm1Object* protoParent = nullptr)
{
    // The optional protoParent becomes the prototype's parent. The constructor runs Nothing, so a
    // new instance carries only what it inherits.
    Avm1Object* proto = vm.NewObject(protoParent);
    Avm1Object* ctor = vm.NewFunction(Nothing, proto);
    proto->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
    owner->SetOwn(name, Avm1Value(ctor), kDontEnum);
    return ctor;
}

// Reads the constructor's prototype and uses its object pointer directly.
Avm1Object* Proto(Avm1Vm& vm, Avm1Object* ctor) { return vm.Get(ctor, "prototype").o; }

// ---------------------------------------------------------------- Sound

/// What a silent sound keeps: the settings scripts read back.
class SoundState : public Avm1Host {
public:
    // These defaults are what scripts read back before any setter runs: volume 100, pan 0, ll and
    // rr 100, lr and rl 0.
    double volume = 100;
    double pan = 0;
    double ll = 100, lr = 0, rr = 100, rl = 0;
    // The state holds no script objects, so ForEachObject has nothing to report.
    void ForEachObject(const std::function<void(Avm1Object*)>&) override {}
};

// Gives null for objects without a SoundState host, so the methods below return an empty value
// when called on other objects.
SoundState* SoundOf(Avm1Object* o) { return o ? dynamic_cast<SoundState*>(o->host.get()) : nullptr; }

void InstallSound(Avm1Vm& vm, Avm1Object* g)
{
    Avm1Object* proto = vm.NewObject();
    Avm1Object* ctor = vm.NewFunction(
        [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
            // Each constructed Sound gets its own SoundState.
            if (self)
                self->host = std::make_shared<SoundState>();
            return {};
        },
        proto);
    proto->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
    g->SetOwn("Sound", Avm1Value(ctor), kDontEnum);

    vm.Method(proto, "getVolume", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        SoundState* s = SoundOf(self);
        return s ? Avm1Value(s->volume) : Avm1Value();
    });
    vm.Method(proto, "setVolume", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (SoundState* s = SoundOf(self); s && !args.empty()) {
            const double v = vm.ToNumber(args[0]);
            // The volume is truncated but not clamped: 55.9 stores 55 and 250 stores 250. A
            // non-finite value stores 0.
            s->volume = std::isfinite(v) ? std::trunc(v) : 0;
        }
        return {};
    });
    vm.Method(proto, "getPan", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        SoundState* s = SoundOf(self);
        return s ? Avm1Value(s->pan) : Avm1Value();
    });
    vm.Method(proto, "setPan", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (SoundState* s = SoundOf(self); s && !args.empty()) {
            const double v = vm.ToNumber(args[0]);
            // The pan is truncated, then clamped to the range -100 to 100. For example,
            // setPan(150.7) stores 100.
            s->pan = std::isfinite(v) ? std::clamp(std::trunc(v), -100.0, 100.0) : 0;
        }
        return {};
    });
    vm.Method(proto, "getTransform", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        SoundState* s = SoundOf(self);
        if (!s)
            return {};
        // Returns a fresh object on each call, so editing it does not change the sound until it is
        // passed to setTransform.
        Avm1Object* t = vm.NewObject();
        vm.Set(t, "ll", Avm1Value(s->ll));
        vm.Set(t, "lr", Avm1Value(s->lr));
        vm.Set(t, "rr", Avm1Value(s->rr));
        vm.Set(t, "rl", Avm1Value(s->rl));
        return Avm1Value(t);
    });
    vm.Method(proto, "setTransform", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        SoundState* s = SoundOf(self);
        if (!s || !Arg(args, 0).IsObject())
            return {};
        Avm1Object* t = args[0].o;
        // Only the keys present on the argument are written, through a pointer-to-member; absent
        // keys keep their values. Each value is truncated, and a non-finite one becomes 0.
        for (auto [name, field] : {std::pair{"ll", &SoundState::ll}, {"lr", &SoundState::lr},
                                   {"rr", &SoundState::rr}, {"rl", &SoundState::rl}})
            if (vm.HasProperty(t, name)) {
                const double v = vm.ToNumber(vm.Get(t, name));
                s->*field = std::isfinite(v) ? std::trunc(v) : 0;
            }
        return {};
    });
    // Nothing is heard: playing, stopping and attaching change nothing a script reads.
    for (const char* name : {"stop", "attachSound", "start", "setDuration", "setPosition", "loadSound"})
        vm.Method(proto, name, Nothing);
    // On a Sound these report 0; on any other object they give an empty value.
    for (const char* name : {"getDuration", "getPosition", "getBytesLoaded", "getBytesTotal"})
        vm.Method(proto, name, [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
            return SoundOf(self) ? Avm1Value(0) : Avm1Value();
        });
}

// ---------------------------------------------------------- ExternalInterface

std::string UnescapeXmlText(const std::string& s)
{
    // Scans left to right and replaces the first entity matching at each position; everything else
    // is copied as is. Replaced text is not scanned again, so "&amp;lt;" becomes "&lt;".
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool replaced = false;
        for (auto [entity, c] : kEntities) {
            const size_t n = std::char_traits<char>::length(entity);
            if (s.compare(i, n, entity) == 0) {
                out += c;
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += s[i++];
    }
    return out;
}

/// The value encoders of ExternalInterface; nesting deeper than kMaxDepth encodes as null.
struct ExternalXml {
    // Each nested array or object adds one level of depth. At kMaxDepth, the value is written as
    // <null/> and nothing below it is visited.
    static constexpr int kMaxDepth = 64;
    Avm1Vm& vm;

    /// The escaped string, or "null" for an empty one (as the encoder prints it).
    std::string Escaped(const Avm1Value& v) { return v.IsString() && v.s.empty() ? "null" : Avm1XmlEscape(vm.ToString(v)); }

    std::string Value(const Avm1Value& v, int depth)
    {
        // Primitive kinds are written directly. Only objects fall through to the nesting logic
        // below.
        switch (v.kind) {
        case Avm1Value::Kind::Undefined: return "<undefined/>";
        case Avm1Value::Kind::Null: return "<null/>";
        case Avm1Value::Kind::Bool: return v.b ? "<true/>" : "<false/>";
        case Avm1Value::Kind::Number: return "<number>" + Avm1Vm::NumberToString(v.n) + "</number>";
        case Avm1Value::Kind::String: return "<string>" + Escaped(v) + "</string>";
        case Avm1Value::Kind::Object: break;
        }
        // Functions always encode as <null/>, as does any object reached at the depth limit.
        if (v.o->kind == Avm1Object::Kind::Function || depth >= kMaxDepth)
            return "<null/>";
        // Arrays are recognised by InstanceOf against the Array constructor currently on the
        // globals, looked up on every call.
        Avm1Value arrayCtor = vm.Get(vm.Global(), "Array");
        if (arrayCtor.IsObject() && vm.InstanceOf(v, arrayCtor.o))
            return Array(v, depth + 1);
        return Object(v, depth + 1);
    }
    std::string Array(const Avm1Value& v, int depth)
    {
        std::string out = "<array>";
        // Strings are converted to objects so their length and indices can be read. Any other
        // non-object gives an empty <array></array>.
        if (Avm1Object* o = v.IsObject() ? v.o : v.IsString() ? vm.ToObject(v) : nullptr) {
            const double n = vm.ToNumber(vm.Get(o, "length"));
            // The loop stops at the length or at kAvm1MaxArrayLength, whichever comes first. Keys
            // are the decimal index strings "0", "1", and so on, and the running output size goes
            // to vm.CheckLength after every element.
            for (double i = 0; i < n && i < double(kAvm1MaxArrayLength); ++i) {
                const std::string key = Avm1Vm::NumberToString(i);
                out += "<property id=\"" + key + "\">" + Value(vm.Get(o, key), depth) + "</property>";
                vm.CheckLength(out.size());
            }
        }
        return out + "</array>";
    }
    std::string Object(const Avm1Value& v, int depth)
    {
        std::string out = "<object>";
        if (v.IsObject())
            for (const std::string& key : vm.EnumerableNames(v.o)) {
                out += "<property id=\"" + key + "\">" + Value(vm.Get(v.o, key), depth) + "</property>";
                vm.CheckLength(out.size());
            }
        return out + "</object>";
    }
    /// Every argument after the first (the first names the function called).
    std::string Arguments(const Avm1Value& v, int depth)
    {
        std::string out = "<arguments>";
        if (Avm1Object* o = v.IsObject() ? v.o : v.IsString() ? vm.ToObject(v) : nullptr) {
            const double n = vm.ToNumber(vm.Get(o, "length"));
            // Starts at index 1, so an arguments object of length 1 gives an empty
            // <arguments></arguments>.
            for (double i = 1; i < n && i < double(kAvm1MaxArrayLength); ++i) {
                out += Value(vm.Get(o, Avm1Vm::NumberToString(i)), depth);
                vm.CheckLength(out.size());
            }
        }
        return out + "</arguments>";
    }
};

void InstallExternalInterface(Avm1Vm& vm, Avm1Object* external)
{
    // ExternalInterface is a class whose members sit on the constructor itself; available is
    // always false and cannot be written or deleted.
    Avm1Object* ei = InertClass(vm, external, "ExternalInterface");
    ei->SetOwn("available", Avm1Value(false), kDontEnum | kDontDelete | kReadOnly);
    // call always answers null, and addCallback always answers false.
    vm.Method(ei, "call", NullAnswer);
    vm.Method(ei, "addCallback", Fails);
    vm.Method(ei, "_escapeXML", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        // No argument, or an argument that converts to an empty string, gives null; otherwise the
        // string is escaped.
        if (args.empty())
            return Avm1Value::Null();
        const std::string s = vm.ToString(args[0]);
        return s.empty() ? Avm1Value::Null() : Avm1Value(Avm1XmlEscape(s));
    });
    vm.Method(ei, "_unescapeXML", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        if (args.empty())
            return Avm1Value::Null();
        const std::string s = vm.ToString(args[0]);
        // The same null rule applies as for _escapeXML; a non-empty string is passed through
        // UnescapeXmlText.
        return s.empty() ? Avm1Value::Null() : Avm1Value(UnescapeXmlText(s));
    });
    vm.Method(ei, "_toXML", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        // Each encoder call starts at depth 0 with a fresh ExternalXml bound to this VM.
        return Avm1Value(ExternalXml{vm}.Value(Arg(args, 0), 0));
    });
    vm.Method(ei, "_arrayToXML", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        return Avm1Value(ExternalXml{vm}.Array(Arg(args, 0), 0));
    });
    vm.Method(ei, "_objectToXML", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        return Avm1Value(ExternalXml{vm}.Object(Arg(args, 0), 0));
    });
    vm.Method(ei, "_argumentsToXML", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        return Avm1Value(ExternalXml{vm}.Arguments(Arg(args, 0), 0));
    });
}

// ------------------------------------------------------------ the rest

void InstallPrintJob(Avm1Vm& vm, Avm1Object* g)
{
    // PrintJob methods sit on the prototype, so they apply to each instance.
    Avm1Object* proto = Proto(vm, InertClass(vm, g, "PrintJob"));
    // No printer: starting fails, so no page is added or sent.
    vm.Method(proto, "start", Fails);
    vm.Method(proto, "addPage", Fails);
    vm.Method(proto, "send", Nothing);
    // Read-only sizes, zero until a print job starts; listed newest first, as enumerated.
    for (const char* name : {"paperHeight", "paperWidth", "pageHeight", "pageWidth", "orientation"}) {
        // Each size is added without attribute flags, and its getter always answers 0; no setter
        // is attached.
        Avm1Property& p = proto->SetOwn(name, Avm1Value());
        p.getter = vm.NewFunction([](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return Avm1Value(0); });
    }
}

void InstallMovieClipLoader(Avm1Vm& vm, Avm1Object* g)
{
    Avm1Object* proto = vm.NewObject();
    Avm1Object* ctor = vm.NewFunction(
        [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
            // A plain call without an object sets nothing.
            if (!self)
                return {};
            // Turns the new loader into a broadcaster through the global AsBroadcaster.initialize.
            // It then adds the loader to its own _listeners array, so handlers defined on the
            // loader itself receive its broadcasts.
            Avm1Value init = vm.Get(vm.Get(vm.Global(), "AsBroadcaster").o, "initialize");
            Avm1Value target[] = {Avm1Value(self)};
            vm.Call(init, nullptr, target);
            Avm1Value listeners = vm.Get(self, "_listeners");
            if (listeners.IsObject() && listeners.o->kind == Avm1Object::Kind::Array)
                listeners.o->elements.push_back(Avm1Value(self));
            return {};
        },
        proto);
    proto->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
    g->SetOwn("MovieClipLoader", Avm1Value(ctor), kDontEnum);
    // Nothing loads by script: the loader's listeners hear at once that the URL was not found.
    vm.Method(proto, "loadClip", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // With fewer than two arguments nothing is broadcast. The answer is false in every case.
        if (!self || args.size() < 2)
            return Avm1Value(false);
        Avm1Value broadcast = vm.Get(self, "broadcastMessage");
        // Broadcasts onLoadError with the target (the second argument), the error "URLNotFound"
        // and 0, using whatever broadcastMessage the loader holds.
        Avm1Value event[] = {Avm1Value("onLoadError"), args[1], Avm1Value("URLNotFound"), Avm1Value(0)};
        vm.Call(broadcast, self, event);
        return Avm1Value(false);
    });
    vm.Method(proto, "unloadClip", Fails);
    // Ignores its argument and always reports 0 bytes loaded out of 0.
    vm.Method(proto, "getProgress", [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value {
        Avm1Object* p = vm.NewObject();
        vm.Set(p, "bytesLoaded", Avm1Value(0));
        vm.Set(p, "bytesTotal", Avm1Value(0));
        return Avm1Value(p);
    });
}

/// Makes (or finds) the package object `name` under `owner`, seen from SWF 8 on when `swf8` is set.
Avm1Object* Package(Avm1Vm& vm, Avm1Object* owner, const char* name, bool swf8 = false)
{
    // Each call creates a new object and sets it as the owner's hidden property, replacing any
    // value already there.
    Avm1Object* p = vm.NewObject();
    Avm1Property& prop = owner->SetOwn(name, Avm1Value(p), kDontEnum);
    // Only the package property itself gets minVersion 8. Packages nested under it use the
    // default.
    if (swf8)
        prop.minVersion = 8;
    return p;
}

} // namespace

void Avm1InstallHostClasses(Avm1Vm& vm, Avm1Object* g)
{
    // Sound, PrintJob and MovieClipLoader are installed first, then the simpler classes below.
    InstallSound(vm, g);
    InstallPrintJob(vm, g);
    InstallMovieClipLoader(vm, g);

    // Devices and connections that a headless player has none of.
    Avm1Object* camera = InertClass(vm, g, "Camera");
    // Camera.get and Microphone.get answer null, and each class's list of names is an empty array.
    vm.Method(camera, "get", NullAnswer);
    camera->SetOwn("names", Avm1Value(vm.NewArray()), kDontEnum);
    Avm1Object* microphone = InertClass(vm, g, "Microphone");
    vm.Method(microphone, "get", NullAnswer);
    microphone->SetOwn("names", Avm1Value(vm.NewArray()), kDontEnum);
    InertClass(vm, g, "Video");
    Avm1Object* contextMenu = Proto(vm, InertClass(vm, g, "ContextMenu"));
    vm.Method(contextMenu, "hideBuiltInItems", Nothing);
    InertClass(vm, g, "ContextMenuItem");
    // The four connection classes share the same prototype methods: load, send, sendAndLoad and
    // connect answer false, and close does nothing.
    for (const char* name : {"LoadVars", "XMLSocket", "NetConnection", "LocalConnection"}) {
        Avm1Object* proto = Proto(vm, InertClass(vm, g, name));
        for (const char* method : {"load", "send", "sendAndLoad", "connect"})
            vm.Method(proto, method, Fails);
        vm.Method(proto, "close", Nothing);
    }
    // Looks up NetConnection again on the globals, after the loop above has created it, to add
    // isConnected as false.
    Proto(vm, vm.Get(g, "NetConnection").o)->SetOwn("isConnected", Avm1Value(false), kDontEnum);
    Avm1Object* netStream = Proto(vm, InertClass(vm, g, "NetStream"));
    for (const char* method : {"play", "pause", "seek", "close", "setBufferTime"})
        vm.Method(netStream, method, Nothing);
    Avm1Object* sharedObject = InertClass(vm, g, "SharedObject");
    // SharedObject.getLocal answers null, so no shared object is ever handed out.
    vm.Method(sharedObject, "getLocal", NullAnswer);

    Avm1Object* accessibility = vm.NewObject();
    g->SetOwn("Accessibility", Avm1Value(accessibility), kDontEnum);
    vm.Method(accessibility, "isActive", Fails);
    vm.Method(accessibility, "updateProperties", Nothing);

    // IME and security are added only when a System object is already on the globals.
    Avm1Value system = vm.Get(g, "System");
    if (system.IsObject()) {
        Avm1Object* ime = vm.NewObject();
        system.o->SetOwn("IME", Avm1Value(ime), kDontEnum);
        vm.Method(ime, "getEnabled", Fails);
        vm.Method(ime, "setEnabled", Fails);
        Avm1Object* security = vm.NewObject();
        system.o->SetOwn("security", Avm1Value(security), kDontEnum);
        // The sandbox type is a fixed string that can be neither written nor deleted.
        security->SetOwn("sandboxType", Avm1Value("localWithFile"), kDontDelete | kReadOnly);
        vm.Method(security, "allowDomain", Nothing);
        vm.Method(security, "allowInsecureDomain", Nothing);
        vm.Method(security, "loadPolicyFile", Nothing);
    }

    // The packages of SWF 8.
    Avm1Object* flash = Package(vm, g, "flash", true);
    InstallExternalInterface(vm, Package(vm, flash, "external"));
    Avm1InstallFilters(vm, Package(vm, flash, "filters"));
    Avm1Object* net = Package(vm, flash, "net");
    for (const char* name : {"FileReference", "FileReferenceList"}) {
        Avm1Object* proto = Proto(vm, InertClass(vm, net, name));
        vm.Method(proto, "browse", Fails);
    }
    // Text drawing settings: a headless player keeps none of them.
    Avm1Object* renderer = InertClass(vm, Package(vm, flash, "text"), "TextRenderer");
    vm.Method(renderer, "setAdvancedAntialiasingTable", Nothing);
    // maxLevel is a hidden constant 4, and the antialiasing table setter ignores its input.
    renderer->SetOwn("maxLevel", Avm1Value(4), kDontEnum);
    Avm1Object* display = Package(vm, flash, "display");
    Avm1Object* geom = Package(vm, flash, "geom");
    // geom is filled with the geometry classes before Avm1InstallBitmapData receives it together
    // with the display package.
    Avm1InstallGeometry(vm, geom);
    Avm1InstallBitmapData(vm, display, geom);
}

} // namespace fnk::swf
