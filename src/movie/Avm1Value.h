#pragma once
// Values and objects of the ActionScript 1/2 machine. Objects live in the
// machine's heap (Avm1Vm owns them and collects the unreachable ones between
// frames), so values hold plain pointers to them.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace fnk::swf {

class Avm1Object;
class Avm1Vm;
class SwfTimelineInstance;

/// Bytes of text and elements copied or walked on this thread since the
/// machine last charged them: a script buys such work by the megabyte with
/// one action (a long string appended to, read or copied again and again),
/// so the machine charges it to the frame's budget (Avm1Vm::Run).
inline thread_local uint64_t tAvm1WorkBytes = 0;

inline void Avm1CountWorkBytes(uint64_t n) { tAvm1WorkBytes += n; }

struct Avm1Value {
    enum class Kind : uint8_t { Undefined, Null, Bool, Number, String, Object };
    Kind kind = Kind::Undefined;
    bool b = false;
    double n = 0;
    std::string s;
    Avm1Object* o = nullptr;

    Avm1Value() = default;
    Avm1Value(const Avm1Value& v) : kind(v.kind), b(v.b), n(v.n), s(v.s), o(v.o) { Avm1CountWorkBytes(s.size()); }
    Avm1Value(Avm1Value&&) noexcept = default;
    Avm1Value& operator=(const Avm1Value& v)
    {
        kind = v.kind;
        b = v.b;
        n = v.n;
        s = v.s;
        o = v.o;
        Avm1CountWorkBytes(s.size());
        return *this;
    }
    Avm1Value& operator=(Avm1Value&&) noexcept = default;
    ~Avm1Value() = default;
    static Avm1Value Null() { Avm1Value v; v.kind = Kind::Null; return v; }
    Avm1Value(bool x) : kind(Kind::Bool), b(x) {}
    Avm1Value(double x) : kind(Kind::Number), n(x) {}
    Avm1Value(int x) : kind(Kind::Number), n(x) {}
    Avm1Value(std::string x) : kind(Kind::String), s(std::move(x)) {}
    Avm1Value(const char* x) : kind(Kind::String), s(x) {}
    Avm1Value(Avm1Object* x) : kind(x ? Kind::Object : Kind::Undefined), o(x) {}

    bool IsUndefined() const { return kind == Kind::Undefined; }
    bool IsNull() const { return kind == Kind::Null; }
    bool IsNullish() const { return kind == Kind::Undefined || kind == Kind::Null; }
    bool IsObject() const { return kind == Kind::Object; }
    bool IsString() const { return kind == Kind::String; }
    bool IsNumber() const { return kind == Kind::Number; }
};

/// ASSetPropFlags bits.
enum Avm1PropFlags : uint8_t {
    kDontEnum = 1, kDontDelete = 2, kReadOnly = 4,
    /// Enumeration lists the property even in versions that cannot read it.
    kListedInEveryVersion = 8,
};

struct Avm1Property {
    Avm1Value value;
    Avm1Object* getter = nullptr;  ///< addProperty accessors
    Avm1Object* setter = nullptr;
    uint8_t flags = 0;
    /// Smallest SWF version that sees the property (0 = every version).
    uint8_t minVersion = 0;
    /// The version bits ASSetPropFlags gave it (128 and above), whence minVersion.
    uint16_t versionBits = 0;
};

using Avm1Args = std::span<const Avm1Value>;
using Avm1Native = std::function<Avm1Value(Avm1Vm& vm, Avm1Object* self, Avm1Args args)>;

/// A function defined by DefineFunction or DefineFunction2.
struct Avm1Script {
    std::shared_ptr<const std::vector<uint8_t>> data;  ///< holds the code bytes alive
    size_t offset = 0, length = 0;
    std::string name;
    uint8_t version = 0;
    bool v2 = false;
    uint8_t registerCount = 0;
    uint16_t flags = 0;  ///< DefineFunction2 preload/suppress flags
    std::vector<std::pair<uint8_t, std::string>> params;  ///< register (0 = none), name
    std::vector<Avm1Object*> scope;                       ///< closure scope chain
    std::shared_ptr<const std::vector<std::string>> pool; ///< constant pool at definition
    std::weak_ptr<SwfTimelineInstance> base;               ///< timeline of the definition
};

/// Native state of a built-in object (an XML node, a bitmap): what it holds
/// beyond properties. The collector reaches the objects it names.
class Avm1Host {
public:
    virtual ~Avm1Host() = default;
    virtual void ForEachObject(const std::function<void(Avm1Object*)>& visit) = 0;
};

struct Avm1Watch {
    Avm1Object* callback = nullptr;
    Avm1Value userData;
};

/// Which elements of an array were assigned, and in what order, once that
/// is no longer 0, 1, 2, ... (an index was skipped or deleted). Enumeration
/// lists assigned elements only, the newest first.
struct Avm1ElementOrder {
    std::vector<uint32_t> stamp;                       ///< per index; 0 = never assigned (a hole)
    std::vector<std::pair<uint32_t, uint32_t>> order;  ///< (index, stamp) oldest first
    uint32_t next = 1;

    /// Starts from `dense` elements assigned in index order.
    explicit Avm1ElementOrder(size_t dense);
    void Assign(size_t index);
    void Remove(size_t index);
    /// Assigned indexes of an array of `size` elements, newest first
    /// (elements past the ones tracked count as appended after them).
    std::vector<size_t> NewestFirst(size_t size) const;
};

class Avm1Object {
public:
    enum class Kind : uint8_t { Plain, Function, Array, Clip, Boxed, Date };

    Avm1Object(Kind kind, Avm1Object* proto, bool caseSensitive) : kind(kind), proto(proto), m_cs(caseSensitive) {}

    Kind kind;
    Avm1Object* proto = nullptr;  ///< __proto__
    bool marked = false;
    bool protoDeleted = false;    ///< `delete o.__proto__` hid the link from that name

    // Function
    Avm1Native native;
    std::shared_ptr<Avm1Script> script;
    Avm1Object* nativeConstructor = nullptr;  ///< what `new` calls when it differs from the plain call
    /// A `super` object: how many prototype links below its `this` its home
    /// lies (it follows them again at each use); -1 keeps the home it was made with.
    int16_t superDepth = -1;
    // Array
    std::vector<Avm1Value> elements;
    /// Null while every element was assigned in index order.
    std::unique_ptr<Avm1ElementOrder> elementOrder;
    // Boxed String/Number/Boolean, Date time value
    Avm1Value primitive;
    std::string className;  ///< "String", "Number", "Boolean", "Object", ...
    // Clip
    std::weak_ptr<SwfTimelineInstance> clip;
    // watch()
    std::unordered_map<std::string, Avm1Watch> watches;
    // Set by `implements` / interfaces
    std::vector<Avm1Object*> interfaces;
    // Native state of built-in objects (XML nodes, bitmaps), or null.
    std::shared_ptr<Avm1Host> host;

    /// Own property slot, or null.
    Avm1Property* FindOwn(const std::string& name);
    const Avm1Property* FindOwn(const std::string& name) const;
    /// Creates or replaces the value of an own property (keeps its flags).
    Avm1Property& SetOwn(const std::string& name, Avm1Value v, uint8_t flags = 0);
    bool DeleteOwn(const std::string& name);
    /// Own property names in enumeration order (newest first), enumerable only when asked.
    std::vector<std::string> OwnNames(bool enumerableOnly) const;
    bool CaseSensitive() const { return m_cs; }
    size_t PropertyCount() const { return m_index.size(); }
    /// About the memory the object holds: itself, its properties, elements
    /// and their text (native state of hosts left out: those bound their own).
    size_t Footprint() const;

    template <class F>
    void ForEachValue(F&& f)
    {
        for (auto& slot : m_slots)
            if (slot.alive) {
                f(slot.prop.value);
                if (slot.prop.getter)
                    f(Avm1Value(slot.prop.getter));
                if (slot.prop.setter)
                    f(Avm1Value(slot.prop.setter));
            }
    }

private:
    struct Slot {
        std::string name;
        Avm1Property prop;
        bool alive = true;
    };
    std::string Key(const std::string& name) const;

    std::vector<Slot> m_slots;
    std::unordered_map<std::string, uint32_t> m_index;
    bool m_cs;
};

} // namespace fnk::swf
