// The table of native functions by number: ASnative(table, index) answers
// a function that runs native `index` of `table`, and ASSetNative /
// ASSetNativeAccessor put such functions on an object as methods or as
// getter/setter pairs. The numbers are those the player's own class setup
// used; tables this player does not know answer functions that do nothing.
#include "Avm1Extras.h"
#include "Avm1Vm.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace fnk::swf {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// The Math table: index i is the function of that name.
constexpr std::array<const char*, 18> kMathTable = {"abs",   "min",  "max",   "sin",  "cos",  "atan2",
                                                    "tan",   "exp",  "log",   "sqrt", "round", "random",
                                                    "floor", "ceil", "atan",  "asin", "acos", "pow"};
constexpr int kMathTableId = 200;

/// flash.filters.ConvolutionFilter's properties: property k reads with
/// native 2k+1 and writes with native 2k+2 (0 is the constructor).
constexpr std::array<const char*, 9> kConvolutionProperties = {
    "matrixX", "matrixY", "matrix", "divisor", "bias", "preserveAlpha", "clamp", "color", "alpha"};
constexpr int kConvolutionTableId = 1109;

/// Bounds what a script can make ASSetNative / ASSetNativeAccessor define.
constexpr size_t kMaxNamesPerCall = 4096;

struct NativeTable {
    std::map<std::pair<int, int>, Avm1Native> entries;
};

Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

bool IsInstanceOfPackaged(Avm1Vm& vm, Avm1Object* self, const char* package, const char* cls)
{
    if (!self)
        return false;
    Avm1Value flash = vm.Get(vm.Global(), "flash");
    if (!flash.IsObject())
        return false;
    Avm1Value pkg = vm.Get(flash.o, package);
    if (!pkg.IsObject())
        return false;
    Avm1Value ctor = vm.Get(pkg.o, cls);
    return ctor.IsObject() && vm.InstanceOf(Avm1Value(self), ctor.o);
}

void FillMath(Avm1Vm& vm, NativeTable& table)
{
    Avm1Value math = vm.Get(vm.Global(), "Math");
    if (!math.IsObject())
        return;
    for (size_t i = 0; i < kMathTable.size(); ++i) {
        Avm1Value fn = vm.Get(math.o, kMathTable[i]);
        if (fn.IsObject() && fn.o->native)
            table.entries[{kMathTableId, static_cast<int>(i)}] = fn.o->native;
    }
}

void FillConvolutionAccessors(NativeTable& table)
{
    for (size_t k = 0; k < kConvolutionProperties.size(); ++k) {
        const std::string name = kConvolutionProperties[k];
        const int getter = static_cast<int>(2 * k + 1);
        table.entries[{kConvolutionTableId, getter}] = [name](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
            if (!IsInstanceOfPackaged(vm, self, "filters", "ConvolutionFilter"))
                return {};
            return vm.Get(self, name);
        };
        table.entries[{kConvolutionTableId, getter + 1}] = [name](Avm1Vm& vm, Avm1Object* self,
                                                                  Avm1Args args) -> Avm1Value {
            if (!args.empty() && IsInstanceOfPackaged(vm, self, "filters", "ConvolutionFilter"))
                vm.Set(self, name, args[0]);
            return {};
        };
    }
}

/// What native (table, index) does when the table has no such entry: the
/// Math table converts its first two arguments as every Math function does
/// and answers NaN; other tables do nothing.
Avm1Value Unknown(Avm1Vm& vm, int table, Avm1Args args)
{
    if (table != kMathTableId)
        return {};
    for (size_t i = 0; i < args.size() && i < 2; ++i)
        vm.ToNumber(args[i]);
    return kNaN;
}

Avm1Object* NativeFunction(Avm1Vm& vm, const std::shared_ptr<const NativeTable>& table, int t, int i)
{
    return vm.NewFunction([table, t, i](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        auto it = table->entries.find({t, i});
        if (it == table->entries.end())
            return Unknown(vm, t, args);
        return it->second(vm, self, args);
    });
}

/// The names of an ASSetNative list, empty names kept (they take their numbers all the same).
std::vector<std::string> SplitNames(const std::string& list)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (names.size() < kMaxNamesPerCall) {
        size_t comma = list.find(',', start);
        names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return names;
}

} // namespace

void Avm1InstallNatives(Avm1Vm& vm, Avm1Object* g)
{
    auto table = std::make_shared<NativeTable>();
    FillMath(vm, *table);
    FillConvolutionAccessors(*table);
    std::shared_ptr<const NativeTable> shared = table;

    vm.Method(g, "ASnative", [shared](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        const int t = Avm1ClampInt(vm.ToNumber(Arg(args, 0)));
        const int i = Avm1ClampInt(vm.ToNumber(Arg(args, 1)));
        return Avm1Value(NativeFunction(vm, shared, t, i));
    });
    // ASSetNative(object, table, "a,b,c", first): methods first, first+1, ...
    vm.Method(g, "ASSetNative", [shared](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        Avm1Value target = Arg(args, 0);
        if (!target.IsObject())
            return {};
        const int t = Avm1ClampInt(vm.ToNumber(Arg(args, 1)));
        const std::vector<std::string> names = SplitNames(vm.ToString(Arg(args, 2)));
        int index = Avm1ClampInt(vm.ToNumber(Arg(args, 3)));
        for (const std::string& name : names) {
            if (!name.empty())
                vm.Set(target.o, name, Avm1Value(NativeFunction(vm, shared, t, index)));
            ++index;
        }
        return {};
    });
    // ASSetNativeAccessor(object, table, "a,b,c", first): property k reads
    // with first+2k and writes with first+2k+1.
    vm.Method(g, "ASSetNativeAccessor", [shared](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        Avm1Value target = Arg(args, 0);
        if (!target.IsObject())
            return {};
        const int t = Avm1ClampInt(vm.ToNumber(Arg(args, 1)));
        const std::vector<std::string> names = SplitNames(vm.ToString(Arg(args, 2)));
        int index = Avm1ClampInt(vm.ToNumber(Arg(args, 3)));
        for (const std::string& name : names) {
            if (!name.empty()) {
                Avm1Property* existing = target.o->FindOwn(name);
                Avm1Property& p = existing ? *existing : target.o->SetOwn(name, Avm1Value());
                p.getter = NativeFunction(vm, shared, t, index);
                p.setter = NativeFunction(vm, shared, t, index + 1);
            }
            index += 2;
        }
        return {};
    });
}

} // namespace fnk::swf
