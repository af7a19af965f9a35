// The built-in objects and global functions of the machine: Object,
// Function, Array, String, Number, Boolean, Math, Date, Error, the global
// functions, intervals, and Key, Mouse, Stage and System as a headless
// player answers them.
#include "Avm1Extras.h"
#include "Avm1Text.h"
#include "Avm1Vm.h"
#include "SwfPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <sstream>
#include <tuple>

namespace fnk::swf {

namespace {

// Quiet NaN returned by the numeric built-ins for missing or invalid input, and stored as
// Number.NaN and the global NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads argument i, or gives the default Avm1Value when the call passed fewer arguments, so
// natives can read optional parameters without checking the count first.
Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

// Lowers only the ASCII letters A to Z, one byte at a time, and leaves bytes of multi-byte UTF-8
// sequences unchanged. Used for case-insensitive sort keys and for watch names on objects that are
// not case-sensitive.
std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Adds 32 to UTF-16 units in four ranges: ASCII A to Z, Latin-1 capitals except the multiplication
// sign 0xD7, Greek 0x391 to 0x3A9, and Cyrillic 0x410 to 0x42F. For example, 0x41 'A' becomes 0x61
// 'a'. Every other unit, surrogates included, keeps its value.
std::u16string U16Lower(std::u16string s)
{
    for (char16_t& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            c = static_cast<char16_t>(c + 32);
        else if (c >= 0x391 && c <= 0x3A9)
            c = static_cast<char16_t>(c + 32);
        else if (c >= 0x410 && c <= 0x42F)
            c = static_cast<char16_t>(c + 32);
    }
    return s;
}

// Mirrors U16Lower by subtracting 32 within these ranges: ASCII a to z, Latin-1 0xE0 to 0xFE
// except 0xF7, Greek 0x3B1 to 0x3C9 except 0x3C2, and Cyrillic 0x430 to 0x44F. Units outside these
// ranges are returned unchanged.
std::u16string U16Upper(std::u16string s)
{
    for (char16_t& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char16_t>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<char16_t>(c - 32);
        else if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
            c = static_cast<char16_t>(c - 32);
        else if (c >= 0x430 && c <= 0x44F)
            c = static_cast<char16_t>(c - 32);
    }
    return s;
}

} // namespace

// Static helpers and installers that build the built-in prototypes, constructors and global
// functions on a fresh machine. Install is the entry point and calls the others in a fixed order.
struct Avm1Builtins {
    /// A string method's position argument: SWF 5 wraps it to 32 bits.
    static double Index(Avm1Vm& vm, const Avm1Value& v)
    {
        if (vm.m_version < 6)
            return double(vm.ToInt32(v));
        return vm.ToNumber(v);
    }

    // Gives the string a String method works on: the boxed primitive of a String object, or the
    // conversion of any other receiver. A call with no receiver gives "undefined" from SWF 7 on,
    // and an empty string before that.
    static std::string ThisString(Avm1Vm& vm, Avm1Object* self)
    {
        if (!self)
            return vm.m_version >= 7 ? "undefined" : "";
        if (self->kind == Avm1Object::Kind::Boxed)
            return vm.ToString(self->primitive);
        return vm.ToString(Avm1Value(self));
    }

    static void Install(Avm1Vm& vm);
    static void InstallObject(Avm1Vm& vm, Avm1Object* g);
    static void InstallArray(Avm1Vm& vm, Avm1Object* g);
    static void InstallString(Avm1Vm& vm, Avm1Object* g);
    static void InstallNumberBoolean(Avm1Vm& vm, Avm1Object* g);
    static void InstallMath(Avm1Vm& vm, Avm1Object* g);
    static void InstallDate(Avm1Vm& vm, Avm1Object* g);
    static void InstallGlobalFunctions(Avm1Vm& vm, Avm1Object* g);
    static void InstallHostObjects(Avm1Vm& vm, Avm1Object* g);
    // Wraps a native as a constructor whose prototype is proto. It points proto.constructor back
    // at the new function (hidden and undeletable) and publishes the function on the global object
    // under name, hidden from enumeration. The function is returned so statics can be attached to
    // it.
    static Avm1Object* Ctor(Avm1Vm& vm, Avm1Object* g, const std::string& name, Avm1Object* proto, Avm1Native fn)
    {
        Avm1Object* c = vm.NewFunction(std::move(fn), proto);
        proto->SetOwn("constructor", Avm1Value(c), kDontEnum | kDontDelete);
        g->SetOwn(name, Avm1Value(c), kDontEnum);
        return c;
    }
    // Joins an array's elements with sep. Non-array objects, and a depth above 32, give an empty
    // string. Undefined elements become "undefined" only from SWF 7, so [1, undefined, 2] joins to
    // "1,,2" in SWF 6. Each append is length-checked, and the final size plus the element storage
    // are charged to the work budget.
    static std::string Join(Avm1Vm& vm, Avm1Object* a, const std::string& sep, int depth = 0)
    {
        std::string out;
        if (depth > 32)
            return out;
        size_t n = a->kind == Avm1Object::Kind::Array ? a->elements.size() : 0;
        for (size_t i = 0; i < n; ++i) {
            if (i)
                out += sep;
            const Avm1Value v = a->elements[i];
            if (v.IsUndefined())
                out += vm.m_version >= 7 ? "undefined" : "";
            else
                out += vm.ToString(v);
            vm.CheckLength(out.size());
        }
        Avm1CountWorkBytes(out.size() + n * sizeof(Avm1Value));
        return out;
    }
    // Three-way comparison used by sort and sortOn, returning -1, 0 or 1. A comparator function
    // takes precedence over the flags. Its result is converted to a number and only the sign is
    // kept, so a NaN result counts as equal.
    static int CompareForSort(Avm1Vm& vm, const Avm1Value& x, const Avm1Value& y, uint32_t flags, const Avm1Value& fn)
    {
        if (fn.IsObject()) {
            Avm1Value args[] = {x, y};
            double r = vm.ToNumber(vm.Call(fn, nullptr, args));
            return r < 0 ? -1 : r > 0 ? 1 : 0;
        }
        // NaN sorts after every number, and two NaNs compare equal. For example, [3, NaN, 1] sorts
        // ascending as 1, 3, NaN.
        if (flags & 16) {  // NUMERIC
            double a = vm.ToNumber(x), b = vm.ToNumber(y);
            if (std::isnan(a) || std::isnan(b)) {
                if (std::isnan(a) && std::isnan(b))
                    return 0;
                return std::isnan(a) ? 1 : -1;
            }
            return a < b ? -1 : a > b ? 1 : 0;
        }
        // Other elements compare as strings, byte by byte. Undefined is spelled out here whatever
        // ToString gives for it in the movie's version, so it sorts as the word "undefined"
        // instead of as an empty string.
        std::string a = vm.ToString(x), b = vm.ToString(y);
        if (x.IsUndefined())
            a = "undefined";
        if (y.IsUndefined())
            b = "undefined";
        // Only ASCII letters fold, so "b" and "B" tie, while accented letters still compare by
        // their bytes.
        if (flags & 1) {  // CASEINSENSITIVE
            a = LowerAscii(a);
            b = LowerAscii(b);
        }
        return a < b ? -1 : a > b ? 1 : 0;
    }
};

void Avm1Builtins::InstallObject(Avm1Vm& vm, Avm1Object* g)
{
    Avm1Object* op = vm.m_objectProto;
    // Object(v) returns an object argument itself and boxes strings, numbers and booleans. For any
    // other argument, a constructor call (this already a child of Object.prototype) returns that
    // this, and a plain call makes a new object.
    Avm1Object* objectCtor = Ctor(vm, g, "Object", op, [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        Avm1Value v = Arg(args, 0);
        if (v.IsObject())
            return v;
        if (v.IsString() || v.IsNumber() || v.kind == Avm1Value::Kind::Bool)
            return Avm1Value(vm.ToObject(v));
        if (self && self->proto == vm.m_objectProto)
            return Avm1Value(self);
        return Avm1Value(vm.NewObject());
    });
    // Function objects report "[type Function]". Every other receiver, including a missing one,
    // gives "[object Object]".
    vm.Method(op, "toString", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (self && self->kind == Avm1Object::Kind::Function)
            return Avm1Value("[type Function]");
        return Avm1Value("[object Object]");
    });
    vm.Method(op, "toLocaleString", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return Avm1Value("[object Object]"); });
    // A boxed primitive unwraps to its value. Any other receiver returns itself.
    vm.Method(op, "valueOf", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (self && self->kind == Avm1Object::Kind::Boxed)
            return self->primitive;
        return Avm1Value(self);
    });
    // Arrays own "length" and every decimal index below their element count without a stored
    // property, so those names are checked first. On a 3-element array "2" is true, while "3", ""
    // or "1x" fall through to the stored properties.
    vm.Method(op, "hasOwnProperty", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self)
            return false;
        std::string name = vm.ToString(Arg(args, 0));
        if (self->kind == Avm1Object::Kind::Array) {
            if (name == "length")
                return true;
            char* end = nullptr;
            unsigned long idx = std::strtoul(name.c_str(), &end, 10);
            if (!name.empty() && end && *end == 0 && idx < self->elements.size())
                return true;
        }
        return self->FindOwn(name) != nullptr;
    });
    // True only for an own, stored property without the don't-enumerate flag. Array elements and
    // inherited names give false.
    vm.Method(op, "isPropertyEnumerable", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self)
            return false;
        const Avm1Property* p = self->FindOwn(vm.ToString(Arg(args, 0)));
        return p && !(p->flags & kDontEnum);
    });
    // Walks the argument's prototype chain starting at its first prototype, so an object is never
    // its own prototype. The walk gives up after 256 links and answers false, so a chain that
    // loops still ends.
    vm.Method(op, "isPrototypeOf", [](Avm1Vm&, Avm1Object* self, Avm1Args args) -> Avm1Value {
        Avm1Value v = Arg(args, 0);
        if (!v.IsObject() || !self)
            return false;
        int hops = 0;
        for (Avm1Object* p = v.o->proto; p && hops < 256; p = p->proto, ++hops)
            if (p == self)
                return true;
        return false;
    });
    // Installs a getter and an optional setter on self under name. The name must be non-empty and
    // the getter a function; otherwise nothing changes and false is returned. A setter that is not
    // a function is stored as null.
    vm.Method(op, "addProperty", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self)
            return false;
        std::string name = vm.ToString(Arg(args, 0));
        Avm1Value getter = Arg(args, 1), setter = Arg(args, 2);
        if (name.empty() || !getter.IsObject() || getter.o->kind != Avm1Object::Kind::Function)
            return false;
        // The value a property held before stays behind the accessors (watchers see it).
        Avm1Property* existing = self->FindOwn(name);
        Avm1Property& p = existing ? *existing : self->SetOwn(name, Avm1Value());
        p.getter = getter.o;
        p.setter = setter.IsObject() && setter.o->kind == Avm1Object::Kind::Function ? setter.o : nullptr;
        return true;
    });
    // Stores a watch handler and its optional user data under the property name, replacing any
    // earlier watch for that name. For objects that are not case-sensitive, the name is lowered by
    // ASCII, the same form unwatch uses to find it.
    vm.Method(op, "watch", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self || args.size() < 2 || !args[1].IsObject() || args[1].o->kind != Avm1Object::Kind::Function)
            return false;
        std::string name = vm.ToString(args[0]);
        if (!self->CaseSensitive())
            name = LowerAscii(name);
        self->watches[name] = Avm1Watch{args[1].o, Arg(args, 2)};
        return true;
    });
    // Returns true only when a watch for that name existed and was removed.
    vm.Method(op, "unwatch", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self)
            return false;
        std::string name = vm.ToString(Arg(args, 0));
        if (!self->CaseSensitive())
            name = LowerAscii(name);
        return self->watches.erase(name) > 0;
    });
    // Object.registerClass(name, fn) records fn in m_registered under the name as given, not
    // lowered. Fewer than two arguments, or a second argument that is neither a function nor null,
    // changes nothing and returns false.
    vm.Method(objectCtor, "registerClass", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        if (args.size() < 2)
            return false;
        // A class is a function; null takes the registration back.
        std::string name = vm.ToString(args[0]);
        if (args[1].IsObject() && args[1].o->kind == Avm1Object::Kind::Function)
            vm.m_registered[name] = args[1].o;
        else if (args[1].IsNull())
            vm.m_registered.erase(name);
        else
            return false;
        return true;
    });

    // Function
    Avm1Object* fp = vm.m_functionProto;
    // Function(v) returns an object argument unchanged and otherwise a new plain object. It never
    // compiles source text.
    Ctor(vm, g, "Function", fp, [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        Avm1Value v = Arg(args, 0);
        return v.IsObject() ? v : Avm1Value(vm.NewObject());
    });
    vm.Method(fp, "call", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // Without an object to call on, the function runs on the global object.
        Avm1Value thisArg = Arg(args, 0);
        // An object receiver is used as is, and a primitive one is boxed through ToObject. The
        // arguments after the first become the call's own arguments.
        Avm1Object* t = thisArg.IsObject() ? thisArg.o : thisArg.IsNullish() ? vm.m_global : vm.ToObject(thisArg);
        return vm.Call(Avm1Value(self), t, args.size() > 1 ? args.subspan(1) : Avm1Args{});
    });
    // Uses the same receiver rules as call. The second argument is read as array-like: its length
    // is converted, and elements "0" to "n-1" are fetched through Get, so getters and prototypes
    // count. At most kAvm1MaxStack elements are taken, and a NaN length or a non-object gives no
    // arguments.
    vm.Method(fp, "apply", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        Avm1Value thisArg = Arg(args, 0);
        Avm1Object* t = thisArg.IsObject() ? thisArg.o : thisArg.IsNullish() ? vm.m_global : vm.ToObject(thisArg);
        std::vector<Avm1Value> list;
        Avm1Value a = Arg(args, 1);
        if (a.IsObject()) {
            double n = vm.ToNumber(vm.Get(a.o, "length"));
            for (size_t i = 0; i < n && i < kAvm1MaxStack; ++i)
                list.push_back(vm.Get(a.o, std::to_string(i)));
        }
        return vm.Call(Avm1Value(self), t, list);
    });
    // Keeps Function.prototype chained to Object.prototype, so functions inherit toString,
    // hasOwnProperty and the other Object methods.
    fp->proto = op;
}

void Avm1Builtins::InstallArray(Avm1Vm& vm, Avm1Object* g)
{
    Avm1Object* ap = vm.m_arrayProto;
    // With a single numeric argument, Array(n) makes n default slots, but only for a whole n from
    // 0 to kAvm1MaxArrayLength; Array(2.5) or Array(-1) give an empty array. Any other argument
    // list, including a single string, becomes the elements.
    Avm1Object* arrayCtor = Ctor(vm, g, "Array", ap, [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        if (args.size() == 1 && args[0].IsNumber()) {
            double n = args[0].n;
            Avm1Object* a = vm.NewArray();
            if (n >= 0 && n <= double(kAvm1MaxArrayLength) && n == std::floor(n)) {
                Avm1CountWorkBytes(static_cast<size_t>(n) * sizeof(Avm1Value));
                a->elements.resize(static_cast<size_t>(n));
            }
            return Avm1Value(a);
        }
        return Avm1Value(vm.NewArray(std::vector<Avm1Value>(args.begin(), args.end())));
    });
    // Flag bits read by sort, sortOn and CompareForSort, installed read-only on the constructor.
    // They combine by addition; for example, NUMERIC plus DESCENDING is 18.
    for (auto [name, value] : {std::pair{"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4},
                               {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16}})
        arrayCtor->SetOwn(name, Avm1Value(value), kDontEnum | kDontDelete | kReadOnly);
    // True only for real arrays. On any other receiver the array methods do nothing, and most of
    // them return undefined.
    auto arr = [](Avm1Object* self) { return self && self->kind == Avm1Object::Kind::Array; };
    // The work of a method that moves or visits every element, charged to the budget.
    auto walk = [](const Avm1Object* self, size_t times = 1) {
        Avm1CountWorkBytes(self->elements.size() * times * sizeof(Avm1Value));
    };
    // Comparisons of a sort: n log n.
    auto sortWork = [](size_t n) {
        // Finds the smallest log, at least 1, for which 2 to the power log reaches n. For 1000
        // elements that is 10, so a sort is charged ten passes over the elements.
        size_t log = 1;
        while ((size_t(1) << log) < n)
            ++log;
        return log;
    };
    // Appends every argument and returns the new length. The limit is checked before anything is
    // added, so an oversized push throws Avm1Abort with the array unchanged.
    vm.Method(ap, "push", [arr](Avm1Vm&, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!arr(self))
            return {};
        if (self->elements.size() + args.size() > kAvm1MaxArrayLength)
            throw Avm1Abort{"array too long"};
        for (const auto& v : args)
            self->elements.push_back(v);
        return static_cast<double>(self->elements.size());
    });
    // Removes and returns the last element. An empty array or a non-array gives undefined.
    vm.Method(ap, "pop", [arr](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (!arr(self) || self->elements.empty())
            return {};
        Avm1Value v = self->elements.back();
        self->elements.pop_back();
        return v;
    });
    // Removing the front moves every remaining element, so the whole array is charged to the
    // budget before the erase.
    vm.Method(ap, "shift", [arr, walk](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (!arr(self) || self->elements.empty())
            return {};
        walk(self);
        Avm1Value v = self->elements.front();
        self->elements.erase(self->elements.begin());
        return v;
    });
    // Inserts the arguments at the front in their given order, so [3].unshift(1, 2) gives [1, 2,
    // 3], and returns the new length. The move is charged even when the length check then throws.
    vm.Method(ap, "unshift", [arr, walk](Avm1Vm&, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!arr(self))
            return {};
        walk(self);
        if (self->elements.size() + args.size() > kAvm1MaxArrayLength)
            throw Avm1Abort{"array too long"};
        self->elements.insert(self->elements.begin(), args.begin(), args.end());
        return static_cast<double>(self->elements.size());
    });
    // An omitted or undefined separator means ","; any other value is converted to a string and
    // used as the separator.
    vm.Method(ap, "join", [arr](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!arr(self))
            return {};
        std::string sep = args.empty() || args[0].IsUndefined() ? "," : vm.ToString(args[0]);
        return Join(vm, self, sep);
    });
    vm.Method(ap, "toString", [arr](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (!arr(self))
            return Avm1Value("[object Object]");
        return Join(vm, self, ",");
    });
    // Reverses in place and returns this in every case, even when this is not an array.
    vm.Method(ap, "reverse", [arr, walk](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (arr(self)) {
            walk(self);
            std::reverse(self->elements.begin(), self->elements.end());
        }
        return Avm1Value(self);
    });
    // Starts from a copy of this array's elements (empty for a non-array) and flattens array
    // arguments by one level, so [1].concat(2, [3, [4]]) gives [1, 2, 3, [4]]. The length limit is
    // checked after each argument.
    vm.Method(ap, "concat", [arr](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::vector<Avm1Value> out = arr(self) ? self->elements : std::vector<Avm1Value>{};
        for (const auto& v : args) {
            if (v.IsObject() && v.o->kind == Avm1Object::Kind::Array)
                out.insert(out.end(), v.o->elements.begin(), v.o->elements.end());
            else
                out.push_back(v);
            if (out.size() > kAvm1MaxArrayLength)
                throw Avm1Abort{"array too long"};
        }
        Avm1CountWorkBytes(out.size() * sizeof(Avm1Value));
        return Avm1Value(vm.NewArray(std::move(out)));
    });
    // Converts a position to an index in 0 to len: NaN is 0, fractions are truncated, and
    // negatives count back from the end. With len 5, -2 gives 3, 7 gives 5, and -9 gives 0.
    auto clampIndex = [](double d, size_t len) -> size_t {
        if (std::isnan(d))
            return 0;
        d = std::trunc(d);
        if (d < 0)
            d = std::max(0.0, double(len) + d);
        return static_cast<size_t>(std::min(d, double(len)));
    };
    // Copies the elements from start up to, but not including, end into a new array. A missing
    // start is 0, a missing or undefined end is the length, and an end at or before start gives an
    // empty array.
    vm.Method(ap, "slice", [arr, clampIndex](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!arr(self))
            return Avm1Value(vm.NewArray());
        size_t len = self->elements.size();
        size_t s = args.empty() ? 0 : clampIndex(vm.ToNumber(args[0]), len);
        size_t e = args.size() < 2 || args[1].IsUndefined() ? len : clampIndex(vm.ToNumber(args[1]), len);
        std::vector<Avm1Value> out;
        if (e > s)
            Avm1CountWorkBytes((e - s) * sizeof(Avm1Value));
        for (size_t i = s; i < e; ++i)
            out.push_back(self->elements[i]);
        return Avm1Value(vm.NewArray(std::move(out)));
    });
    // Removes count elements from the clamped start, inserts the arguments from the third on at
    // that place, and returns the removed elements in a new array. A missing count takes the rest,
    // a NaN or negative count is 0, and a large one stops at the end. For example, [a, b, c,
    // d].splice(1, 2, x) returns [b, c] and leaves [a, x, d].
    vm.Method(ap, "splice", [arr, walk, clampIndex](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!arr(self) || args.empty())
            return {};
        walk(self);
        size_t len = self->elements.size();
        size_t s = clampIndex(vm.ToNumber(args[0]), len);
        size_t count = len - s;
        if (args.size() > 1) {
            double c = vm.ToNumber(args[1]);
            count = std::isnan(c) || c < 0 ? 0 : static_cast<size_t>(std::min(c, double(len - s)));
        }
        std::vector<Avm1Value> removed(self->elements.begin() + long(s), self->elements.begin() + long(s + count));
        self->elements.erase(self->elements.begin() + long(s), self->elements.begin() + long(s + count));
        if (args.size() > 2)
            self->elements.insert(self->elements.begin() + long(s), args.begin() + 2, args.end());
        return Avm1Value(vm.NewArray(std::move(removed)));
    });
    // An object first argument is taken as the comparator and the next argument as flags;
    // otherwise the first argument is the flags. Only indices are sorted, against the copy elems,
    // so a comparator that changes the array cannot disturb the order. Results are written back
    // only at the end.
    vm.Method(ap, "sort", [arr, walk, sortWork](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!arr(self))
            return {};
        walk(self, sortWork(self->elements.size()));
        Avm1Value fn;
        uint32_t flags = 0;
        size_t i = 0;
        if (i < args.size() && args[i].IsObject())
            fn = args[i++];
        if (i < args.size())
            flags = static_cast<uint32_t>(vm.ToInt32(args[i]));
        std::vector<size_t> order(self->elements.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        auto elems = self->elements;
        // stable_sort keeps equal elements in their original order. DESCENDING inverts the test
        // rather than the comparison result, so equal elements keep their order in that mode too.
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            int c = CompareForSort(vm, elems[x], elems[y], flags, fn);
            return (flags & 2) ? c > 0 : c < 0;
        });
        // For UNIQUESORT, if any two neighbours compare equal, the method returns 0 and the array
        // stays as it was, since nothing has been written back yet.
        if (flags & 4)
            for (size_t k = 1; k < order.size(); ++k)
                if (CompareForSort(vm, elems[order[k - 1]], elems[order[k]], flags, fn) == 0)
                    return Avm1Value(0.0);
        // For RETURNINDEXEDARRAY, the method returns the original positions in sorted order and
        // leaves the array untouched; ["b", "a", "c"] gives [1, 0, 2].
        if (flags & 8) {
            std::vector<Avm1Value> idx;
            for (size_t k : order)
                idx.emplace_back(static_cast<double>(k));
            return Avm1Value(vm.NewArray(std::move(idx)));
        }
        // Otherwise the elements are written back in sorted order and the array itself is
        // returned.
        for (size_t k = 0; k < order.size(); ++k)
            self->elements[k] = elems[order[k]];
        return Avm1Value(self);
    });
    // Sorts objects by one named property, read through Get; elements that are not objects compare
    // as undefined. Only the CASEINSENSITIVE, DESCENDING and NUMERIC bits take effect here, and
    // the sorted copy replaces the elements.
    vm.Method(ap, "sortOn", [arr, walk, sortWork](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!arr(self) || args.empty())
            return {};
        walk(self, sortWork(self->elements.size()));
        std::string field = vm.ToString(args[0]);
        uint32_t flags = args.size() > 1 ? static_cast<uint32_t>(vm.ToInt32(args[1])) : 0;
        auto elems = self->elements;
        std::stable_sort(elems.begin(), elems.end(), [&](const Avm1Value& x, const Avm1Value& y) {
            Avm1Value a = x.IsObject() ? vm.Get(x.o, field) : Avm1Value();
            Avm1Value b = y.IsObject() ? vm.Get(y.o, field) : Avm1Value();
            int c = CompareForSort(vm, a, b, flags, Avm1Value());
            return (flags & 2) ? c > 0 : c < 0;
        });
        self->elements = std::move(elems);
        return Avm1Value(self);
    });
}

void Avm1Builtins::InstallString(Avm1Vm& vm, Avm1Object* g)
{
    Avm1Object* sp = vm.m_stringProto;
    // As a constructor on a plain object whose prototype is String.prototype, this turns that
    // object into a boxed String holding the converted argument, with a read-only length in UTF-16
    // units. Called as a function, it returns the primitive string, or "" without an argument.
    Avm1Object* stringCtor = Ctor(vm, g, "String", sp, [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::string s = args.empty() ? std::string() : vm.ToString(args[0]);
        if (self && self->kind == Avm1Object::Kind::Plain && self->proto == vm.m_stringProto) {
            self->kind = Avm1Object::Kind::Boxed;
            self->className = "String";
            self->primitive = Avm1Value(s);
            self->SetOwn("length", static_cast<double>(Utf16Length(s)), kDontEnum | kDontDelete | kReadOnly);
            return Avm1Value(self);
        }
        return Avm1Value(s);
    });
    // Builds a string from 16-bit codes. Each argument is converted to a 32-bit integer and cut to
    // its low 16 bits, so 65601 gives 65, "A". A code of 0 ends the string and later arguments are
    // ignored, so (72, 0, 73) gives "H".
    vm.Method(stringCtor, "fromCharCode", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        std::u16string u;
        for (const auto& v : args) {
            uint16_t c = static_cast<uint16_t>(vm.ToInt32(v));
            if (c == 0)
                break;
            u.push_back(c);
        }
        return FromUtf16(u);
    });
    // A boxed String returns its stored primitive as is. Any other receiver is converted through
    // ThisString.
    vm.Method(sp, "toString", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (self && self->kind == Avm1Object::Kind::Boxed)
            return self->primitive;
        return ThisString(vm, self);
    });
    vm.Method(sp, "valueOf", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (self && self->kind == Avm1Object::Kind::Boxed)
            return self->primitive;
        return ThisString(vm, self);
    });
    // Indices count UTF-16 units. A NaN position is 0 and fractions are truncated. A position
    // before the start, or at or past the end, gives "".
    vm.Method(sp, "charAt", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::u16string u = ToUtf16(ThisString(vm, self));
        double i = Index(vm, Arg(args, 0));
        if (std::isnan(i))
            i = 0;
        i = std::trunc(i);
        if (i < 0 || i >= double(u.size()))
            return Avm1Value(std::string());
        return FromUtf16(u.substr(size_t(i), 1));
    });
    // Negative positions give NaN in every version.
    vm.Method(sp, "charCodeAt", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::u16string u = ToUtf16(ThisString(vm, self));
        double i = Index(vm, Arg(args, 0));
        if (std::isnan(i))
            i = 0;
        i = std::trunc(i);
        // SWF 5 answers 0 past the end.
        if (i < 0 || (i >= double(u.size()) && vm.m_version >= 6))
            return kNaN;
        if (i >= double(u.size()))
            return 0.0;
        return static_cast<double>(u[size_t(i)]);
    });
    // Appends the conversion of each argument in turn and checks the accumulated length after each
    // one.
    vm.Method(sp, "concat", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::string s = ThisString(vm, self);
        for (const auto& v : args) {
            s += vm.ToString(v);
            vm.CheckLength(s.size());
        }
        Avm1CountWorkBytes(s.size());
        return s;
    });
    // With no argument, SWF 5 returns undefined. The start position is raised to at least 0. A
    // start beyond the length returns -1 at once, while a start equal to the length can still find
    // an empty needle there.
    vm.Method(sp, "indexOf", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::u16string u = ToUtf16(ThisString(vm, self));
        if (args.empty() && vm.m_version < 6)
            return {};
        std::u16string needle = ToUtf16(vm.ToString(Arg(args, 0)));
        double from = args.size() > 1 ? Index(vm, args[1]) : 0;
        if (std::isnan(from) || from < 0)
            from = 0;
        if (from > double(u.size()))
            return -1.0;
        size_t p = u.find(needle, size_t(from));
        return p == std::u16string::npos ? -1.0 : double(p);
    });
    // Searches backwards for the last match that starts at or before from. An omitted or undefined
    // from searches the whole string, a NaN or negative one returns -1, and one beyond the length
    // is clamped to it.
    vm.Method(sp, "lastIndexOf", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::u16string u = ToUtf16(ThisString(vm, self));
        if (args.empty() && vm.m_version < 6)
            return {};
        std::u16string needle = ToUtf16(vm.ToString(Arg(args, 0)));
        size_t from = std::u16string::npos;
        if (args.size() > 1 && !args[1].IsUndefined()) {
            double d = vm.ToNumber(args[1]);
            if (std::isnan(d) || d < 0)
                return -1.0;
            from = static_cast<size_t>(std::min(d, double(u.size())));
        }
        size_t p = u.rfind(needle, from);
        return p == std::u16string::npos ? -1.0 : double(p);
    });
    // Works like Array slice, but in UTF-16 units, with negative positions counting from the end;
    // "hello".slice(-3) takes units 2 to 5 and gives "llo". Without arguments, SWF 5 answers
    // undefined and later versions the whole string.
    vm.Method(sp, "slice", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::u16string u = ToUtf16(ThisString(vm, self));
        auto idx = [&](const Avm1Value& v, double dflt) {
            double d = v.IsUndefined() ? dflt : Index(vm, v);
            if (std::isnan(d))
                d = 0;
            d = std::trunc(d);
            if (d < 0)
                d = std::max(0.0, double(u.size()) + d);
            return static_cast<size_t>(std::min(d, double(u.size())));
        };
        if (args.empty())
            return vm.m_version < 6 ? Avm1Value() : FromUtf16(u);
        size_t s = idx(args[0], 0), e = idx(Arg(args, 1), double(u.size()));
        return e > s ? FromUtf16(u.substr(s, e - s)) : std::string();
    });
    // Negative and NaN positions become 0, and the two ends are swapped when start is greater, so
    // "hello".substring(4, 1) gives "ell".
    vm.Method(sp, "substring", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::u16string u = ToUtf16(ThisString(vm, self));
        auto idx = [&](const Avm1Value& v, double dflt) {
            double d = v.IsUndefined() ? dflt : Index(vm, v);
            if (std::isnan(d) || d < 0)
                d = 0;
            return static_cast<size_t>(std::min(std::trunc(d), double(u.size())));
        };
        if (args.empty())
            return vm.m_version < 6 ? Avm1Value() : FromUtf16(u);
        size_t s = idx(args[0], 0), e = idx(Arg(args, 1), double(u.size()));
        if (s > e)
            std::swap(s, e);
        return FromUtf16(u.substr(s, e - s));
    });
    // Takes up to len units from start. A negative start counts from the end and is clamped to the
    // string, and a missing or undefined length means the rest of the string.
    vm.Method(sp, "substr", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::u16string u = ToUtf16(ThisString(vm, self));
        if (args.empty())
            return vm.m_version < 6 ? Avm1Value() : FromUtf16(u);
        double s = Index(vm, args[0]);
        if (std::isnan(s))
            s = 0;
        s = std::trunc(s);
        if (s < 0)
            s = std::max(0.0, double(u.size()) + s);
        s = std::min(s, double(u.size()));
        double len = args.size() > 1 && !args[1].IsUndefined() ? Index(vm, args[1]) : double(u.size());
        if (std::isnan(len))
            len = 0;
        len = std::trunc(len);
        if (len < 0) {
            // A negative length counts from the end of the whole string.
            len = std::max(0.0, double(u.size()) + len);
            // A converted length that would reach the end gives "". For example, "hello".substr(1,
            // -2) gets len 3 and gives "ell", but substr(2, -1) gets len 4, and 2 + 4 is at least
            // 5, so it gives "".
            if (s + len >= double(u.size()))
                return std::string();
        }
        // Clamps the length to what remains after start, so substr never reads past the end.
        len = std::min(len, double(u.size()) - s);
        return FromUtf16(u.substr(size_t(s), size_t(len)));
    });
    // limit defaults to kAvm1MaxArrayLength, and a NaN or negative limit is 0, which yields an
    // empty array. The whole string is split first and the parts are cut to limit afterwards.
    vm.Method(sp, "split", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        std::u16string u = ToUtf16(ThisString(vm, self));
        std::vector<Avm1Value> parts;
        size_t limit = kAvm1MaxArrayLength;
        if (args.size() > 1 && !args[1].IsUndefined()) {
            double l = vm.ToNumber(args[1]);
            limit = std::isnan(l) || l < 0 ? 0 : static_cast<size_t>(std::min(l, double(kAvm1MaxArrayLength)));
        }
        // SWF 5 splits at commas when no separator is given, and not at all at an empty one.
        const bool noSeparator = args.empty() || args[0].IsUndefined();
        // With no separator, SWF 6 and later return the whole string as the only element.
        if (noSeparator && vm.m_version >= 6) {
            parts.emplace_back(FromUtf16(u));
        } else {
            std::u16string sep = noSeparator ? u"," : ToUtf16(vm.ToString(args[0]));
            // An empty separator keeps the string whole in SWF 5. Later versions give one element
            // per UTF-16 unit, so "abc" becomes ["a", "b", "c"].
            if (sep.empty()) {
                if (vm.m_version < 6)
                    parts.emplace_back(FromUtf16(u));
                else
                    for (char16_t c : u)
                        parts.emplace_back(FromUtf16(std::u16string(1, c)));
            } else {
                // Each match ends one part, so adjacent and trailing separators make empty parts:
                // "a,,b," gives ["a", "", "b", ""].
                size_t pos = 0;
                while (true) {
                    size_t p = u.find(sep, pos);
                    if (p == std::u16string::npos) {
                        parts.emplace_back(FromUtf16(u.substr(pos)));
                        break;
                    }
                    parts.emplace_back(FromUtf16(u.substr(pos, p - pos)));
                    pos = p + sep.size();
                }
            }
        }
        if (parts.size() > limit)
            parts.resize(limit);
        Avm1CountWorkBytes(parts.size() * sizeof(Avm1Value));
        return Avm1Value(vm.NewArray(std::move(parts)));
    });
    // Case mapping covers only the ranges U16Lower and U16Upper handle; other characters come back
    // unchanged.
    vm.Method(sp, "toLowerCase", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        return FromUtf16(U16Lower(ToUtf16(ThisString(vm, self))));
    });
    vm.Method(sp, "toUpperCase", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        return FromUtf16(U16Upper(ToUtf16(ThisString(vm, self))));
    });
}

void Avm1Builtins::InstallNumberBoolean(Avm1Vm& vm, Avm1Object* g)
{
    Avm1Object* np = vm.m_numberProto;
    // Boxes the same way as String: as a constructor on a plain object with Number.prototype it
    // stores the number in this. Otherwise it returns the primitive, which is 0 when called
    // without an argument.
    Avm1Object* numberCtor = Ctor(vm, g, "Number", np, [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        double d = args.empty() ? 0.0 : vm.ToNumber(args[0]);
        if (self && self->kind == Avm1Object::Kind::Plain && self->proto == vm.m_numberProto) {
            self->kind = Avm1Object::Kind::Boxed;
            self->className = "Number";
            self->primitive = Avm1Value(d);
            return Avm1Value(self);
        }
        return d;
    });
    const uint8_t fixed = kDontEnum | kDontDelete | kReadOnly;
    numberCtor->SetOwn("MAX_VALUE", std::numeric_limits<double>::max(), fixed);
    // MIN_VALUE is the smallest positive subnormal double, not the smallest normal one.
    numberCtor->SetOwn("MIN_VALUE", std::numeric_limits<double>::denorm_min(), fixed);
    numberCtor->SetOwn("NaN", kNaN, fixed);
    numberCtor->SetOwn("POSITIVE_INFINITY", std::numeric_limits<double>::infinity(), fixed);
    numberCtor->SetOwn("NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity(), fixed);
    // Only boxed Numbers have a value; any other receiver gives undefined.
    vm.Method(np, "valueOf", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (self && self->kind == Avm1Object::Kind::Boxed)
            return self->primitive;
        return {};
    });
    // A missing radix, radix 10, or a radix outside 2 to 36 uses the usual number formatting, as
    // do NaN and the infinities.
    vm.Method(np, "toString", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self || self->kind != Avm1Object::Kind::Boxed)
            return {};
        double d = vm.ToNumber(self->primitive);
        int radix = args.empty() || args[0].IsUndefined() ? 10 : vm.ToInt32(args[0]);
        if (radix < 2 || radix > 36 || radix == 10)
            return Avm1Vm::NumberToString(d);
        if (!std::isfinite(d))
            return Avm1Vm::NumberToString(d);
        // Other radixes show the integer part as a 32-bit signed value.
        int32_t n = vm.ToInt32(Avm1Value(d));
        bool neg = n < 0;
        // The magnitude is taken in unsigned arithmetic, so -2147483648 still gives 2147483648.
        // Digits come out lowest first and are inserted at the front, so 255 in radix 16 gives
        // "ff" and -5 in radix 2 gives "-101".
        uint32_t u = neg ? uint32_t(0) - uint32_t(n) : uint32_t(n);
        std::string out;
        do {
            out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % uint32_t(radix)]);
            u /= uint32_t(radix);
        } while (u);
        return (neg ? "-" : "") + out;
    });

    Avm1Object* bp = vm.m_booleanProto;
    // With no arguments, Boolean() returns undefined as a function but makes a boxed false as a
    // constructor. With an argument, it uses the argument's truth value.
    Ctor(vm, g, "Boolean", bp, [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        bool b = !args.empty() && vm.ToBool(args[0]);
        if (self && self->kind == Avm1Object::Kind::Plain && self->proto == vm.m_booleanProto) {
            self->kind = Avm1Object::Kind::Boxed;
            self->className = "Boolean";
            self->primitive = Avm1Value(b);
            return Avm1Value(self);
        }
        if (args.empty())
            return {};
        return b;
    });
    // This method and toString answer only for boxed Booleans; other receivers give undefined.
    vm.Method(bp, "valueOf", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (self && self->kind == Avm1Object::Kind::Boxed)
            return self->primitive;
        return {};
    });
    vm.Method(bp, "toString", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (self && self->kind == Avm1Object::Kind::Boxed)
            return vm.ToString(self->primitive);
        return {};
    });
}

void Avm1Builtins::InstallMath(Avm1Vm& vm, Avm1Object* g)
{
    // Math is a plain object on the global, not a constructor. Its constants are read-only,
    // undeletable and hidden.
    Avm1Object* m = vm.NewObject();
    g->SetOwn("Math", Avm1Value(m), kDontEnum);
    const uint8_t fixed = kDontEnum | kDontDelete | kReadOnly;
    for (auto [name, value] : {std::pair{"E", M_E}, {"LN10", M_LN10}, {"LN2", M_LN2}, {"LOG10E", M_LOG10E},
                               {"LOG2E", M_LOG2E}, {"PI", M_PI}, {"SQRT1_2", M_SQRT1_2}, {"SQRT2", M_SQRT2}})
        m->SetOwn(name, value, fixed);
    // Every function converts its first two arguments, in order, whatever it uses.
    auto firstTwo = [](Avm1Vm& vm, Avm1Args args) {
        std::vector<double> v;
        for (size_t i = 0; i < args.size() && i < 2; ++i)
            v.push_back(vm.ToNumber(args[i]));
        return v;
    };
    using F1 = double (*)(double);
    // With no arguments these one-argument functions return NaN, and extra arguments are converted
    // but ignored. round adds 0.5 and floors, so 2.5 gives 3 and -2.5 gives -2.
    for (auto [name, fn] : {std::pair<const char*, F1>{"abs", [](double x) { return std::fabs(x); }},
                            {"acos", [](double x) { return std::acos(x); }},
                            {"asin", [](double x) { return std::asin(x); }},
                            {"atan", [](double x) { return std::atan(x); }},
                            {"ceil", [](double x) { return std::ceil(x); }},
                            {"cos", [](double x) { return std::cos(x); }},
                            {"exp", [](double x) { return std::exp(x); }},
                            {"floor", [](double x) { return std::floor(x); }},
                            {"log", [](double x) { return std::log(x); }},
                            {"round", [](double x) { return std::floor(x + 0.5); }},
                            {"sin", [](double x) { return std::sin(x); }},
                            {"sqrt", [](double x) { return std::sqrt(x); }},
                            {"tan", [](double x) { return std::tan(x); }}}) {
        // Each lambda converts to a plain function pointer, which the native captures by value
        // together with firstTwo.
        F1 f = fn;
        vm.Method(m, name, [f, firstTwo](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
            const std::vector<double> v = firstTwo(vm, args);
            return v.empty() ? kNaN : f(v[0]);
        });
    }
    using F2 = double (*)(double, double);
    // pow is kept in a named pointer so the natives can tell it apart from the other two-argument
    // functions by address.
    static constexpr F2 pow2 = [](double x, double y) { return std::pow(x, y); };
    // Each entry carries the value returned for a call with no arguments: NaN for atan2 and pow,
    // -Infinity for max, and +Infinity for min. max and min look at the first two arguments only,
    // so Math.max(1, 5, 9) gives 5.
    for (auto [name, fn, none] : {std::tuple<const char*, F2, double>{"atan2", [](double y, double x) { return std::atan2(y, x); }, kNaN},
                                  {"pow", pow2, kNaN},
                                  {"max", [](double x, double y) { return x > y ? x : y; },
                                   -std::numeric_limits<double>::infinity()},
                                  {"min", [](double x, double y) { return x < y ? x : y; },
                                   std::numeric_limits<double>::infinity()}}) {
        F2 f = fn;
        const double empty = none;
        vm.Method(m, name, [f, empty, firstTwo, pow2 = pow2](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
            const std::vector<double> v = firstTwo(vm, args);
            if (v.empty())
                return empty;
            // A missing second argument is NaN (which pow(1, NaN) still answers 1 for).
            const double y = v.size() < 2 ? kNaN : v[1];
            // Any NaN operand gives NaN, except for pow, which leaves it to std::pow. So
            // Math.max(3) gives NaN.
            if (f != pow2 && (std::isnan(v[0]) || std::isnan(y)))
                return kNaN;
            return f(v[0], y);
        });
    }
    // The arguments are converted and then discarded. The player's random integer is reduced
    // modulo the constant and divided by the same constant, so the result is at least 0 and below
    // 1.
    vm.Method(m, "random", [firstTwo](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        firstTwo(vm, args);
        return static_cast<double>(vm.Player().Random() % 1000000007ull) / 1000000007.0;
    });
}

void Avm1Builtins::InstallDate(Avm1Vm& vm, Avm1Object* g)
{
    Avm1Object* dp = vm.m_dateProto;
    // Dates count milliseconds in UTC; local time is UTC for a headless player.
    Ctor(vm, g, "Date", dp, [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // With no arguments the date is the player's wall clock; a single argument is taken as
        // milliseconds since the epoch.
        double t = vm.Player().WallClockMs();
        if (args.size() == 1) {
            t = vm.ToNumber(args[0]);
        } else if (args.size() >= 2) {
            // Two or more arguments are year, month counted from 0, day (default 1), hours,
            // minutes, seconds and milliseconds. Years 0 to 99 mean 1900 to 1999, and timegm
            // normalises out-of-range fields, so month 12 rolls into January of the following
            // year.
            double part[7] = {0, 0, 1, 0, 0, 0, 0};
            for (size_t i = 0; i < 7 && i < args.size(); ++i)
                part[i] = vm.ToNumber(args[i]);
            if (part[0] >= 0 && part[0] < 100)
                part[0] += 1900;
            std::tm tm{};
            tm.tm_year = int(part[0]) - 1900;
            tm.tm_mon = int(part[1]);
            tm.tm_mday = int(part[2]);
            tm.tm_hour = int(part[3]);
            tm.tm_min = int(part[4]);
            tm.tm_sec = int(part[5]);
            // The int casts truncate every field except milliseconds, which are added to the whole
            // seconds as given.
            t = static_cast<double>(timegm(&tm)) * 1000 + part[6];
        }
        // As a constructor on an object whose prototype is Date.prototype, this turns that object
        // into a Date holding t. A plain call returns t converted to a string of its number, not a
        // formatted date.
        if (self && self->proto == vm.m_dateProto) {
            self->kind = Avm1Object::Kind::Date;
            self->className = "Date";
            self->primitive = Avm1Value(t);
            return Avm1Value(self);
        }
        return vm.ToString(Avm1Value(t));
    });
    // Pairs each getter name with a field index. Local and UTC getters share an index because both
    // read the time in UTC.
    auto field = [](const char* name, int which) {
        return std::pair<const char*, int>{name, which};
    };
    for (auto [name, which] : {field("getFullYear", 0), field("getMonth", 1), field("getDate", 2), field("getHours", 3),
                               field("getMinutes", 4), field("getSeconds", 5), field("getMilliseconds", 6),
                               field("getDay", 7), field("getYear", 8), field("getUTCFullYear", 0),
                               field("getUTCMonth", 1), field("getUTCDate", 2), field("getUTCHours", 3),
                               field("getUTCMinutes", 4), field("getUTCSeconds", 5), field("getUTCMilliseconds", 6),
                               field("getUTCDay", 7)}) {
        int w = which;
        // Non-Date receivers and NaN times give NaN. Seconds are floored, so -1 ms falls in the
        // last second before the epoch, with 999 milliseconds.
        vm.Method(dp, name, [w](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
            if (!self || self->kind != Avm1Object::Kind::Date || !self->primitive.IsNumber() || std::isnan(self->primitive.n))
                return kNaN;
            double t = self->primitive.n;
            std::time_t secs = static_cast<std::time_t>(std::floor(t / 1000));
            std::tm tm{};
            gmtime_r(&secs, &tm);
            switch (w) {
            case 0: return double(tm.tm_year + 1900);
            case 1: return double(tm.tm_mon);
            case 2: return double(tm.tm_mday);
            case 3: return double(tm.tm_hour);
            case 4: return double(tm.tm_min);
            case 5: return double(tm.tm_sec);
            // The double fmod keeps milliseconds in 0 to 999 for negative times: fmod(-1, 1000) is
            // -1, plus 1000 gives 999.
            case 6: return std::fmod(std::fmod(t, 1000) + 1000, 1000);
            case 7: return double(tm.tm_wday);
            // getYear, at index 8, returns the full year minus 1900.
            default: return double(tm.tm_year);
            }
        });
    }
    vm.Method(dp, "getTime", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        return self && self->kind == Avm1Object::Kind::Date ? self->primitive : Avm1Value(kNaN);
    });
    vm.Method(dp, "valueOf", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        return self && self->kind == Avm1Object::Kind::Date ? self->primitive : Avm1Value(kNaN);
    });
    // Always 0, matching the UTC local time the constructor uses.
    vm.Method(dp, "getTimezoneOffset", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return 0.0; });
    // Stores the converted argument as the new time, NaN included, and returns it. Non-Date
    // receivers are left alone and give undefined.
    vm.Method(dp, "setTime", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self || self->kind != Avm1Object::Kind::Date)
            return {};
        self->primitive = Avm1Value(vm.ToNumber(Arg(args, 0)));
        return self->primitive;
    });
    // Formats the time in UTC as weekday, month, day, time, "GMT+0000" and year. NaN times and
    // non-Dates give "Invalid Date".
    vm.Method(dp, "toString", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (!self || self->kind != Avm1Object::Kind::Date || std::isnan(self->primitive.n))
            return Avm1Value("Invalid Date");
        std::time_t secs = static_cast<std::time_t>(std::floor(self->primitive.n / 1000));
        std::tm tm{};
        gmtime_r(&secs, &tm);
        char buf[64];
        std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S GMT+0000 %Y", &tm);
        std::string s = buf;
        // Day of month without a leading zero.
        if (s.size() > 8 && s[8] == '0')
            s.erase(8, 1);
        return s;
    });
}

void Avm1Builtins::InstallGlobalFunctions(Avm1Vm& vm, Avm1Object* g)
{
    // Without an argument there is no number at all (not undefined's 0 of SWF 6 and older).
    vm.Method(g, "isNaN", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        return args.empty() || std::isnan(vm.ToNumber(args[0]));
    }, kDontEnum);
    // With no argument, isFinite is false. Otherwise it is true unless the conversion is NaN or
    // infinite.
    vm.Method(g, "isFinite", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        return !args.empty() && std::isfinite(vm.ToNumber(args[0]));
    }, kDontEnum);
    // Parses the longest decimal prefix after leading spaces, tabs and line breaks: an optional
    // sign, digits, an optional fraction, and an exponent only when it has digits. "  3.5e+x"
    // gives 3.5 and "-.5abc" gives -0.5, while "e5" or "." give NaN.
    vm.Method(g, "parseFloat", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        std::string s = vm.ToString(Arg(args, 0));
        size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
        size_t j = i;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t d0 = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        size_t nd = j - d0;
        if (j < s.size() && s[j] == '.') {
            size_t k = j + 1;
            while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
                ++k;
            nd += k - j - 1;
            j = k;
        }
        // At least one digit is needed, before or after the point; a lone sign or point is not a
        // number.
        if (nd == 0)
            return kNaN;
        if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
            size_t k = j + 1;
            if (k < s.size() && (s[k] == '+' || s[k] == '-'))
                ++k;
            size_t e0 = k;
            while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
                ++k;
            if (k > e0)
                j = k;
        }
        // strtod sees exactly the accepted prefix, so hexadecimal, infinity and nan spellings are
        // never read.
        return std::strtod(s.substr(i, j - i).c_str(), nullptr);
    }, kDontEnum);
    // A missing radix or radix 0 is chosen from the text: "0x" means 16 and skips the prefix, a 0
    // before another digit means 8, and anything else means 10. So "012" gives 10 and "-0x1A"
    // gives -26. An explicit radix 16 also skips "0x".
    vm.Method(g, "parseInt", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        std::string s = vm.ToString(Arg(args, 0));
        int radix = args.size() > 1 && !args[1].IsUndefined() ? vm.ToInt32(args[1]) : 0;
        size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            neg = s[i] == '-';
            ++i;
        }
        if (radix == 0) {
            if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                radix = 16;
                i += 2;
            } else if (i + 1 < s.size() && s[i] == '0' && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
                radix = 8;
            } else {
                radix = 10;
            }
        } else if (radix == 16 && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            i += 2;
        }
        // An explicit radix outside 2 to 36 makes the whole result NaN.
        if (radix < 2 || radix > 36)
            return kNaN;
        double v = 0;
        size_t digits = 0;
        for (; i < s.size(); ++i) {
            char c = s[i];
            // Letters of either case are digits 10 to 35. Any other character maps to 99, so the
            // test below ends the number there; parseInt("08") picks radix 8, stops at the 8, and
            // gives 0.
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
            if (d >= radix)
                break;
            v = v * radix + d;
            ++digits;
        }
        // Text without a single valid digit, such as "0x" alone, gives NaN.
        if (!digits)
            return kNaN;
        return neg ? -v : v;
    }, kDontEnum);
    // Keeps letters and digits and writes every other byte as % plus two upper-case hex digits. A
    // space becomes "%20", and each byte of a multi-byte UTF-8 character is escaped on its own.
    vm.Method(g, "escape", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        std::string s = vm.ToString(Arg(args, 0)), out;
        for (unsigned char c : s) {
            if (std::isalnum(c))
                out += static_cast<char>(c);
            else {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
        vm.CheckLength(out.size());
        return out;
    }, kDontEnum);
    // Decodes % followed by two hex digits into that byte and turns '+' into a space. A % without
    // two hex digits after it is kept as it is.
    vm.Method(g, "unescape", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        std::string s = vm.ToString(Arg(args, 0)), out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else if (s[i] == '+') {
                out += ' ';
            } else {
                out += s[i];
            }
        }
        return out;
    }, kDontEnum);
    // Returns the milliseconds the player reports as elapsed.
    vm.Method(g, "getTimer", [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value { return vm.Player().ElapsedMs(); }, kDontEnum);
    vm.Method(g, "updateAfterEvent", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; }, kDontEnum);
    // Traces undefined as "undefined" in every version, instead of its version-dependent
    // conversion.
    vm.Method(g, "trace", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        Avm1Value v = Arg(args, 0);
        vm.Trace(v.IsUndefined() ? std::string("undefined") : vm.ToString(v));
        return {};
    }, kDontEnum);
    // ASSetPropFlags(target, names, set, clear) changes only the low three bits of the property
    // flags. It clears first and then sets, so a bit named in both ends up set.
    vm.Method(g, "ASSetPropFlags", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        Avm1Value target = Arg(args, 0);
        if (!target.IsObject())
            return {};
        Avm1Object* o = target.o;
        const uint32_t setAll = static_cast<uint32_t>(vm.ToInt32(Arg(args, 2)));
        const uint32_t clearAll = static_cast<uint32_t>(vm.ToInt32(Arg(args, 3)));
        uint8_t set = static_cast<uint8_t>(setAll & 7);
        uint8_t clear = static_cast<uint8_t>(clearAll & 7);
        // Bits from 128 up hide the property from movies older than a version.
        constexpr uint16_t kVersionMask = 0xFF80;
        // Version bits are rewritten only when either argument carries one, so an ordinary call
        // keeps a property's version limits.
        const bool versions = ((setAll | clearAll) & kVersionMask) != 0;
        auto apply = [&](Avm1Property& p) {
            p.flags = static_cast<uint8_t>((p.flags & ~clear) | set);
            if (!versions)
                return;
            // After the clear and the set, the minimum version is the highest one among the set
            // bits; versionBits 0x480 gives version 7.
            p.versionBits = static_cast<uint16_t>(((p.versionBits & ~clearAll) | setAll) & kVersionMask);
            p.minVersion = 0;
            for (auto [bit, version] : {std::pair{0x80, 6}, {0x400, 7}, {0x1000, 8}, {0x2000, 9}, {0x4000, 10}})
                if (p.versionBits & bit)
                    p.minVersion = static_cast<uint8_t>(std::max<int>(p.minVersion, version));
        };
        // The name list can be null, which takes the object's own names; an array, whose elements
        // are converted; or a string split at commas, where "a,b" gives a and b and "" gives one
        // empty name. Names without an own property are skipped.
        std::vector<std::string> names;
        Avm1Value list = Arg(args, 1);
        if (list.IsNull()) {
            names = o->OwnNames(false);
        } else if (list.IsObject() && list.o->kind == Avm1Object::Kind::Array) {
            for (auto& v : list.o->elements)
                names.push_back(vm.ToString(v));
        } else {
            std::string s = vm.ToString(list);
            size_t p = 0;
            while (p <= s.size()) {
                size_t c = s.find(',', p);
                names.push_back(s.substr(p, c == std::string::npos ? std::string::npos : c - p));
                if (c == std::string::npos)
                    break;
                p = c + 1;
            }
        }
        for (const auto& n : names)
            if (Avm1Property* p = o->FindOwn(n))
                apply(*p);
        return {};
    }, kDontEnum);

    // Shared by setInterval and setTimeout. A function first argument is called directly, and an
    // object followed by a method name is called through that method. Anything else returns
    // undefined without scheduling.
    auto addInterval = [](Avm1Vm& vm, Avm1Args args, bool once) -> Avm1Value {
        if (args.empty())
            return {};
        Avm1Vm::Interval iv;
        size_t i = 0;
        if (args[0].IsObject() && args[0].o->kind == Avm1Object::Kind::Function) {
            iv.fn = args[0];
            i = 1;
        } else if (args[0].IsObject() && args.size() >= 2) {
            iv.self = args[0].o;
            iv.method = vm.ToString(args[1]);
            i = 2;
        } else {
            return {};
        }
        // Arguments after the delay are stored and passed on each call.
        double ms = i < args.size() ? vm.ToNumber(args[i]) : 0;
        ++i;
        for (; i < args.size(); ++i)
            iv.args.push_back(args[i]);
        // The delay becomes whole frames at the movie's rate, rounded up, with at least one frame;
        // 100 ms at 24 fps is 2.4, so 3 frames. The small epsilon keeps an exact product such as
        // 1000 ms at 12 fps at 12 instead of rounding up from float error. A non-finite delay is
        // one frame.
        double fps = vm.Player().FrameRate();
        int frames = std::isfinite(ms) ? Avm1ClampInt(std::ceil(ms * fps / 1000.0 - 1e-9)) : 1;
        iv.periodFrames = std::max(1, frames);
        // The id is taken before the capacity check, so a rejected request still uses one up.
        iv.id = vm.m_nextInterval++;
        // The due frame counts from the current frame clock. The once case is then stored as a
        // negative period, with the frame count as its magnitude.
        iv.due = vm.m_frameClock + iv.periodFrames;
        if (once)
            iv.periodFrames = -iv.periodFrames;
        // At most 1000 timers are held at once; further requests return undefined.
        if (vm.m_intervals.size() >= 1000)
            return {};
        vm.m_intervals.push_back(std::move(iv));
        return static_cast<double>(vm.m_intervals.back().id);
    };
    vm.Method(g, "setInterval", [addInterval](Avm1Vm& vm, Avm1Object*, Avm1Args args) { return addInterval(vm, args, false); }, kDontEnum);
    vm.Method(g, "setTimeout", [addInterval](Avm1Vm& vm, Avm1Object*, Avm1Args args) { return addInterval(vm, args, true); }, kDontEnum);
    // Removes every timer with the converted id, so clearInterval and clearTimeout can each cancel
    // either kind. An unknown id does nothing.
    auto clear = [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        int id = vm.ToInt32(Arg(args, 0));
        std::erase_if(vm.m_intervals, [id](const Avm1Vm::Interval& iv) { return iv.id == id; });
        return {};
    };
    vm.Method(g, "clearInterval", clear, kDontEnum);
    vm.Method(g, "clearTimeout", clear, kDontEnum);

    // Error
    Avm1Object* ep = vm.m_errorProto;
    // Sets an own message only when one is given and is not undefined; otherwise message is
    // inherited from Error.prototype as "Error".
    Ctor(vm, g, "Error", ep, [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (self && !args.empty() && !args[0].IsUndefined())
            self->SetOwn("message", Avm1Value(vm.ToString(args[0])));
        return Avm1Value(self);
    });
    ep->SetOwn("message", Avm1Value("Error"), kDontEnum);
    ep->SetOwn("name", Avm1Value("Error"), kDontEnum);
    // Reads message through Get, so an own message overrides the prototype's.
    vm.Method(ep, "toString", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        return vm.ToString(vm.Get(self, "message"));
    });

    // AsBroadcaster
    Avm1Object* bc = vm.NewFunction([](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; }, vm.NewObject());
    // AsBroadcaster is a callable that does nothing. The three methods below are single function
    // objects, shared by the broadcaster itself and by every object that initialize prepares.
    g->SetOwn("AsBroadcaster", Avm1Value(bc), kDontEnum);
    // Adds to this object's _listeners array, and returns false when that array is missing. An
    // object already listed is not added twice. Non-object values are appended every time, since
    // the duplicate test compares objects only.
    auto addListener = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self)
            return false;
        Avm1Value l = vm.Get(self, "_listeners");
        if (!l.IsObject() || l.o->kind != Avm1Object::Kind::Array)
            return false;
        Avm1Value v = Arg(args, 0);
        for (auto& e : l.o->elements)
            if (e.IsObject() && v.IsObject() && e.o == v.o)
                return true;
        l.o->elements.push_back(v);
        return true;
    });
    auto removeListener = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self)
            return false;
        Avm1Value l = vm.Get(self, "_listeners");
        if (!l.IsObject() || l.o->kind != Avm1Object::Kind::Array)
            return false;
        Avm1Value v = Arg(args, 0);
        auto& el = l.o->elements;
        // The first listener strictly equal to the argument (null and numbers too).
        auto same = [](const Avm1Value& a, const Avm1Value& b) {
            if (a.kind != b.kind)
                return false;
            switch (a.kind) {
            case Avm1Value::Kind::Object: return a.o == b.o;
            case Avm1Value::Kind::Number: return a.n == b.n;
            case Avm1Value::Kind::String: return a.s == b.s;
            case Avm1Value::Kind::Bool: return a.b == b.b;
            default: return true;
            }
        };
        // Only the first match is removed, so a value listed twice needs two calls. Returns false
        // when nothing matched.
        for (size_t i = 0; i < el.size(); ++i)
            if (same(el[i], v)) {
                el.erase(el.begin() + long(i));
                return true;
            }
        return false;
    });
    // The method name is converted once and looked up on each object listener with Get. It is
    // called with the listener as this and with the remaining arguments.
    auto broadcast = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!self || args.empty())
            return {};
        Avm1Value l = vm.Get(self, "_listeners");
        if (!l.IsObject() || l.o->kind != Avm1Object::Kind::Array)
            return {};
        std::string name = vm.ToString(args[0]);
        // Iterates over a copy, so listeners added or removed during a broadcast take effect from
        // the next one.
        auto listeners = l.o->elements;
        for (auto& e : listeners)
            if (e.IsObject())
                vm.Call(vm.Get(e.o, name), e.o, args.subspan(1));
        // Returns true when there was at least one listener, even if none had the method, and
        // undefined otherwise.
        return listeners.empty() ? Avm1Value() : Avm1Value(true);
    });
    bc->SetOwn("addListener", Avm1Value(addListener), kDontEnum);
    bc->SetOwn("removeListener", Avm1Value(removeListener), kDontEnum);
    bc->SetOwn("broadcastMessage", Avm1Value(broadcast), kDontEnum);
    // initialize gives the target a fresh, hidden _listeners array and the three shared functions,
    // replacing any it already had.
    vm.Method(bc, "initialize", [addListener, removeListener, broadcast](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        Avm1Value t = Arg(args, 0);
        if (!t.IsObject())
            return {};
        t.o->SetOwn("_listeners", Avm1Value(vm.NewArray()), kDontEnum);
        t.o->SetOwn("addListener", Avm1Value(addListener), kDontEnum);
        t.o->SetOwn("removeListener", Avm1Value(removeListener), kDontEnum);
        t.o->SetOwn("broadcastMessage", Avm1Value(broadcast), kDontEnum);
        return {};
    });
    // The shared functions are also recorded in m_extraRoots, apart from the AsBroadcaster
    // properties a script may overwrite.
    vm.m_extraRoots.push_back(addListener);
    vm.m_extraRoots.push_back(removeListener);
    vm.m_extraRoots.push_back(broadcast);
}

void Avm1Builtins::InstallHostObjects(Avm1Vm& vm, Avm1Object* g)
{
    // Creates a global object and makes it a broadcaster through AsBroadcaster.initialize, looked
    // up on the global, so InstallGlobalFunctions must run before this.
    auto broadcaster = [&](const char* name) {
        Avm1Object* o = vm.NewObject();
        g->SetOwn(name, Avm1Value(o), kDontEnum);
        Avm1Value init = vm.Get(vm.Get(g, "AsBroadcaster").o, "initialize");
        Avm1Value args[] = {Avm1Value(o)};
        vm.Call(init, nullptr, args);
        return o;
    };
    Avm1Object* key = broadcaster("Key");
    const uint8_t fixed = kDontEnum | kDontDelete | kReadOnly;
    // Key-code constants, read-only on Key.
    for (auto [name, code] : {std::pair{"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46},
                              {"DOWN", 40}, {"END", 35}, {"ENTER", 13}, {"ESCAPE", 27}, {"HOME", 36}, {"INSERT", 45},
                              {"LEFT", 37}, {"PGDN", 34}, {"PGUP", 33}, {"RIGHT", 39}, {"SHIFT", 16}, {"SPACE", 32},
                              {"TAB", 9}, {"UP", 38}})
        key->SetOwn(name, Avm1Value(code), fixed);
    // isDown, getCode and getAscii ask the player for its key state; isToggled always reports
    // false.
    vm.Method(key, "isDown", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        return vm.Player().KeyDown(vm.ToInt32(Arg(args, 0)));
    });
    vm.Method(key, "getCode", [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value { return double(vm.Player().LastKeyCode()); });
    vm.Method(key, "getAscii", [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value { return double(vm.Player().LastKeyAscii()); });
    vm.Method(key, "isToggled", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return false; });

    Avm1Object* mouse = broadcaster("Mouse");
    // show and hide only return the numbers 0 and 1.
    vm.Method(mouse, "show", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return 0.0; });
    vm.Method(mouse, "hide", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return 1.0; });

    Avm1Object* stage = broadcaster("Stage");
    // width and height are getters with no setter; they read the player's stage size on each
    // access.
    Avm1Property& w = stage->SetOwn("width", Avm1Value(), kDontEnum | kDontDelete);
    w.getter = vm.NewFunction([](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value { return vm.Player().StageWidth(); });
    Avm1Property& h = stage->SetOwn("height", Avm1Value(), kDontEnum | kDontDelete);
    h.getter = vm.NewFunction([](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value { return vm.Player().StageHeight(); });
    stage->SetOwn("scaleMode", Avm1Value("showAll"), kDontEnum);
    stage->SetOwn("align", Avm1Value(""), kDontEnum);
    stage->SetOwn("showMenu", Avm1Value(true), kDontEnum);

    // System.capabilities holds fixed answers rather than values queried from the host.
    Avm1Object* system = vm.NewObject();
    g->SetOwn("System", Avm1Value(system), kDontEnum);
    Avm1Object* caps = vm.NewObject();
    system->SetOwn("capabilities", Avm1Value(caps), kDontEnum);
    caps->SetOwn("os", Avm1Value("Linux"));
    caps->SetOwn("playerType", Avm1Value("StandAlone"));
    caps->SetOwn("language", Avm1Value("en"));
    caps->SetOwn("hasAudio", Avm1Value(false));
    system->SetOwn("useCodepage", Avm1Value(false));
}

// The prototypes are created before the global object and before any installer, because the
// installers attach methods to them and use them as constructor prototypes. Object.prototype has
// no prototype, and Function.prototype derives from it.
void Avm1Builtins::Install(Avm1Vm& vm)
{
    vm.m_objectProto = vm.Alloc(Avm1Object::Kind::Plain, nullptr);
    vm.m_objectProto->className = "Object";
    vm.m_functionProto = vm.Alloc(Avm1Object::Kind::Plain, vm.m_objectProto);
    vm.m_arrayProto = vm.NewObject();
    vm.m_stringProto = vm.NewObject();
    vm.m_numberProto = vm.NewObject();
    vm.m_booleanProto = vm.NewObject();
    vm.m_errorProto = vm.NewObject();
    vm.m_dateProto = vm.NewObject();
    // The global object is no Object instance: it has no prototype.
    Avm1Object* g = vm.Alloc(Avm1Object::Kind::Plain, nullptr);
    g->className = "Object";
    vm.m_global = g;
    // Order matters: InstallHostObjects calls AsBroadcaster.initialize, which
    // InstallGlobalFunctions defines.
    InstallObject(vm, g);
    InstallArray(vm, g);
    InstallString(vm, g);
    InstallNumberBoolean(vm, g);
    InstallMath(vm, g);
    InstallDate(vm, g);
    InstallGlobalFunctions(vm, g);
    InstallHostObjects(vm, g);
    Avm1InstallXml(vm, g);
    Avm1InstallHostClasses(vm, g);
    Avm1InstallNatives(vm, g);
    // NaN and Infinity are hidden and undeletable but not read-only.
    g->SetOwn("NaN", kNaN, kDontEnum | kDontDelete);
    g->SetOwn("Infinity", std::numeric_limits<double>::infinity(), kDontEnum | kDontDelete);
}

// The machine's entry point for building its globals; all the work is done by
// Avm1Builtins::Install.
void Avm1Vm::InstallGlobals() { Avm1Builtins::Install(*this); }

} // namespace fnk::swf
