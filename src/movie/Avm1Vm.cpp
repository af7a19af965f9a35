/*
 * Runs ActionScript 1 and 2 bytecode for a SwfPlayer: property lookup through prototype chains
 * with accessors and watchers, version-dependent conversions and comparisons, calls, the action
 * loop and a mark-and-sweep collector. Run decodes actions from a Frame (code, scope chain,
 * registers, stack, target timeline), spends one unit of the per-frame budget per action, and
 * calls itself again for With and Try blocks. CallScript builds a new Frame and enters it through
 * Execute, which keeps m_frames as the stack of active frames. BeginFrame refills the budget each
 * frame, and Collect sweeps only while no frame is active.
 */
#include "Avm1Vm.h"

#include "Avm1Extras.h"
#include "Avm1Paths.h"
#include "Avm1Text.h"
#include "ByteReader.h"
#include "SwfLegacyText.h"
#include "SwfPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

namespace fnk::swf {

namespace {

/// The property number of GetProperty and SetProperty: a number that is
/// not a whole property number in range names no property at all.
int PropertyIndex(double d)
{
    // NaN fails both comparisons and lands here too; values in range are truncated toward zero, so
    // 12.7 names property 12 and -0.5 names property 0.
    if (!(d > -1 && d < 64))
        return -1;
    return static_cast<int>(d);
}

} // namespace


namespace {

// Folds case for the name comparisons that SWF 6 and earlier make without regard to case.
std::string Lower(const std::string& s) { return FoldCase(s); }

} // namespace

// One running body of code, with its own operand stack, registers and scope chain plus the
// timelines it acts on; the nested Run calls for With and Try share the same Frame.
struct Avm1Vm::Frame {
    std::span<const uint8_t> code;
    size_t pc = 0;
    // GetVariable and SetVariable search from the back; for timeline code, index 1 is the target
    // clip's object, which SetTarget replaces.
    std::vector<Avm1Object*> scope;  ///< bottom (global) to top
    Avm1Object* locals = nullptr;     ///< where `var` defines
    Avm1Value thisv;
    // Four registers for timeline code and DefineFunction bodies; DefineFunction2 bodies get the
    // count they declare.
    std::vector<Avm1Value> regs;
    // Replaced by each ConstantPool action and read by Push types 8 and 9; a function captures the
    // pool that is current when it is defined.
    std::shared_ptr<const std::vector<std::string>> pool;
    // target is the timeline that timeline actions and relative paths act on, and SetTarget
    // changes it; base stays the timeline the code belongs to.
    std::shared_ptr<SwfTimelineInstance> target;
    std::shared_ptr<SwfTimelineInstance> base;
    std::vector<Avm1Value> stack;
    Avm1Object* superObj = nullptr;
    // Set only for function bodies; many actions test it to tell function code from timeline code.
    Avm1Object* callee = nullptr;
    Avm1Value returnValue;
    // Counts the With blocks open in this frame; the With action skips its block once 16 are open.
    int withDepth = 0;
    bool targetLost = false;  ///< the last tellTarget named no clip

    Avm1Value Pop()
    {
        // Popping an empty stack gives undefined, so a script that pops too much reads undefined
        // instead of stopping.
        if (stack.empty())
            return {};
        Avm1Value v = std::move(stack.back());
        stack.pop_back();
        return v;
    }
    void Push(Avm1Value v)
    {
        // Past kAvm1MaxStack values the whole script stops with an abort, not with an exception
        // the script could catch.
        if (stack.size() >= kAvm1MaxStack)
            throw Avm1Abort{"stack overflow"};
        stack.push_back(std::move(v));
    }
};

namespace {

// Shared by every machine and read only when one is constructed, so a new limit applies to
// machines made afterwards.
std::atomic<uint64_t> g_instructionsPerFrame{kAvm1MaxInstructionsPerFrame};

} // namespace

void Avm1Vm::LimitInstructionsPerFrame(uint64_t n)
{
    // A requested limit above kAvm1MaxInstructionsPerFrame is cut to it, so the limit can only be
    // lowered.
    g_instructionsPerFrame = std::min(n, kAvm1MaxInstructionsPerFrame);
}

// The budget starts full, so scripts that run before the first BeginFrame still have a frame's
// worth of actions.
Avm1Vm::Avm1Vm(SwfPlayer& player, uint8_t version, std::shared_ptr<const std::vector<uint8_t>> data)
    : m_player(player), m_version(version), m_data(std::move(data)), m_frameBudget(g_instructionsPerFrame),
      m_budget(m_frameBudget)
{
    InstallGlobals();
    InstallClip();
    InstallText();
}

Avm1Vm::~Avm1Vm() = default;

// Matches the case rule of objects: Alloc makes objects case-sensitive exactly when m_version is 7
// or more, and CallScript only raises the version to 5, so the two rules never disagree within a
// call.
std::string Avm1Vm::Key(const std::string& s) const { return m_version >= 7 ? s : Lower(s); }

// ---------------------------------------------------------------- objects

int Avm1Vm::HookDepth(Avm1Object* o, const std::string& name) const
{
    // Counts the getter, setter and watch calls now running for this object and name; zero when
    // none are running.
    auto it = m_hookDepth.find({o, Key(name)});
    return it == m_hookDepth.end() ? 0 : it->second;
}

// Counting up here and down in the destructor keeps the count right when a hook throws; an entry
// that falls to zero is erased, so the map holds only running hooks.
Avm1Vm::HookScope::HookScope(Avm1Vm& vm, Avm1Object* o, const std::string& name)
    : m_depths(vm.m_hookDepth), m_key(o, vm.Key(name))
{
    ++m_depths[m_key];
}

Avm1Vm::HookScope::~HookScope()
{
    auto it = m_depths.find(m_key);
    // The entry may already be gone, because Delete erases the count of a property deleted while
    // its hook ran.
    if (it != m_depths.end() && --it->second <= 0)
        m_depths.erase(it);
}

// Case sensitivity is fixed here from the running version. Every allocation advances
// m_sinceCollect, which lets Collect sweep after 4096 of them; past kAvm1MaxObjects the script is
// aborted.
Avm1Object* Avm1Vm::Alloc(Avm1Object::Kind kind, Avm1Object* proto)
{
    if (m_heap.size() >= kAvm1MaxObjects)
        throw Avm1Abort{"too many objects"};
    m_heap.push_back(std::make_unique<Avm1Object>(kind, proto, m_version >= 7));
    ++m_sinceCollect;
    return m_heap.back().get();
}

Avm1Object* Avm1Vm::NewObject(Avm1Object* proto)
{
    // A null prototype means Object.prototype here; objects with no prototype at all are made with
    // Alloc directly, as CallScript does for activations.
    Avm1Object* o = Alloc(Avm1Object::Kind::Plain, proto ? proto : m_objectProto);
    o->className = "Object";
    return o;
}

Avm1Object* Avm1Vm::NewArray(std::vector<Avm1Value> items)
{
    Avm1Object* o = Alloc(Avm1Object::Kind::Array, m_arrayProto);
    o->className = "Array";
    o->elements = std::move(items);
    return o;
}

Avm1Object* Avm1Vm::NewFunction(Avm1Native fn, Avm1Object* proto)
{
    Avm1Object* o = Alloc(Avm1Object::Kind::Function, m_functionProto);
    o->className = "Function";
    o->native = std::move(fn);
    // A function made without a prototype object gets no prototype property at all.
    if (proto)
        o->SetOwn("prototype", proto, kDontEnum | kDontDelete);
    return o;
}

Avm1Object* Avm1Vm::NewBoxed(const Avm1Value& p)
{
    // Anything but a string or a number gets the Boolean prototype and class; ToObject passes only
    // strings, numbers and booleans.
    Avm1Object* proto = p.kind == Avm1Value::Kind::String   ? m_stringProto
                        : p.kind == Avm1Value::Kind::Number ? m_numberProto
                                                            : m_booleanProto;
    Avm1Object* o = Alloc(Avm1Object::Kind::Boxed, proto);
    o->className = p.kind == Avm1Value::Kind::String ? "String" : p.kind == Avm1Value::Kind::Number ? "Number" : "Boolean";
    o->primitive = p;
    // A boxed string's length counts UTF-16 units and cannot be written, deleted or enumerated.
    if (p.kind == Avm1Value::Kind::String)
        o->SetOwn("length", static_cast<double>(Utf16Length(p.s)), kDontEnum | kDontDelete | kReadOnly);
    return o;
}

void Avm1Vm::Method(Avm1Object* o, const std::string& name, Avm1Native fn, uint8_t flags)
{
    o->SetOwn(name, NewFunction(std::move(fn)), flags);
}

namespace {

bool IsIndex(const std::string& s, size_t& index)
{
    // Accepts only canonical decimal indexes: at most nine digits, so the value stays below 10^9,
    // and no leading zero. "7" and "0" pass, while "07", "-1", "1e3" and "" do not.
    if (s.empty() || s.size() > 9)
        return false;
    size_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + size_t(c - '0');
    }
    if (s.size() > 1 && s[0] == '0')
        return false;
    index = v;
    return true;
}

} // namespace

Avm1Value Avm1Vm::Get(Avm1Object* o, const std::string& name)
{
    if (!o)
        return {};
    // The size test spares the string comparisons for most names; before SWF 7, any spelling of
    // __proto__ reaches the link.
    if (name.size() == 9 && (name == "__proto__" || (m_version < 7 && Lower(name) == "__proto__"))) {
        // `super` stands for the prototype it looks through: its link is that one's.
        if (o->className == "super" && o->kind == Avm1Object::Kind::Plain) {
            // A super object's proto is the prototype above the method's home, so its __proto__
            // reads one link further up, once RefreshSuper has followed the chain from `this`
            // again.
            RefreshSuper(o);
            return o->proto && o->proto->proto ? Avm1Value(o->proto->proto) : Avm1Value();
        }
        // Hidden link, but a property of that name shadows it.
        if (Avm1Property* p = o->FindOwn(name))
            return p->value;
        // A delete hides only the exact spelling; before SWF 7, other spellings still read the
        // link.
        if (o->protoDeleted && name == "__proto__")
            return {};
        // An object with no link reads null here, not undefined.
        return o->proto ? Avm1Value(o->proto) : Avm1Value::Null();
    }
    Avm1Object* cur = o;
    for (int hops = 0; cur; ++hops, cur = cur->proto) {
        // A chain this long is a loop: the player stops the script.
        if (hops >= 256)
            throw Avm1Abort{"prototype chain too long"};
        // length answers even from an array found up the chain, but element indexes answer only
        // from the object asked. An object inheriting from an array therefore has its length but
        // none of its elements.
        if (cur->kind == Avm1Object::Kind::Array) {
            size_t idx = 0;
            if (name == "length")
                return static_cast<double>(cur->elements.size());
            if (IsIndex(name, idx) && cur == o)
                return idx < cur->elements.size() ? cur->elements[idx] : Avm1Value();
        }
        std::shared_ptr<SwfTimelineInstance> clip;
        // Built-in clip properties answer only for the clip asked; the clip is kept so that its
        // children can be found by name after its own properties.
        if (cur->kind == Avm1Object::Kind::Clip && cur == o) {
            clip = cur->clip.lock();
            Avm1Value out;
            if (clip && ClipGet(*clip, name, out))
                return out;
        }
        // A property newer than the running version is passed over, and the lookup goes on up the
        // chain.
        if (Avm1Property* p = cur->FindOwn(name); p && p->minVersion <= m_version) {
            // Past the bound on nested property hooks the stored value answers.
            if (p->getter && HookDepth(cur, name) < kAvm1MaxHookDepth) {
                Avm1Object* getter = p->getter;
                HookScope hook(*this, cur, name);
                // A getter found on a prototype runs with that prototype as its home for super;
                // Call takes m_pendingHome at once, so nothing in between can consume it. The
                // getter's this is the object asked, not the one holding the accessor.
                m_pendingHome = cur != o ? cur : nullptr;
                return Call(getter, o, {});
            }
            return p->value;
        }
        // Children are found only after the clip's own properties, so a property of the same name
        // hides a child.
        if (clip)
            if (SwfTimelineInstance* child = m_player.ChildByName(*clip, name))
                return Avm1Value(ClipObject(*child));
    }
    return {};
}

bool Avm1Vm::HasProperty(Avm1Object* o, const std::string& name)
{
    // For clips, built-in properties and named children count before the chain is searched.
    if (o && o->kind == Avm1Object::Kind::Clip)
        if (auto clip = o->clip.lock()) {
            Avm1Value out;
            if (ClipGet(*clip, name, out) || m_player.ChildByName(*clip, name))
                return true;
        }
    for (Avm1Object* cur = o; cur; cur = cur->proto) {
        size_t idx = 0;
        // Unlike in Get, element indexes count on any array up the chain.
        if (cur->kind == Avm1Object::Kind::Array && IsIndex(name, idx) && idx < cur->elements.size())
            return true;
        if (const Avm1Property* p = cur->FindOwn(name); p && p->minVersion <= m_version)
            return true;
    }
    return false;
}

void Avm1Vm::Set(Avm1Object* o, const std::string& name, const Avm1Value& vIn)
{
    if (!o)
        return;
    // Copied because a watcher may replace the value before it is stored.
    Avm1Value v = vIn;
    // Assigning __proto__ reaches only a watcher: it never calls a setter or stores a property. A
    // value that is not an object clears the link, and the assignment undoes an earlier delete of
    // the name.
    if (name == "__proto__" || (m_version < 7 && Lower(name) == "__proto__")) {
        // A watcher of the link sees the new value first and may change it.
        auto it = o->watches.find(Key(name));
        if (it != o->watches.end() && HookDepth(o, name) < kAvm1MaxHookDepth) {
            // The watch entry is copied before the callback runs, because the callback may unwatch
            // and erase it.
            Avm1Watch w = it->second;
            Avm1Value args[] = {Avm1Value(name), o->proto ? Avm1Value(o->proto) : Avm1Value::Null(), v, w.userData};
            HookScope hook(*this, o, name);
            v = Call(w.callback, o, args);
        }
        o->proto = v.IsObject() ? v.o : nullptr;
        o->protoDeleted = false;
        return;
    }
    // watch() callbacks see and may change the value.
    if (!o->watches.empty()) {
        auto it = o->watches.find(Key(name));
        if (it != o->watches.end()) {
            Avm1Watch w = it->second;
            // The old value as stored: accessors are not called for it.
            Avm1Value old;
            {
                std::shared_ptr<SwfTimelineInstance> clip =
                    o->kind == Avm1Object::Kind::Clip ? o->clip.lock() : nullptr;
                // Built-in clip properties answer first; otherwise the first visible property
                // within 256 links gives its stored value.
                if (!clip || !ClipGet(*clip, name, old)) {
                    int hops = 0;
                    for (Avm1Object* cur = o; cur && hops < 256; cur = cur->proto, ++hops)
                        if (Avm1Property* p = cur->FindOwn(name); p && p->minVersion <= m_version) {
                            old = p->value;
                            break;
                        }
                }
            }
            Avm1Value args[] = {Avm1Value(name), old, v, w.userData};
            // A watcher setting its own property calls itself again, down to
            // the bound on nested property hooks; past it the value is stored as given.
            if (HookDepth(o, name) < kAvm1MaxHookDepth) {
                HookScope hook(*this, o, name);
                v = Call(w.callback, o, args);
            }
        }
    }
    if (o->kind == Avm1Object::Kind::Array) {
        size_t idx = 0;
        if (name == "length") {
            double n = ToNumber(v);
            // A length that is negative, NaN or above kAvm1MaxArrayLength is dropped and nothing
            // is stored. Otherwise the elements are cut or padded with undefined, and the size is
            // charged as work.
            if (n >= 0 && n <= double(kAvm1MaxArrayLength)) {
                Avm1CountWorkBytes(static_cast<size_t>(n) * sizeof(Avm1Value));
                o->elements.resize(static_cast<size_t>(n));
                // Tracked stamps past the new length are dropped. After length goes from 10 to 5
                // and back to 8, indexes 5 to 7 are untracked, and NewestFirst lists them as the
                // newest.
                if (o->elementOrder && o->elementOrder->stamp.size() > o->elements.size())
                    o->elementOrder->stamp.resize(o->elements.size());
            }
            return;
        }
        if (IsIndex(name, idx)) {
            // Unlike a bad length, an index this large stops the script.
            if (idx >= kAvm1MaxArrayLength)
                throw Avm1Abort{"array too long"};
            // Skipping indexes leaves holes: from then on the order of assignment is kept.
            if (idx > o->elements.size() && !o->elementOrder)
                o->elementOrder = std::make_unique<Avm1ElementOrder>(o->elements.size());
            // Example: with 3 elements, setting index 5 starts tracking with 0, 1 and 2 marked as
            // assigned in order. The array then grows to 6 and index 5 gets a stamp, while indexes
            // 3 and 4 stay holes.
            if (idx >= o->elements.size()) {
                Avm1CountWorkBytes((idx + 1 - o->elements.size()) * sizeof(Avm1Value));
                o->elements.resize(idx + 1);
            }
            o->elements[idx] = v;
            if (o->elementOrder)
                o->elementOrder->Assign(idx);
            return;
        }
    }
    // ClipSet handles the built-in clip properties; when it does, nothing is stored as a property.
    if (o->kind == Avm1Object::Kind::Clip) {
        if (auto clip = o->clip.lock())
            if (ClipSet(*clip, name, v))
                return;
    }
    if (Avm1Property* p = o->FindOwn(name)) {
        // The setter runs with o as this. Afterwards the property is looked up again, because the
        // setter may have deleted or replaced it, and the value is stored only while accessors
        // remain. Past the hook bound, the next branch stores the value without calling anything.
        if (p->setter && HookDepth(o, name) < kAvm1MaxHookDepth) {
            Avm1Value args[] = {v};
            {
                HookScope hook(*this, o, name);
                Call(p->setter, o, args);
            }
            // The value assigned stays behind the accessors once the setter
            // is done (so with setters nested in each other the outermost
            // assignment is what remains).
            if (Avm1Property* after = o->FindOwn(name); after && (after->getter || after->setter))
                after->value = v;
            return;
        }
        if (p->setter || p->getter) {
            p->value = v;
            return;
        }
        // Writing a read-only property does nothing and reports nothing.
        if (p->flags & kReadOnly)
            return;
        p->value = v;
        return;
    }
    // A setter further up the prototype chain takes the assignment.
    int hops = 0;
    // Only an accessor up the chain stops this search; a plain inherited property is shadowed by a
    // new own one. An accessor without a setter, or one past the hook bound, swallows the
    // assignment.
    for (Avm1Object* cur = o->proto; cur && hops < 256; cur = cur->proto, ++hops) {
        if (Avm1Property* p = cur->FindOwn(name); p && (p->setter || p->getter)) {
            if (p->setter && HookDepth(cur, name) < kAvm1MaxHookDepth) {
                Avm1Value args[] = {v};
                HookScope hook(*this, cur, name);
                m_pendingHome = cur;
                Call(p->setter, o, args);
            }
            return;
        }
    }
    // A new own property starts with no flags.
    o->SetOwn(name, v);
}

bool Avm1Vm::Delete(Avm1Object* o, const std::string& name)
{
    if (!o)
        return false;
    // The link itself stays (other spellings still reach it); this name no longer does.
    if (name == "__proto__" && !o->FindOwn(name)) {
        // Only for the exact spelling, and only when no own property of that name exists: the link
        // stays, but that name stops reading it.
        o->protoDeleted = true;
        return true;
    }
    if (o->kind == Avm1Object::Kind::Array) {
        size_t idx = 0;
        // A deleted element becomes undefined without shortening the array, and tracking starts so
        // that enumeration skips it.
        if (IsIndex(name, idx) && idx < o->elements.size()) {
            o->elements[idx] = {};
            // The element is gone: enumeration no longer lists it.
            if (!o->elementOrder)
                o->elementOrder = std::make_unique<Avm1ElementOrder>(o->elements.size());
            o->elementOrder->Remove(idx);
            return true;
        }
    }
    const bool deleted = o->DeleteOwn(name);
    // A property made again under the name starts its own count of nested
    // hooks (a getter that deletes and adds its property recurses until the
    // call depth stops the script).
    if (deleted)
        m_hookDepth.erase({o, Key(name)});
    return deleted;
}

std::vector<std::string> Avm1Vm::EnumerableNames(Avm1Object* o)
{
    // Prototypes first (the farthest first), each newest property first; a
    // name shows where its nearest definition lies.
    std::vector<Avm1Object*> chain;
    // The chain ends at a repeated object or after 256 objects, so a prototype loop cannot make
    // the walk endless.
    for (Avm1Object* cur = o; cur && chain.size() < 256; cur = cur->proto) {
        if (std::find(chain.begin(), chain.end(), cur) != chain.end())
            break;
        chain.push_back(cur);
    }
    std::vector<std::string> out;
    for (size_t level = chain.size(); level-- > 0;) {
        Avm1Object* cur = chain[level];
        // Element names come only from the object itself: newest first when tracked, otherwise
        // highest index first, so 3 untracked elements give "2", "1", "0".
        if (level == 0 && cur->kind == Avm1Object::Kind::Array) {
            if (cur->elementOrder) {
                for (size_t i : cur->elementOrder->NewestFirst(cur->elements.size()))
                    out.push_back(std::to_string(i));
            } else {
                for (size_t i = cur->elements.size(); i-- > 0;)
                    out.push_back(std::to_string(i));
            }
        }
        // Named children of a live clip come in the reverse of the iteration order of its objects
        // map.
        if (level == 0 && cur->kind == Avm1Object::Kind::Clip)
            if (auto clip = cur->clip.lock())
                for (auto it = clip->objects.rbegin(); it != clip->objects.rend(); ++it)
                    if (it->second.instance && !it->second.name.empty())
                        out.push_back(it->second.name);
        // All names are walked so their flags can be read. A DontEnum property is skipped, and so
        // is one newer than the version unless it is flagged kListedInEveryVersion.
        for (const std::string& n : cur->OwnNames(false)) {
            const Avm1Property* p = cur->FindOwn(n);
            if (!p || (p->flags & kDontEnum) || (p->minVersion > m_version && !(p->flags & kListedInEveryVersion)))
                continue;
            // A nearer object holding the name hides it even when its own property is not
            // enumerable, so a DontEnum own property hides an enumerable inherited one.
            bool shadowed = false;
            for (size_t nearer = 0; nearer < level && !shadowed; ++nearer)
                shadowed = chain[nearer]->FindOwn(n) != nullptr;
            if (!shadowed)
                out.push_back(n);
        }
    }
    return out;
}

// ------------------------------------------------------------ conversions

std::string Avm1Vm::NumberToString(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    // Covers -0 as well, which prints as "0".
    if (d == 0)
        return "0";
    // Whole numbers below 1e15 print all their digits; anything else gets 15 significant digits,
    // so 1e15 prints as 1e+15 and 0.1 as 0.1.
    if (std::fabs(d) < 1e15 && d == std::floor(d)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s = buf;
    size_t e = s.find('e');
    if (e != std::string::npos) {
        // 1e-05 → 1e-5, 1e+21 stays with its sign.
        std::string mant = s.substr(0, e);
        char sign = s[e + 1];
        std::string digits = s.substr(e + 2);
        // Leading zeros of the exponent go, but one digit always stays: 1e-05 becomes 1e-5.
        while (digits.size() > 1 && digits[0] == '0')
            digits.erase(0, 1);
        s = mant + "e" + sign + digits;
    }
    return s;
}

double Avm1Vm::StringToNumber(const std::string& s, uint8_t version)
{
    size_t i = 0;
    const size_t n = s.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < n && isSpace(s[i]))
        ++i;
    // Empty or blank text is NaN from SWF 5 and 0 in SWF 4.
    if (i == n)
        return version >= 5 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    // From SWF 6, "0x" after any leading blanks starts a hexadecimal number; the n - i > 2 test
    // ensures a character follows the prefix before s[j] is read.
    if (version >= 6 && n - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        // Hexadecimal, a sign allowed after the prefix, kept to 32 bits.
        size_t j = i + 2;
        const bool negative = s[j] == '-';
        if (s[j] == '-' || s[j] == '+')
            ++j;
        if (j == n)
            return std::numeric_limits<double>::quiet_NaN();
        // Digits build up modulo 2^32, and the result is read as a signed 32-bit number: "0xFF"
        // gives 255, "0xFFFFFFFF" gives -1 and "0x-1A" gives -26.
        uint32_t v = 0;
        for (; j < n; ++j) {
            char c = s[j];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            // Any character that is not a hex digit makes the whole text NaN, whatever the
            // version.
            if (d < 0)
                return std::numeric_limits<double>::quiet_NaN();
            v = v * 16u + uint32_t(d);
        }
        const double x = static_cast<int32_t>(v);
        return negative ? -x : x;
    }
    // Octal applies only when the text starts at its first character. "017" gives 15 and "-017"
    // gives -15, while " 017" and "018" fall through to decimal and give 17 and 18; "0" alone is
    // too short and reads as decimal 0.
    if (version >= 6 && i == 0) {
        // Octal: a leading zero and octal digits only (no blanks before), kept to 32 bits.
        size_t j = (s[0] == '+' || s[0] == '-') ? 1 : 0;
        if (n - j >= 2 && s[j] == '0' &&
            std::all_of(s.begin() + long(j), s.end(), [](char c) { return c >= '0' && c <= '7'; })) {
            uint32_t v = 0;
            for (size_t k = j; k < n; ++k)
                v = v * 8u + uint32_t(s[k] - '0');
            const double x = static_cast<int32_t>(v);
            return s[0] == '-' ? -x : x;
        }
    }
    // Decimal: sign, digits, fraction, exponent; the rest must be empty.
    size_t j = i;
    if (j < n && (s[j] == '+' || s[j] == '-'))
        ++j;
    size_t digitsStart = j;
    while (j < n && std::isdigit(static_cast<unsigned char>(s[j])))
        ++j;
    size_t intDigits = j - digitsStart;
    size_t fracDigits = 0;
    if (j < n && s[j] == '.') {
        ++j;
        size_t f0 = j;
        while (j < n && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        fracDigits = j - f0;
    }
    // A sign or point without digits, such as "-", "." or "e5", is NaN from SWF 5 and 0 in SWF 4.
    if (intDigits + fracDigits == 0)
        return version >= 5 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    // An exponent is taken only when digits follow it, so in "1e" the "e" counts as trailing text.
    if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-'))
            ++k;
        size_t e0 = k;
        while (k < n && std::isdigit(static_cast<unsigned char>(s[k])))
            ++k;
        if (k > e0)
            j = k;
    }
    double v = std::strtod(std::string(s.substr(i, j - i)).c_str(), nullptr);
    // Trailing text, blanks included, makes the result NaN from SWF 5, while SWF 4 keeps the
    // number read so far: "12abc" and "12 " give 12 in SWF 4 and NaN later.
    if (j != n) {
        if (version >= 5)
            return std::numeric_limits<double>::quiet_NaN();
    }
    return v;
}

Avm1Value Avm1Vm::ToPrimitive(const Avm1Value& v, bool preferString)
{
    // One method only: valueOf (toString for dates and when a string is
    // wanted). What it gives may still be an object; callers take such a
    // value as no number.
    if (!v.IsObject())
        return v;
    Avm1Object* o = v.o;
    // Clips come back unchanged, without calling anything.
    if (o->kind == Avm1Object::Kind::Clip)
        return v;
    // From SWF 6, dates convert through toString even when a number is wanted.
    const bool dateString = o->kind == Avm1Object::Kind::Date && m_version >= 6;
    Avm1Value fn = Get(o, preferString || dateString ? "toString" : "valueOf");
    // With nothing to call, the object itself comes back, which callers take as no number.
    if (!fn.IsObject() || fn.o->kind != Avm1Object::Kind::Function)
        return v;
    return Call(fn, o, {});
}

double Avm1Vm::ToNumber(const Avm1Value& v)
{
    switch (v.kind) {
    case Avm1Value::Kind::Undefined:
    // Undefined and null are 0 before SWF 7 and NaN from 7.
    case Avm1Value::Kind::Null: return m_version >= 7 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    case Avm1Value::Kind::Bool: return v.b ? 1 : 0;
    case Avm1Value::Kind::Number: return v.n;
    case Avm1Value::Kind::String: return StringToNumber(v.s, m_version);
    case Avm1Value::Kind::Object: {
        // Clips never convert to a number.
        if (v.o->kind == Avm1Object::Kind::Clip)
            return std::numeric_limits<double>::quiet_NaN();
        // Numbers come from valueOf alone.
        Avm1Value fn = Get(v.o, "valueOf");
        if (!fn.IsObject() || fn.o->kind != Avm1Object::Kind::Function)
            return std::numeric_limits<double>::quiet_NaN();
        // The SWF 4 answer below arises only in top-level SWF 4 code, since CallScript runs
        // functions as at least SWF 5.
        Avm1Value p = Call(fn, v.o, {});
        // What is no number is 0 to SWF 4, as its text would be.
        if (p.IsObject() || p.IsUndefined())
            return m_version < 5 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
        return ToNumber(p);
    }
    }
    return 0;
}

std::string Avm1Vm::ToString(const Avm1Value& v)
{
    switch (v.kind) {
    // Undefined is empty text before SWF 7, and booleans are "1" and "0" in SWF 4.
    case Avm1Value::Kind::Undefined: return m_version >= 7 ? "undefined" : "";
    case Avm1Value::Kind::Null: return "null";
    case Avm1Value::Kind::Bool: return m_version < 5 ? (v.b ? "1" : "0") : (v.b ? "true" : "false");
    case Avm1Value::Kind::Number: return NumberToString(v.n);
    case Avm1Value::Kind::String:
        // Returning the string copies it, so its length is charged as work.
        Avm1CountWorkBytes(v.s.size());
        return v.s;
    case Avm1Value::Kind::Object: {
        // A clip converts to its target path; a clip whose timeline is gone gives empty text.
        if (v.o->kind == Avm1Object::Kind::Clip) {
            if (auto clip = v.o->clip.lock())
                return TargetPath(*clip, false);
            return "";
        }
        Avm1Value fn = Get(v.o, "toString");
        if (!fn.IsObject() || fn.o->kind != Avm1Object::Kind::Function)
            return v.o->kind == Avm1Object::Kind::Function ? "[type Function]" : "[type Object]";
        // A toString that gives anything but a string gives the type instead.
        Avm1Value p = Call(fn, v.o, {});
        if (!p.IsString())
            return v.o->kind == Avm1Object::Kind::Function ? "[type Function]" : "[type Object]";
        return p.s;
    }
    }
    return {};
}

bool Avm1Vm::ToBool(const Avm1Value& v) const
{
    switch (v.kind) {
    case Avm1Value::Kind::Undefined:
    case Avm1Value::Kind::Null: return false;
    case Avm1Value::Kind::Bool: return v.b;
    // NaN is false, like 0.
    case Avm1Value::Kind::Number: return v.n != 0 && !std::isnan(v.n);
    // Before SWF 7, a string is true only when it converts to a number other than 0 and NaN, so
    // "abc", "true" and "0" are false and "1" is true. From SWF 7, any non-empty string is true.
    case Avm1Value::Kind::String:
        if (m_version >= 7)
            return !v.s.empty();
        {
            double d = StringToNumber(v.s, m_version);
            return d != 0 && !std::isnan(d);
        }
    case Avm1Value::Kind::Object: return true;
    }
    return false;
}

int32_t Avm1Vm::ToInt32(const Avm1Value& v)
{
    double d = ToNumber(v);
    if (!std::isfinite(d))
        return 0;
    d = std::trunc(d);
    // Wraps to 32 bits after truncation: 4294967297 gives 1, 2147483648 gives -2147483648, -1
    // stays -1 and 3.9 gives 3; NaN and the infinities give 0.
    double m = std::fmod(d, 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}

Avm1Object* Avm1Vm::ToObject(const Avm1Value& v)
{
    switch (v.kind) {
    case Avm1Value::Kind::Object: return v.o;
    case Avm1Value::Kind::String:
    case Avm1Value::Kind::Number:
    // Each primitive is boxed into a fresh object, so two conversions of one value give two
    // objects; undefined and null give null.
    case Avm1Value::Kind::Bool: return NewBoxed(v);
    default: return nullptr;
    }
}

std::string Avm1Vm::TypeOf(const Avm1Value& v) const
{
    switch (v.kind) {
    case Avm1Value::Kind::Undefined: return "undefined";
    case Avm1Value::Kind::Null: return "null";
    case Avm1Value::Kind::Bool: return "boolean";
    case Avm1Value::Kind::Number: return "number";
    case Avm1Value::Kind::String: return "string";
    case Avm1Value::Kind::Object:
        if (v.o->kind == Avm1Object::Kind::Function)
            return "function";
        // A clip object is "movieclip" only while its className is "MovieClip"; other clip objects
        // are "object".
        if (v.o->kind == Avm1Object::Kind::Clip)
            return v.o->className == "MovieClip" ? "movieclip" : "object";
        return "object";
    }
    return "undefined";
}

void Avm1Vm::CheckLength(size_t n) const
{
    // Aborts the whole script instead of throwing an error the script could catch.
    if (n > kAvm1MaxStringLength)
        throw Avm1Abort{"string too long"};
}

void Avm1Vm::Trace(const std::string& line)
{
    // Without a trace sink the line is dropped.
    if (m_trace)
        m_trace(line);
}

void Avm1Vm::ThrowError(const std::string& message)
{
    // The error object inherits from m_errorProto and carries only its message; when uncaught, it
    // ends the action list in RunBlock.
    Avm1Object* e = NewObject(m_errorProto);
    e->SetOwn("message", Avm1Value(message));
    throw Avm1Throw{Avm1Value(e)};
}

// -------------------------------------------------------------- equality

bool Avm1Vm::Equals2(const Avm1Value& a, const Avm1Value& b)
{
    using K = Avm1Value::Kind;
    if (a.kind == b.kind) {
        switch (a.kind) {
        case K::Undefined:
        case K::Null: return true;
        case K::Bool: return a.b == b.b;
        // Two NaNs compare equal here.
        case K::Number: return a.n == b.n || (std::isnan(a.n) && std::isnan(b.n));
        case K::String: return a.s == b.s;
        case K::Object:
            if (a.o->kind == Avm1Object::Kind::Clip && b.o->kind == Avm1Object::Kind::Clip)
                return a.o == b.o || (!a.o->clip.expired() && a.o->clip.lock() == b.o->clip.lock());
            if (a.o == b.o)
                return true;
            // SWF 5 compares two objects by what their valueOf answers
            // (two boxed 1s are equal); later versions by identity.
            if (m_version < 6 && a.o->kind != Avm1Object::Kind::Clip && b.o->kind != Avm1Object::Kind::Clip) {
                Avm1Value pa = ToPrimitive(a), pb = ToPrimitive(b);
                // When either side stays an object, the two are equal only if they are the same
                // object.
                if (pa.IsObject() || pb.IsObject())
                    return pa.IsObject() && pb.IsObject() && pa.o == pb.o;
                return Equals2(pa, pb);
            }
            return false;
        }
    }
    if (a.IsNullish() && b.IsNullish())
        return true;
    // Against undefined or null, an object without a valueOf function is equal and any other
    // object is not; valueOf is looked up but never called.
    if (a.IsNullish() || b.IsNullish()) {
        // An object without a valueOf to call compares as undefined.
        const Avm1Value& other = a.IsNullish() ? b : a;
        if (other.kind == K::Object && other.o->kind != Avm1Object::Kind::Clip) {
            Avm1Value fn = Get(other.o, "valueOf");
            return !fn.IsObject() || fn.o->kind != Avm1Object::Kind::Function;
        }
        return false;
    }
    // The string converts by the running version's rules: in SWF 6, 10 == "0x0A" is true and 10 ==
    // "10 " is false.
    if (a.kind == K::Number && b.kind == K::String)
        return a.n == ToNumber(b);
    if (a.kind == K::String && b.kind == K::Number)
        return ToNumber(a) == b.n;
    // A boolean becomes 1 or 0 and the comparison starts again, so true == "1" is true and true ==
    // "2" is false.
    if (a.kind == K::Bool)
        return Equals2(Avm1Value(a.b ? 1.0 : 0.0), b);
    if (b.kind == K::Bool)
        return Equals2(a, Avm1Value(b.b ? 1.0 : 0.0));
    if (a.kind == K::Object && b.kind != K::Object) {
        // An object compared with a primitive converts through ToPrimitive (valueOf, or toString
        // for dates from SWF 6); if that still gives an object, the answer is false.
        Avm1Value p = ToPrimitive(a);
        if (p.IsObject())
            return false;
        return Equals2(p, b);
    }
    if (b.kind == K::Object && a.kind != K::Object) {
        Avm1Value p = ToPrimitive(b);
        if (p.IsObject())
            return false;
        return Equals2(a, p);
    }
    return false;
}

Avm1Value Avm1Vm::ComparedValue(const Avm1Value& v, bool& stillObject)
{
    stillObject = false;
    // Clips, dates and primitives go through ToPrimitive; other objects call valueOf only.
    if (!v.IsObject() || v.o->kind == Avm1Object::Kind::Clip || v.o->kind == Avm1Object::Kind::Date)
        return ToPrimitive(v);
    // An object without a valueOf to call (the global object, one without a
    // prototype) compares as undefined.
    Avm1Value fn = Get(v.o, "valueOf");
    if (!fn.IsObject() || fn.o->kind != Avm1Object::Kind::Function)
        return {};
    Avm1Value p = Call(fn, v.o, {});
    stillObject = p.IsObject();
    return p;
}

Avm1Value Avm1Vm::Less2(const Avm1Value& a0, const Avm1Value& b0)
{
    // A side that stays an object makes the comparison false; the right
    // side is not converted once the left one did.
    bool stillObject = false;
    Avm1Value a = ComparedValue(a0, stillObject);
    if (stillObject)
        return Avm1Value(false);
    Avm1Value b = ComparedValue(b0, stillObject);
    if (stillObject)
        return Avm1Value(false);
    // Two strings compare byte by byte, without conversion.
    if (a.IsString() && b.IsString())
        return Avm1Value(a.s < b.s);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double x = a.IsObject() ? nan : ToNumber(a);
    double y = b.IsObject() ? nan : ToNumber(b);
    // NaN on either side makes the result undefined rather than false.
    if (std::isnan(x) || std::isnan(y))
        return {};
    return Avm1Value(x < y);
}

bool Avm1Vm::InstanceOf(const Avm1Value& v, Avm1Object* ctor)
{
    if (!v.IsObject() || !ctor)
        return false;
    // The constructor's prototype is read through Get, so a getter on it runs here.
    Avm1Value protoV = Get(ctor, "prototype");
    if (!protoV.IsObject())
        return false;
    // An interface counts with the interfaces it extends in turn (bounded: a
    // script may make the links loop).
    int checks = 0;
    // The counter is shared by the whole call. After 1024 interface checks, or 16 levels of
    // extension, the remaining interfaces count as not implemented.
    std::function<bool(const std::vector<Avm1Object*>&, int)> implements =
        [&](const std::vector<Avm1Object*>& ifaces, int depth) {
            for (Avm1Object* iface : ifaces) {
                // An interface matches when it is the constructor asked or when its prototype is
                // that constructor's prototype.
                if (iface == ctor)
                    return true;
                if (++checks > 1024 || depth >= 16)
                    return false;
                Avm1Value ip = Get(iface, "prototype");
                if (ip.IsObject() && (ip.o == protoV.o || implements(ip.o->interfaces, depth + 1)))
                    return true;
            }
            return false;
        };
    int hops = 0;
    // The walk starts at the value's own link and stops after 256 links, so a prototype object is
    // not an instance of its own constructor.
    for (Avm1Object* p = v.o->proto; p && hops < 256; p = p->proto, ++hops) {
        if (p == protoV.o)
            return true;
        if (implements(p->interfaces, 0))
            return true;
    }
    return false;
}

// ------------------------------------------------------------------ calls

Avm1Value Avm1Vm::Call(const Avm1Value& fn, Avm1Object* self, Avm1Args args)
{
    // Taken before the function check, so a home meant for a call that never happens cannot reach
    // a later call.
    Avm1Object* home = std::exchange(m_pendingHome, nullptr);
    if (!fn.IsObject() || fn.o->kind != Avm1Object::Kind::Function)
        return {};
    // EnterNested throws before raising m_depth, and Leave is made only afterwards, so the depth
    // drops back exactly once for each successful entry.
    EnterNested();
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{m_depth};
    Avm1Object* f = fn.o;
    // A scripted body wins over a native one when both are set; a function with neither returns
    // undefined.
    if (f->script)
        return CallScript(f, self, args, f, home);
    if (f->native)
        return f->native(*this, self, args);
    return {};
}

Avm1Value Avm1Vm::CallScript(Avm1Object* fnObj, Avm1Object* self, Avm1Args args, Avm1Object* callee,
                             Avm1Object* homeProto)
{
    const Avm1Script& s = *fnObj->script;
    // Functions run with at least the conversions of SWF 5.
    struct VersionScope {
        uint8_t& v;
        uint8_t saved;
        ~VersionScope() { v = saved; }
    } versionScope{m_version, m_version};
    // VersionScope restores the old version when the call ends, whether it returns or throws.
    m_version = std::max<uint8_t>(m_version, 5);
    Frame f;
    // A span into the shared code bytes, which s.data keeps alive as long as the function exists.
    f.code = std::span<const uint8_t>(*s.data).subspan(s.offset, s.length);
    f.scope = s.scope;
    f.pool = s.pool;
    f.base = s.base.lock();
    // target starts as the defining timeline; SWF 5 functions switch to the target of the
    // innermost running frame, when it has one.
    f.target = f.base;
    // SWF 5 functions have no timeline of their own: paths and timeline
    // actions inside them go to the timeline of the code that called them.
    if (s.version < 6 && !m_frames.empty() && m_frames.back()->target)
        f.target = m_frames.back()->target;
    f.thisv = self ? Avm1Value(self) : Avm1Value();
    f.callee = callee;
    // The activation has no prototype and an empty className, which GetVariable relies on when it
    // looks for a `this` variable.
    Avm1Object* activation = Alloc(Avm1Object::Kind::Plain, nullptr);
    f.locals = activation;
    f.scope.push_back(activation);
    // DefineFunction2 bodies get their declared register count, at least one; DefineFunction
    // bodies get 4.
    f.regs.assign(s.v2 ? std::max<size_t>(s.registerCount, 1) : 4, Avm1Value());

    // super: the prototype above the one holding the running method.
    auto makeSuper = [&]() -> Avm1Object* {
        if (!self)
            return nullptr;
        // The home is where the running method was found; without one, self's own prototype is
        // assumed.
        Avm1Object* home = homeProto ? homeProto : self->proto;
        if (!home)
            return nullptr;
        Avm1Object* sup = Alloc(Avm1Object::Kind::Plain, home->proto);
        sup->className = "super";
        // primitive holds the real `this`, which RefreshSuper and CallMethod read back.
        sup->primitive = Avm1Value(self);
        // The home's __constructor__ is what super() calls.
        Avm1Value ctor = Get(home, "__constructor__");
        sup->nativeConstructor = ctor.IsObject() ? ctor.o : nullptr;
        // The home is kept as a number of links below `this`, followed again
        // at each use: a script may change the chain after the call began.
        int16_t depth = 0;
        // If the home is not within 256 links of self, superDepth stays -1 and RefreshSuper never
        // moves this super object.
        for (Avm1Object* cur = self; cur && depth < 256; cur = cur->proto, ++depth)
            if (cur == home) {
                sup->superDepth = depth;
                break;
            }
        return sup;
    };
    // Each call builds a fresh arguments array holding every argument, including any beyond the
    // declared parameters.
    auto makeArguments = [&]() {
        Avm1Object* a = NewArray(std::vector<Avm1Value>(args.begin(), args.end()));
        a->SetOwn("callee", Avm1Value(callee), kDontEnum);
        a->SetOwn("caller", Avm1Value::Null(), kDontEnum);
        return a;
    };

    if (s.v2) {
        // Preloads fill registers upward from 1 in a fixed order; once past the frame's count,
        // each further preload is dropped, though the counter still advances.
        size_t reg = 1;
        const uint16_t fl = s.flags;
        auto put = [&](Avm1Value v) {
            if (reg < f.regs.size())
                f.regs[reg] = std::move(v);
            ++reg;
        };
        // A preload takes its register even when the value is suppressed
        // (this and super; arguments are preloaded all the same).
        if (fl & 0x0001)
            put(fl & 0x0002 ? Avm1Value() : f.thisv);
        // Bit 0x0004 puts arguments in the next register; without it, arguments becomes a local
        // variable unless bit 0x0008 is set.
        if (fl & 0x0004)
            put(Avm1Value(makeArguments()));
        else if (!(fl & 0x0008))
            activation->SetOwn("arguments", Avm1Value(makeArguments()));
        // super is built when it goes into a register or when 0x0020 does not suppress it; 0x0010
        // together with 0x0020 takes a register but leaves it undefined.
        Avm1Object* sup = (fl & 0x0010) || !(fl & 0x0020) ? makeSuper() : nullptr;
        if (fl & 0x0010)
            put(fl & 0x0020 ? Avm1Value() : Avm1Value(sup));
        else if (!(fl & 0x0020) && sup)
            f.superObj = sup;
        // Bit 0x0040 puts the root timeline's object in the next register.
        if (fl & 0x0040)
            put(Avm1Value(ClipObject(m_player.RootInstance())));
        // Example: flags 0x0080 | 0x0100 on code of the root timeline put the global object in
        // register 1.
        if (fl & 0x0080) {
            // A timeline without a parent takes no register: the next preload moves up.
            if (f.base && f.base->Parent())
                put(Avm1Value(ClipObject(*f.base->Parent())));
        }
        if (fl & 0x0100)
            put(Avm1Value(m_global));
        // `this` becomes a local variable only when neither bit 0x0001 nor bit 0x0002 is set.
        if (!(fl & 0x0003))
            activation->SetOwn("this", f.thisv);
        // A parameter whose register number lies inside the frame goes to that register, any other
        // to a local variable; missing arguments are undefined.
        for (size_t i = 0; i < s.params.size(); ++i) {
            Avm1Value v = i < args.size() ? args[i] : Avm1Value();
            auto [r, name] = s.params[i];
            if (r != 0 && r < f.regs.size())
                f.regs[r] = v;
            else
                activation->SetOwn(name, v);
        }
    } else {
        // DefineFunction bodies see arguments, this and every parameter as local variables, and
        // super through the frame.
        activation->SetOwn("arguments", Avm1Value(makeArguments()));
        activation->SetOwn("this", f.thisv);
        f.superObj = makeSuper();
        for (size_t i = 0; i < s.params.size(); ++i)
            activation->SetOwn(s.params[i].second, i < args.size() ? args[i] : Avm1Value());
    }
    return Execute(f);
}

Avm1Value Avm1Vm::Construct(const Avm1Value& ctor, Avm1Args args)
{
    if (!ctor.IsObject() || ctor.o->kind != Avm1Object::Kind::Function)
        return {};
    Avm1Object* c = ctor.o;
    // A function with a separate constructor and no script body has that constructor called with
    // no `this`, and its result is returned as is.
    if (c->nativeConstructor && !c->script)
        return Call(c->nativeConstructor, nullptr, args);
    Avm1Value protoV = Get(c, "prototype");
    // A constructor whose prototype is not an object makes instances of Object.prototype.
    Avm1Object* obj = NewObject(protoV.IsObject() ? protoV.o : m_objectProto);
    // __constructor__ is what super() finds inside the methods; before SWF 7 the instance also
    // gets a hidden constructor property.
    obj->SetOwn("__constructor__", Avm1Value(c), kDontEnum);
    if (m_version < 7)
        obj->SetOwn("constructor", Avm1Value(c), kDontEnum);
    Avm1Value r = Call(ctor, obj, args);
    // A function with a native body may return its own object in place of the new one; otherwise
    // the new object is the result.
    if (c->native && r.IsObject())
        return r;
    return Avm1Value(obj);
}

Avm1Value Avm1Vm::Execute(Frame& f)
{
    // The guard pops the frame even when the body throws; Collect refuses to sweep while any frame
    // is listed.
    m_frames.push_back(&f);
    struct Pop {
        std::vector<Frame*>& v;
        ~Pop() { v.pop_back(); }
    } pop{m_frames};
    Run(f, f.code.size());
    return f.returnValue;
}

// -------------------------------------------------------------- variables

SwfTimelineInstance* Avm1Vm::ClipOf(const Avm1Value& v) const
{
    // A clip object whose timeline is gone gives null, as a value that is no clip does.
    if (!v.IsObject() || v.o->kind != Avm1Object::Kind::Clip)
        return nullptr;
    auto c = v.o->clip.lock();
    return c.get();
}

bool Avm1Vm::SplitPath(Frame& f, const std::string& path, SwfTimelineInstance*& clip, std::string& var)
{
    // Only the last colon splits the path: "a:b:c" names variable c of the clip at path "a:b".
    size_t colon = path.rfind(':');
    if (colon != std::string::npos) {
        bool ok = false;
        SwfTimelineInstance* from = f.target ? f.target.get() : &m_player.RootInstance();
        clip = ResolveTarget(from, path.substr(0, colon), &ok);
        var = path.substr(colon + 1);
        // Reports the path as handled even when no clip was found; callers then read undefined or
        // drop the assignment.
        return true;
    }
    return false;
}

Avm1Value Avm1Vm::GetVariable(Frame& f, const std::string& name)
{
    // SWF 4 rules apply only in top-level SWF 4 code, since functions run as at least SWF 5.
    if (m_version < 5)
        return GetVariableSwf4(f, name);
    SwfTimelineInstance* clip = nullptr;
    std::string var;
    if (SplitPath(f, name, clip, var)) {
        if (!clip)
            return {};
        return Get(ClipObject(*clip), var);
    }
    // A slash path without a colon names a clip, not a variable.
    if (name.find('/') != std::string::npos) {
        bool ok = false;
        SwfTimelineInstance* from = f.target ? f.target.get() : &m_player.RootInstance();
        SwfTimelineInstance* t = ResolveTarget(from, name, &ok);
        return t ? Avm1Value(ClipObject(*t)) : Avm1Value();
    }
    size_t dot = name.find('.');
    // "a.b.c" reads a through the scope chain, then b and c as members; a value on the way that is
    // no object gives undefined. A dot first or last, as in ".a" or "a.", leaves the name plain.
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        // a.b.c: the first part by scope, the rest as members.
        Avm1Value cur = GetVariable(f, name.substr(0, dot));
        size_t i = dot + 1;
        while (i <= name.size()) {
            size_t next = name.find('.', i);
            std::string part = name.substr(i, next == std::string::npos ? std::string::npos : next - i);
            if (!cur.IsObject())
                return {};
            cur = GetMember(cur, part);
            if (next == std::string::npos)
                break;
            i = next + 1;
        }
        return cur;
    }
    // Only names starting with these letters can be one of the names below.
    const char first = name.empty() ? 0 : static_cast<char>(name[0] | 0x20);
    const std::string lower = first == '_' || first == 't' || first == 's' ? Lower(name) : std::string();
    // `this` matches in any case before SWF 7 and only as spelled from SWF 7.
    if (lower == "this" && (m_version < 7 || name == "this")) {
        // Timeline code's `this` is its current target clip, so it follows SetTarget. Inside
        // functions, scope objects with an empty className, which activations have, are searched
        // innermost first for a `this` variable.
        if (!f.callee)
            return f.target ? Avm1Value(ClipObject(*f.target)) : Avm1Value();
        // Functions see `this` through their activation (DefineFunction2 may suppress it).
        for (size_t i = f.scope.size(); i-- > 0;)
            if (f.scope[i] && f.scope[i]->className.empty())
                if (Avm1Property* p = f.scope[i]->FindOwn("this"))
                    return p->value;
        // A function whose this is in a register or suppressed: `this`
        // spelled so names the timeline the function runs on.
        if (name == "this" && f.target)
            return Avm1Value(ClipObject(*f.target));
        return {};
    }
    if (lower == "_global" && m_version >= 6 && (m_version < 7 || name == "_global"))
        return Avm1Value(m_global);
    if (lower == "_root" && (m_version < 7 || name == "_root"))
        return Avm1Value(ClipObject(m_player.RootInstance()));
    // Without a super object the name falls through to the scope search.
    if (lower == "super" && (m_version < 7 || name == "super"))
        if (f.superObj)
            return Avm1Value(f.superObj);
    if (lower.rfind("_level", 0) == 0 && (m_version < 7 || name.rfind("_level", 0) == 0)) {
        if (lower == "_level0")
            return Avm1Value(ClipObject(m_player.RootInstance()));
        return {};
    }
    // Innermost scope first; objects of removed clips are skipped.
    for (size_t i = f.scope.size(); i-- > 0;) {
        Avm1Object* s = f.scope[i];
        if (!s)
            continue;
        if (s->kind == Avm1Object::Kind::Clip && s->clip.expired())
            continue;
        if (HasProperty(s, name))
            return Get(s, name);
        if (s->kind == Avm1Object::Kind::Clip) {
            Avm1Value out;
            if (auto c = s->clip.lock(); c && ClipGet(*c, name, out))
                return out;
        }
    }
    return {};
}

Avm1Value Avm1Vm::GetVariableSwf4(Frame& f, const std::string& name)
{
    // SWF 4 has variables only: a path names a clip's variable after a
    // colon, dots are part of names, and no clip is ever a value.
    size_t colon = name.rfind(':');
    if (colon != std::string::npos) {
        // A colon as the first character names no clip and reads undefined.
        if (colon == 0)
            return {};
        SwfTimelineInstance* from = f.target ? f.target.get() : &m_player.RootInstance();
        SwfTimelineInstance* clip = ResolveSwf4Target(m_player, from, std::string_view(name).substr(0, colon));
        if (!clip)
            return {};
        Avm1Value v = Get(ClipObject(*clip), name.substr(colon + 1));
        // In SWF 4 a clip read as a value is undefined.
        return ClipOf(v) ? Avm1Value() : v;
    }
    // A slash path without a colon reads undefined.
    if (name.find('/') != std::string::npos)
        return {};
    for (size_t i = f.scope.size(); i-- > 0;) {
        Avm1Object* s = f.scope[i];
        if (!s || (s->kind == Avm1Object::Kind::Clip && s->clip.expired()))
            continue;
        Avm1Value v;
        if (HasProperty(s, name))
            v = Get(s, name);
        else if (auto c = s->kind == Avm1Object::Kind::Clip ? s->clip.lock() : nullptr; !c || !ClipGet(*c, name, v))
            continue;
        return ClipOf(v) ? Avm1Value() : v;
    }
    return {};
}

void Avm1Vm::SetVariable(Frame& f, const std::string& name, const Avm1Value& v)
{
    SwfTimelineInstance* clip = nullptr;
    std::string var;
    // A path whose clip cannot be found drops the assignment.
    if (SplitPath(f, name, clip, var)) {
        if (clip)
            Set(ClipObject(*clip), var, v);
        return;
    }
    // The last dot splits: "a.b.c" reads a.b through GetVariable and sets its member c; if a.b is
    // no object, the value is dropped.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        Avm1Value owner = GetVariable(f, name.substr(0, dot));
        if (owner.IsObject())
            Set(owner.o, name.substr(dot + 1), v);
        return;
    }
    // Assign where the name is found, else on the innermost local scope.
    for (size_t i = f.scope.size(); i-- > 1;) {
        // The loop stops before index 0, so the bottom scope (the global object for timeline code)
        // is never assigned through a bare name; only a variable found higher on the chain is.
        Avm1Object* s = f.scope[i];
        if (!s)
            continue;
        if (s->kind == Avm1Object::Kind::Clip && s->clip.expired())
            continue;
        bool has = HasProperty(s, name);
        if (!has && s->kind == Avm1Object::Kind::Clip) {
            Avm1Value out;
            if (auto c = s->clip.lock(); c && ClipGet(*c, name, out))
                has = true;
        }
        if (has) {
            Set(s, name, v);
            return;
        }
    }
    // A name not found lands on the target clip for timeline code, following SetTarget, and on the
    // activation inside functions.
    Avm1Object* dest = f.locals;
    if (f.target && !f.callee)
        dest = ClipObject(*f.target);
    if (dest)
        Set(dest, name, v);
}

void Avm1Vm::RefreshSuper(Avm1Object* sup)
{
    // Only super objects made within reach of their `this` carry a depth; others keep the links
    // they were made with.
    if (!sup || sup->superDepth < 0 || !sup->primitive.IsObject())
        return;
    Avm1Object* home = sup->primitive.o;
    // The home is found again by following superDepth links from `this`; if the chain has become
    // shorter, the super object stays as it was.
    for (int i = 0; i < sup->superDepth && home; ++i)
        home = home->proto;
    if (!home)
        return;
    sup->proto = home->proto;
    Avm1Value ctor = Get(home, "__constructor__");
    sup->nativeConstructor = ctor.IsObject() ? ctor.o : nullptr;
}

Avm1Value Avm1Vm::GetMember(const Avm1Value& obj, const std::string& name)
{
    switch (obj.kind) {
    case Avm1Value::Kind::Object:
        // A super object is brought up to date before each member read, since the chain may have
        // changed after it was made.
        if (obj.o->superDepth >= 0)
            RefreshSuper(obj.o);
        return Get(obj.o, name);
    case Avm1Value::Kind::String:
        // Primitives read members from their prototypes without boxing; a string's length counts
        // UTF-16 units.
        if (name == "length")
            return static_cast<double>(Utf16Length(obj.s));
        return Get(m_stringProto, name);
    case Avm1Value::Kind::Number: return Get(m_numberProto, name);
    case Avm1Value::Kind::Bool: return Get(m_booleanProto, name);
    default: return {};
    }
}

void Avm1Vm::SetMember(const Avm1Value& obj, const std::string& name, const Avm1Value& v)
{
    // Members set on primitives are dropped.
    if (obj.IsObject())
        Set(obj.o, name, v);
}

Avm1Value Avm1Vm::CallMethod(Frame& f, const Avm1Value& obj, const std::string& name, Avm1Args args)
{
    (void)f;
    // With no name, the value itself is called.
    if (name.empty()) {
        // The value itself is called; on a super object it is the parent constructor.
        if (obj.IsObject() && obj.o->className == "super") {
            RefreshSuper(obj.o);
            Avm1Object* self = obj.o->primitive.IsObject() ? obj.o->primitive.o : nullptr;
            // A built-in constructor above makes `this` an instance of its kind through
            // Avm1SuperConstruct.
            Avm1Object* ctor = obj.o->nativeConstructor;
            // A built-in class above makes `this` one of its kind.
            if (ctor && ctor->kind == Avm1Object::Kind::Function && !ctor->script && self)
                return Avm1SuperConstruct(*this, ctor, self, args);
            // Example: super() in the constructor of B, where the super object's proto is
            // A.prototype, runs A with A.prototype as home, so super inside A reaches the
            // prototype above it.
            if (obj.o->nativeConstructor) {
                // The constructor above runs with its own prototype as home.
                m_pendingHome = obj.o->proto;
                return Call(Avm1Value(obj.o->nativeConstructor), self, args);
            }
            return {};
        }
        // A plain value is called with no `this`.
        return Call(obj, nullptr, args);
    }
    Avm1Object* self = nullptr;
    Avm1Object* home = nullptr;
    Avm1Value fn;
    if (obj.IsObject()) {
        self = obj.o;
        // The lookup stays on the super object, so methods come from the prototype above the home,
        // while `this` is the object super stands for.
        Avm1Object* lookup = obj.o;
        if (obj.o->className == "super") {
            RefreshSuper(obj.o);
            self = obj.o->primitive.IsObject() ? obj.o->primitive.o : nullptr;
        }
        fn = Get(lookup, name);
        // The home is the object on the chain that owns the method; when that is `this` itself, no
        // home is passed and CallScript falls back to this's prototype. Example: b.m() with m on
        // A.prototype above B.prototype makes A.prototype the home, so super in m reaches the
        // prototype above it.
        if (fn.IsObject() && fn.o->script && lookup) {
            // Where the method was found is its home: `super` inside it is the prototype above.
            Avm1Object* holder = lookup;
            int hops = 0;
            while (holder && hops++ < 256 && !holder->FindOwn(name))
                holder = holder->proto;
            if (holder && holder != self)
                home = holder;
        }
    } else if (obj.kind == Avm1Value::Kind::String || obj.kind == Avm1Value::Kind::Number ||
               obj.kind == Avm1Value::Kind::Bool) {
        // A primitive receiver is boxed, so the method gets an object as `this`.
        self = ToObject(obj);
        fn = Get(self, name);
    } else {
        return {};
    }
    if (!fn.IsObject() || fn.o->kind != Avm1Object::Kind::Function)
        return {};
    // Set right before Call, which takes it first.
    m_pendingHome = home;
    return Call(fn, self, args);
}

// ------------------------------------------------------------- execution

void Avm1Vm::BeginFrame()
{
    // Refills the action budget, clears the work-byte count and advances the frame clock that
    // decides when intervals are due.
    m_budget = m_frameBudget;
    tAvm1WorkBytes = 0;
    ++m_frameClock;
}

// Runs a timeline's action list with the global object and the clip's object as scope, and the
// clip as target, locals and this. Returns false only when the script was aborted, leaving the
// reason in m_lastAbort; an uncaught throw just ends the list.
bool Avm1Vm::RunBlock(SwfTimelineInstance& clip, std::span<const uint8_t> code)
{
    Frame f;
    f.code = code;
    f.target = clip.shared_from_this();
    f.base = f.target;
    Avm1Object* clipObj = ClipObject(clip);
    f.scope = {m_global, clipObj};
    f.locals = clipObj;
    f.thisv = Avm1Value(clipObj);
    f.regs.assign(4, Avm1Value());
    try {
        Execute(f);
    } catch (const Avm1Abort& a) {
        m_lastAbort = a.reason;
        // m_depth at zero lets the next entry record a fresh stack top in EnterNested.
        m_depth = 0;
        return false;
    } catch (const Avm1Throw&) {
        // An uncaught throw ends the action list.
        m_depth = 0;
    }
    return true;
}

void Avm1Vm::CallClipEvent(SwfTimelineInstance& clip, const std::string& name, Avm1Args args)
{
    Avm1Object* o = ClipObject(clip);
    try {
        // The handler is looked up on the clip object, prototypes included; a value that is no
        // function is ignored.
        Avm1Value fn = Get(o, name);
        if (fn.IsObject() && fn.o->kind == Avm1Object::Kind::Function)
            Call(fn, o, args);
    } catch (const Avm1Abort& a) {
        m_lastAbort = a.reason;
        m_depth = 0;
    } catch (const Avm1Throw&) {
        m_depth = 0;
    }
}

void Avm1Vm::GotoAction(Frame& f, const Avm1Value& given, bool play, int bias)
{
    // An object names its frame through its text.
    const Avm1Value v = given.IsObject() && !ClipOf(given) ? Avm1Value(ToString(given)) : given;
    SwfTimelineInstance* dest = f.target.get();
    if (!dest)
        return;
    int frame = -1;
    if (v.IsString()) {
        std::string s = v.s;
        size_t colon = s.rfind(':');
        if (colon != std::string::npos) {
            dest = ResolveTarget(dest, s.substr(0, colon));
            s = s.substr(colon + 1);
        }
        if (!dest || !dest->TimelineDef())
            return;
        // Up to eight digits name a frame counting from 1, so "3" goes to frame index 2. Any other
        // text is a label, and an unknown label goes nowhere.
        bool digits = !s.empty() && s.size() < 9 &&
                      std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        if (digits)
            frame = std::stoi(s) - 1;
        else {
            frame = m_player.LabelFrame(*dest, s);
            if (frame < 0)
                return;
        }
    } else {
        double n = ToNumber(v);
        // Numbers that are not finite or lie beyond one million go nowhere; others truncate and
        // count from 1, so 2.9 goes to index 1.
        if (!std::isfinite(n) || n < -1e6 || n > 1e6)
            return;
        frame = static_cast<int>(n) - 1;
    }
    // The GotoFrame2 bias is added after the conversion, and anything below the first frame goes
    // to it: with bias 10, "1" goes to index 10.
    frame += bias;
    if (frame < 0)
        frame = 0;
    m_player.ScriptGoto(*dest, frame, play);
}

// Runs actions from f.pc until end, or until a jump leaves [start, end); a nested Run for With or
// Try then returns, and its caller carries on from the new f.pc. Action 0, Return, and a malformed
// length or jump end the frame with Flow::Return.
Avm1Vm::Flow Avm1Vm::Run(Frame& f, size_t end)
{
    const size_t start = f.pc;
    const uint8_t* code = f.code.data();
    const size_t size = f.code.size();
    // A machine halted for memory refuses every later run.
    if (!m_halted.empty())
        throw Avm1Abort{m_halted};
    while (f.pc < end && f.pc >= start) {
        // Accumulated text and element work is passed to ChargeWork before the budget is tested.
        if (tAvm1WorkBytes >= kAvm1BytesPerAction) [[unlikely]]
            ChargeWorkBytes();
        if (m_budget == 0)
            throw Avm1Abort{"instruction limit reached"};
        --m_budget;
        ++m_instructionsTotal;
        const size_t at = f.pc;
        const uint8_t op = code[at];
        size_t len = 0;
        size_t next = at + 1;
        // Action 0 ends the list.
        if (op == 0)
            return Flow::Return;
        if (op >= 0x80) {
            // Actions from 0x80 up carry a two-byte little-endian length; one that runs past the
            // code ends the frame.
            if (at + 3 > size)
                return Flow::Return;
            len = size_t(code[at + 1]) | size_t(code[at + 2]) << 8;
            next = at + 3 + len;
            if (next > size)
                return Flow::Return;
        }
        ByteReader a(code + (op >= 0x80 ? at + 3 : at + 1), len);
        // The next position is set before the action runs, so jumps and nested runs can overwrite
        // it.
        f.pc = next;
        auto num = [&](const Avm1Value& v) { return ToNumber(v); };
        // Strings of the code: SWF 5 and earlier in the system code page.
        auto Text = [&](std::string s) { return LegacyTextToUtf8(std::move(s), m_version); };
        auto boolResult = [](bool b) { return Avm1Value(b); };
        switch (op) {
        case 0x04:  // NextFrame
            // Moving past the last frame is left to ScriptGoto.
            if (f.target)
                m_player.ScriptGoto(*f.target, f.target->frame + 1, false);
            break;
        case 0x05:  // PreviousFrame
            if (f.target && f.target->frame > 0)
                m_player.ScriptGoto(*f.target, f.target->frame - 1, false);
            break;
        case 0x06:
            if (f.target)
                f.target->playing = true;
            break;
        case 0x07:
            if (f.target)
                f.target->playing = false;
            break;
        case 0x08:  // ToggleQuality
        case 0x09:  // StopSounds
            break;
        case 0x0A: {  // Add (SWF 4): the first operand converts first
            Avm1Value bv = f.Pop(), xv = f.Pop();
            double x = num(xv);
            double b = num(bv);
            // Add always adds as numbers, so "1" and "2" give 3.
            f.Push(x + b);
            break;
        }
        case 0x0B: {
            double b = num(f.Pop()), x = num(f.Pop());
            f.Push(x - b);
            break;
        }
        case 0x0C: {
            Avm1Value bv = f.Pop(), xv = f.Pop();
            double x = num(xv);
            double b = num(bv);
            f.Push(x * b);
            break;
        }
        case 0x0D: {  // Divide
            double b = num(f.Pop()), x = num(f.Pop());
            // #ERROR# appears only in top-level SWF 4 code, since functions run as at least SWF 5.
            if (b == 0 && m_version < 5)
                f.Push(Avm1Value("#ERROR#"));
            else
                f.Push(x / b);
            break;
        }
        case 0x0E: {  // Equals (numeric)
            // Compares as numbers, so NaN never equals anything here, unlike in Equals2.
            double b = num(f.Pop());
            double x = num(f.Pop());
            f.Push(boolResult(x == b));
            break;
        }
        case 0x0F: {  // Less (numeric)
            Avm1Value bv = f.Pop(), xv = f.Pop();
            double x = num(xv);
            double b = num(bv);
            f.Push(boolResult(x < b));
            break;
        }
        case 0x10: {  // And
            Avm1Value b = f.Pop(), x = f.Pop();
            f.Push(boolResult(ToBool(x) && ToBool(b)));
            break;
        }
        case 0x11: {
            Avm1Value b = f.Pop(), x = f.Pop();
            f.Push(boolResult(ToBool(x) || ToBool(b)));
            break;
        }
        case 0x12:
            f.Push(boolResult(!ToBool(f.Pop())));
            break;
        case 0x13: {  // StringEquals
            Avm1Value b = f.Pop(), x = f.Pop();
            f.Push(boolResult(ToString(x) == ToString(b)));
            break;
        }
        case 0x14:  // StringLength
            // StringLength counts bytes of the UTF-8 text; MBStringLength counts UTF-16 units.
            f.Push(static_cast<double>(ToString(f.Pop()).size()));
            break;
        case 0x31:  // MBStringLength
            f.Push(static_cast<double>(Utf16Length(ToString(f.Pop()))));
            break;
        case 0x15:
        case 0x35: {  // StringExtract / MBStringExtract
            double count = num(f.Pop()), index = num(f.Pop());
            std::string s = ToString(f.Pop());
            if (op == 0x15) {
                // The index counts from 1: "hello" with index 2 and count 3 gives "ell". An index
                // below 1 or not finite starts at the first character, a negative or too large
                // count takes the rest, and a count that is not finite gives empty text.
                long long i = std::isfinite(index) ? static_cast<long long>(index) - 1 : 0;
                long long c = std::isfinite(count) ? static_cast<long long>(count) : 0;
                if (i < 0)
                    i = 0;
                if (c < 0 || i + c > static_cast<long long>(s.size()))
                    c = static_cast<long long>(s.size()) - std::min<long long>(i, s.size());
                f.Push(i >= static_cast<long long>(s.size()) ? std::string() : s.substr(size_t(i), size_t(c)));
            } else {
                std::u16string u = ToUtf16(s);
                long long i = std::isfinite(index) ? static_cast<long long>(index) - 1 : 0;
                long long c = std::isfinite(count) ? static_cast<long long>(count) : 0;
                if (i < 0)
                    i = 0;
                if (c < 0 || i + c > static_cast<long long>(u.size()))
                    c = static_cast<long long>(u.size()) - std::min<long long>(i, u.size());
                f.Push(i >= static_cast<long long>(u.size()) ? std::string() : FromUtf16(u.substr(size_t(i), size_t(c))));
            }
            break;
        }
        case 0x17:
            f.Pop();
            break;
        case 0x18: {  // ToInteger
            double d = num(f.Pop());
            // NaN becomes 0 before SWF 7 and stays NaN from SWF 7; other values are truncated
            // toward zero.
            f.Push(std::isnan(d) ? (m_version >= 7 ? d : 0.0) : std::trunc(d));
            break;
        }
        case 0x1C: {  // GetVariable
            std::string name = ToString(f.Pop());
            f.Push(GetVariable(f, name));
            break;
        }
        case 0x1D: {  // SetVariable
            Avm1Value v = f.Pop();
            std::string name = ToString(f.Pop());
            SetVariable(f, name, v);
            break;
        }
        case 0x20: {  // SetTarget2
            Avm1Value t = f.Pop();
            // A clip value is found again through its own path from the root, when that path finds
            // one. Text is a path from the code's own timeline, and empty text means that
            // timeline.
            SwfTimelineInstance* c = ClipOf(t);
            if (c) {
                // A clip is found again by its path: of two clips of one name, the first.
                if (SwfTimelineInstance* byPath = ResolveTarget(&m_player.RootInstance(), TargetPath(*c, false)))
                    c = byPath;
            } else {
                std::string path = ToString(t);
                c = path.empty() ? f.base.get() : ResolveTarget(f.base ? f.base.get() : &m_player.RootInstance(), path);
            }
            // A target that cannot be found leaves the movie's root as the
            // target, though its properties read as undefined.
            f.targetLost = !c;
            // The lost flag lets GetProperty read undefined for the empty path while the root
            // stands in as the target.
            if (!c)
                c = &m_player.RootInstance();
            f.target = c->shared_from_this();
            // Only timeline code swaps its clip scope; inside a function the scope chain is left
            // alone.
            if (f.scope.size() >= 2 && !f.callee)
                f.scope[1] = f.target ? ClipObject(*f.target) : nullptr;
            break;
        }
        case 0x8B: {  // SetTarget
            std::string path = Text(a.CString());
            SwfTimelineInstance* c = path.empty() ? f.base.get() : ResolveTarget(f.base ? f.base.get() : &m_player.RootInstance(), path);
            // A target that cannot be found leaves the movie's root as the target.
            f.targetLost = !c;
            if (!c)
                c = &m_player.RootInstance();
            f.target = c->shared_from_this();
            if (f.scope.size() >= 2 && !f.callee)
                f.scope[1] = f.target ? ClipObject(*f.target) : nullptr;
            break;
        }
        case 0x21: {  // StringAdd
            std::string b = ToString(f.Pop()), x = ToString(f.Pop());
            // The combined length is checked before the copy is made.
            CheckLength(x.size() + b.size());
            Avm1CountWorkBytes(x.size() + b.size());
            f.Push(x + b);
            break;
        }
        case 0x22: {  // GetProperty
            int index = PropertyIndex(num(f.Pop()));
            Avm1Value t = f.Pop();
            SwfTimelineInstance* c = ClipOf(t);
            if (!c) {
                std::string path = ToString(t);
                // With a lost target, the empty path reads undefined instead of the root's
                // properties.
                if (path.empty() && f.targetLost)
                    c = nullptr;
                else
                    c = path.empty() ? f.target.get() : ResolveTarget(f.target ? f.target.get() : &m_player.RootInstance(), path);
            }
            f.Push(c ? GetPropertyIndex(*c, index) : Avm1Value());
            break;
        }
        case 0x23: {  // SetProperty
            Avm1Value v = f.Pop();
            int index = PropertyIndex(num(f.Pop()));
            Avm1Value t = f.Pop();
            SwfTimelineInstance* c = ClipOf(t);
            std::string path = c ? std::string() : ToString(t);
            // An object value converts as the property takes it, found target or not.
            if (v.IsObject() && !ClipOf(v)) {
                if (index == 13 || index == 19)
                    v = Avm1Value(ToString(v));
                else if (index >= 0 && index != 11 && index != 14 && index != 15 && index != 17)
                    v = Avm1Value(num(v));
            }
            if (!c)
                c = path.empty() ? f.target.get() : ResolveTarget(f.target ? f.target.get() : &m_player.RootInstance(), path);
            if (c)
                SetPropertyIndex(*c, index, v);
            break;
        }
        case 0x24: {  // CloneSprite
            double depth = num(f.Pop());
            Avm1Value tv = f.Pop(), sv = f.Pop();
            const std::string name = ToString(tv);  // the new name converts before the source is found
            SwfTimelineInstance* from = f.target ? f.target.get() : &m_player.RootInstance();
            SwfTimelineInstance* src = ClipOf(sv) ? ClipOf(sv) : ResolveTarget(from, ToString(sv));
            // A depth that is not finite clones nothing.
            if (src && std::isfinite(depth))
                m_player.DuplicateClip(*src, name, Avm1ClampInt(depth) + 16384, nullptr);
            break;
        }
        case 0x25: {  // RemoveSprite
            Avm1Value tv = f.Pop();
            SwfTimelineInstance* from = f.target ? f.target.get() : &m_player.RootInstance();
            SwfTimelineInstance* c = ClipOf(tv) ? ClipOf(tv) : ResolveTarget(from, ToString(tv));
            if (c)
                m_player.RemoveClip(*c);
            break;
        }
        case 0x26: {  // Trace
            Avm1Value v = f.Pop();
            // undefined traces as "undefined" in every version, though ToString gives empty text
            // before SWF 7.
            Trace(v.IsUndefined() ? std::string("undefined") : ToString(v));
            break;
        }
        case 0x27: {  // StartDrag
            // Nothing is dragged headless, but the operands convert as they
            // would be used: the target as a path, the lock flag and the
            // constraint flag as numbers, the constraint rectangle (y2, x2,
            // y1, x1) only when that flag is exactly 1.
            Avm1Value target = f.Pop();
            if (!ClipOf(target))
                (void)ToString(target);
            (void)num(f.Pop());
            if (num(f.Pop()) == 1)
                for (int i = 0; i < 4; ++i)
                    (void)num(f.Pop());
            break;
        }
        case 0x28:  // EndDrag
            break;
        case 0x29: {  // StringLess
            std::string b = ToString(f.Pop()), x = ToString(f.Pop());
            f.Push(boolResult(x < b));
            break;
        }
        case 0x68: {  // StringGreater
            std::string b = ToString(f.Pop()), x = ToString(f.Pop());
            f.Push(boolResult(x > b));
            break;
        }
        case 0x2A:  // Throw
            throw Avm1Throw{f.Pop()};
        case 0x2B: {  // CastOp
            Avm1Value obj = f.Pop();
            Avm1Value ctor = f.Pop();
            // A value that is no instance of the constructor gives null.
            f.Push(ctor.IsObject() && InstanceOf(obj, ctor.o) ? obj : Avm1Value::Null());
            break;
        }
        case 0x2C: {  // ImplementsOp
            Avm1Value ctor = f.Pop();
            double n = num(f.Pop());
            std::vector<Avm1Object*> ifaces;
            // At most 256 values are popped, and they replace the prototype's list of interfaces.
            for (int i = 0; i < n && i < 256; ++i) {
                Avm1Value v = f.Pop();
                if (v.IsObject())
                    ifaces.push_back(v.o);
            }
            if (ctor.IsObject()) {
                Avm1Value p = Get(ctor.o, "prototype");
                if (p.IsObject())
                    p.o->interfaces = ifaces;
            }
            break;
        }
        case 0x30: {  // RandomNumber
            double max = num(f.Pop());
            // A maximum below 1 gives 0; otherwise the maximum is truncated and capped at 4e9, so
            // 2.5 gives 0 or 1.
            f.Push(max >= 1 ? static_cast<double>(m_player.Random() % static_cast<uint64_t>(std::min(max, 4e9))) : 0.0);
            break;
        }
        case 0x32:
        case 0x36: {  // CharToAscii
            std::string s = ToString(f.Pop());
            std::u16string u = op == 0x36 ? ToUtf16(s) : std::u16string();
            // CharToAscii reads the first byte and MBCharToAscii the first UTF-16 unit; empty text
            // gives 0.
            if (op == 0x32)
                f.Push(s.empty() ? 0.0 : static_cast<double>(static_cast<unsigned char>(s[0])));
            else
                f.Push(u.empty() ? 0.0 : static_cast<double>(u[0]));
            break;
        }
        case 0x33:
        case 0x37: {  // AsciiToChar
            int c = ToInt32(f.Pop());
            // Before SWF 6, AsciiToChar makes one byte from the low 8 bits; otherwise the low 16
            // bits become one UTF-16 unit, converted to UTF-8.
            if (op == 0x33 && m_version < 6)
                f.Push(std::string(1, static_cast<char>(c & 0xFF)));
            else
                f.Push(FromUtf16(std::u16string(1, static_cast<char16_t>(c & 0xFFFF))));
            break;
        }
        case 0x34:  // GetTime
            f.Push(m_player.ElapsedMs());
            break;
        case 0x3A: {  // Delete
            std::string name = ToString(f.Pop());
            Avm1Value obj = f.Pop();
            // Deleting from a value that is no object gives false.
            f.Push(obj.IsObject() ? Delete(obj.o, name) : false);
            break;
        }
        case 0x3B: {  // Delete2
            std::string name = ToString(f.Pop());
            bool done = false;
            // Only the innermost scope that has the name is asked to delete it.
            for (size_t i = f.scope.size(); i-- > 0 && !done;) {
                if (f.scope[i] && HasProperty(f.scope[i], name)) {
                    f.Push(Delete(f.scope[i], name));
                    done = true;
                }
            }
            if (!done)
                f.Push(false);
            break;
        }
        case 0x3C: {  // DefineLocal
            Avm1Value v = f.Pop();
            std::string name = ToString(f.Pop());
            // Functions define on their activation and timeline code on its target clip.
            Avm1Object* dest = f.callee ? f.locals : (f.target ? ClipObject(*f.target) : f.locals);
            if (dest)
                Set(dest, name, v);
            break;
        }
        case 0x41: {  // DefineLocal2
            std::string name = ToString(f.Pop());
            Avm1Object* dest = f.callee ? f.locals : (f.target ? ClipObject(*f.target) : f.locals);
            // An existing variable keeps its value; a new one starts undefined.
            if (dest && !dest->FindOwn(name))
                dest->SetOwn(name, Avm1Value());
            break;
        }
        case 0x3D: {  // CallFunction
            std::string name = ToString(f.Pop());
            double n = num(f.Pop());
            std::vector<Avm1Value> args;
            // The first value popped is the first argument; a count that is negative or NaN pops
            // none, and at most 65536 are popped.
            for (int i = 0; i < n && i < 65536; ++i)
                args.push_back(f.Pop());
            // The function is found by name like any variable, and a plain call gets the code's
            // own timeline as this, whatever SetTarget chose.
            Avm1Value fn = GetVariable(f, name);
            // A plain call runs with the calling timeline as `this`.
            Avm1Object* self = f.base ? ClipObject(*f.base) : nullptr;
            // super(...) goes through CallMethod with no name, which calls the parent constructor.
            if (name == "super" || (m_version < 7 && Lower(name) == "super")) {
                f.Push(CallMethod(f, fn, "", args));
                break;
            }
            f.Push(Call(fn, self, args));
            break;
        }
        case 0x3E:  // Return
            f.returnValue = f.Pop();
            return Flow::Return;
        case 0x3F: {  // Modulo
            double b = num(f.Pop()), x = num(f.Pop());
            // The result takes the sign of the dividend; a zero divisor gives NaN.
            f.Push(std::fmod(x, b));
            break;
        }
        case 0x40: {  // NewObject
            std::string name = ToString(f.Pop());
            double n = num(f.Pop());
            std::vector<Avm1Value> args;
            for (int i = 0; i < n && i < 65536; ++i)
                args.push_back(f.Pop());
            Avm1Value ctor = GetVariable(f, name);
            f.Push(Construct(ctor, args));
            break;
        }
        case 0x42: {  // InitArray
            double n = num(f.Pop());
            std::vector<Avm1Value> items;
            // A count that is negative, NaN or above kAvm1MaxStack pushes undefined without
            // popping anything; otherwise the first value popped becomes element 0.
            if (!(n >= 0) || n > double(kAvm1MaxStack)) {
                f.Push(Avm1Value());
                break;
            }
            for (int i = 0; i < n; ++i)
                items.push_back(f.Pop());
            f.Push(Avm1Value(NewArray(std::move(items))));
            break;
        }
        case 0x43: {  // InitObject
            double n = num(f.Pop());
            if (!(n >= 0) || n > double(kAvm1MaxStack)) {
                f.Push(Avm1Value());
                break;
            }
            Avm1Object* o = NewObject();
            // Properties are made in the order they come off the stack.
            for (int i = 0; i < n; ++i) {
                // Each pair pops the value first, then its name.
                Avm1Value v = f.Pop();
                std::string name = ToString(f.Pop());
                // A literal's __proto__ that is no object is kept as a value of that name.
                if (Key(name) == "__proto__" && !v.IsObject())
                    o->SetOwn(name, v, kDontEnum);
                else
                    Set(o, name, v);
            }
            f.Push(Avm1Value(o));
            break;
        }
        case 0x44:  // TypeOf
            f.Push(TypeOf(f.Pop()));
            break;
        case 0x45: {  // TargetPath
            Avm1Value v = f.Pop();
            SwfTimelineInstance* c = ClipOf(v);
            f.Push(c ? Avm1Value(TargetPath(*c, true)) : Avm1Value());
            break;
        }
        case 0x46:    // Enumerate
        case 0x55: {  // Enumerate2
            Avm1Value v = f.Pop();
            // Enumerate reads the object through a variable name, while Enumerate2 takes the value
            // itself; the undefined pushed first marks the end of the names.
            Avm1Value obj = op == 0x46 ? GetVariable(f, ToString(v)) : v;
            f.Push(Avm1Value());
            // Pushed so that the first name to visit lies on top.
            if (obj.IsObject()) {
                std::vector<std::string> names = EnumerableNames(obj.o);
                for (auto it = names.rbegin(); it != names.rend(); ++it)
                    f.Push(Avm1Value(*it));
            }
            break;
        }
        case 0x47: {  // Add2
            // The second operand converts first.
            Avm1Value bv = f.Pop(), xv = f.Pop();
            // An object without a valueOf to call (the global object) adds as undefined.
            auto operand = [&](const Avm1Value& v) -> Avm1Value {
                if (v.IsObject() && v.o->kind != Avm1Object::Kind::Clip && v.o->kind != Avm1Object::Kind::Date) {
                    Avm1Value fn = Get(v.o, "valueOf");
                    if (!fn.IsObject() || fn.o->kind != Avm1Object::Kind::Function)
                        return {};
                }
                return ToPrimitive(v);
            };
            // Examples: "1" + 2 gives "12", 1 + true gives 2, and before SWF 7 "a" + undefined
            // gives "a".
            Avm1Value b = operand(bv);
            Avm1Value x = operand(xv);
            // An operand whose valueOf gave an object converts again from the
            // object itself: its toString for text, its valueOf for a number.
            if (x.IsString() || b.IsString()) {
                std::string sx = ToString(x.IsObject() ? xv : x);
                std::string sb = ToString(b.IsObject() ? bv : b);
                CheckLength(sx.size() + sb.size());
                Avm1CountWorkBytes(sx.size() + sb.size());
                f.Push(sx + sb);
            } else {
                const double nx = ToNumber(x.IsObject() ? xv : x);
                const double nb = ToNumber(b.IsObject() ? bv : b);
                f.Push(nx + nb);
            }
            break;
        }
        case 0x48: {  // Less2
            Avm1Value b = f.Pop(), x = f.Pop();
            f.Push(Less2(x, b));
            break;
        }
        case 0x67: {  // Greater
            Avm1Value b = f.Pop(), x = f.Pop();
            f.Push(Less2(b, x));
            break;
        }
        case 0x49: {  // Equals2
            Avm1Value b = f.Pop(), x = f.Pop();
            f.Push(Equals2(x, b));
            break;
        }
        case 0x66: {  // StrictEquals
            Avm1Value b = f.Pop(), x = f.Pop();
            // Values of different kinds are never strictly equal; within one kind, Equals2
            // decides.
            bool eq = x.kind == b.kind && (x.kind == Avm1Value::Kind::Object ? Equals2(x, b) : Equals2(x, b));
            f.Push(eq);
            break;
        }
        case 0x4A:
            f.Push(num(f.Pop()));
            break;
        case 0x4B:
            f.Push(ToString(f.Pop()));
            break;
        case 0x4C: {
            // Duplicating an empty stack pushes undefined.
            Avm1Value v = f.stack.empty() ? Avm1Value() : f.stack.back();
            f.Push(v);
            break;
        }
        case 0x4D: {
            // Swaps the two top values.
            Avm1Value b = f.Pop(), x = f.Pop();
            f.Push(b);
            f.Push(x);
            break;
        }
        case 0x4E: {  // GetMember
            Avm1Value name = f.Pop();
            Avm1Value obj = f.Pop();
            f.Push(GetMember(obj, ToString(name)));
            break;
        }
        case 0x4F: {  // SetMember
            Avm1Value v = f.Pop();
            std::string name = ToString(f.Pop());
            Avm1Value obj = f.Pop();
            SetMember(obj, name, v);
            break;
        }
        case 0x50:
            f.Push(num(f.Pop()) + 1);
            break;
        case 0x51:
            f.Push(num(f.Pop()) - 1);
            break;
        case 0x52: {  // CallMethod
            Avm1Value nameV = f.Pop();
            Avm1Value obj = f.Pop();
            double n = num(f.Pop());
            std::vector<Avm1Value> args;
            for (int i = 0; i < n && i < 65536; ++i)
                args.push_back(f.Pop());
            // An undefined name calls the object itself, and empty text does the same.
            std::string name = nameV.IsUndefined() ? std::string() : ToString(nameV);
            f.Push(CallMethod(f, obj, name, args));
            break;
        }
        case 0x53: {  // NewMethod
            Avm1Value nameV = f.Pop();
            Avm1Value obj = f.Pop();
            double n = num(f.Pop());
            std::vector<Avm1Value> args;
            for (int i = 0; i < n && i < 65536; ++i)
                args.push_back(f.Pop());
            std::string name = nameV.IsUndefined() ? std::string() : ToString(nameV);
            // With no name, the object itself is the constructor.
            Avm1Value ctor = name.empty() ? obj : GetMember(obj, name);
            f.Push(Construct(ctor, args));
            break;
        }
        case 0x54: {  // InstanceOf
            Avm1Value ctor = f.Pop();
            Avm1Value obj = f.Pop();
            f.Push(ctor.IsObject() && InstanceOf(obj, ctor.o));
            break;
        }
        case 0x60:
        case 0x61:
        case 0x62:
        case 0x63:
        case 0x64:
        case 0x65: {
            Avm1Value bv = f.Pop(), xv = f.Pop();
            // Both operands become signed 32-bit integers, the second converted first. Shift
            // counts use the low 5 bits, and the unsigned right shift never gives a negative
            // value: -1 >>> 0 is 4294967295.
            int32_t b = ToInt32(bv), x = ToInt32(xv);
            double r = 0;
            switch (op) {
            case 0x60: r = x & b; break;
            case 0x61: r = x | b; break;
            case 0x62: r = x ^ b; break;
            case 0x63: r = static_cast<int32_t>(static_cast<uint32_t>(x) << (b & 31)); break;
            case 0x64: r = x >> (b & 31); break;
            default: r = static_cast<double>(static_cast<uint32_t>(x) >> (b & 31)); break;
            }
            f.Push(r);
            break;
        }
        case 0x69: {  // Extends
            Avm1Value super = f.Pop();
            Avm1Value sub = f.Pop();
            // The subclass gets a fresh prototype inheriting the superclass's prototype, with
            // __constructor__ naming the superclass for super(). The super constructor is not run,
            // and the assignment goes through Set, so watchers and setters on prototype see it.
            if (sub.IsObject() && super.IsObject()) {
                Avm1Value sp = Get(super.o, "prototype");
                Avm1Object* p = NewObject(sp.IsObject() ? sp.o : nullptr);
                p->SetOwn("__constructor__", super, kDontEnum);
                Set(sub.o, "prototype", Avm1Value(p));
            }
            break;
        }
        case 0x81: {  // GotoFrame
            // The frame number is used as given, counting from 0.
            uint16_t fr = a.U16LE();
            if (f.target && a.Ok())
                m_player.ScriptGoto(*f.target, fr, false);
            break;
        }
        case 0x83: {  // GetURL
            std::string url = Text(a.CString());
            std::string tgt = Text(a.CString());
            m_player.ScriptGetUrl(url, tgt);
            break;
        }
        case 0x87: {  // StoreRegister
            // The value stays on the stack; a register past the frame's count is ignored.
            uint8_t r = a.U8();
            if (r < f.regs.size())
                f.regs[r] = f.stack.empty() ? Avm1Value() : f.stack.back();
            break;
        }
        case 0x88: {  // ConstantPool
            // The new pool replaces the frame's pool, and functions defined afterwards capture it.
            auto pool = std::make_shared<std::vector<std::string>>();
            uint16_t n = a.U16LE();
            for (uint16_t i = 0; i < n && a.Ok(); ++i) {
                std::string s = Text(a.CString());
                if (a.Ok())
                    pool->push_back(std::move(s));
            }
            f.pool = std::move(pool);
            break;
        }
        // Neither action skips anything, so the actions after them always run.
        case 0x8A:  // WaitForFrame: every frame is loaded
        case 0x8D:
            if (op == 0x8D) {
                // The frame converts as a frame reference would, though it is always loaded.
                Avm1Value frame = f.Pop();
                if (frame.IsObject() && !ClipOf(frame))
                    (void)ToString(frame);
            }
            break;
        case 0x8C: {  // GotoLabel
            std::string label = Text(a.CString());
            if (f.target && a.Ok()) {
                int fr = m_player.LabelFrame(*f.target, label);
                if (fr >= 0)
                    m_player.ScriptGoto(*f.target, fr, false);
            }
            break;
        }
        case 0x9F: {  // GotoFrame2
            uint8_t flags = a.U8();
            // With bit 0x02 a 16-bit bias is added to the frame; bit 0x01 decides whether the clip
            // plays.
            int bias = (flags & 0x02) ? a.U16LE() : 0;
            GotoAction(f, f.Pop(), flags & 0x01, bias);
            break;
        }
        case 0x9E: {  // Call: runs a frame's actions now
            Avm1Value v = f.Pop();
            // The frame is named by the text of the popped value and runs on the current target.
            if (f.target)
                m_player.CallFrame(*f.target, ToString(v), *this);
            break;
        }
        case 0x9A: {  // GetURL2
            uint8_t flags = a.U8();
            std::string tgt = ToString(f.Pop());
            std::string url = ToString(f.Pop());
            // With either of the two low flag bits set, nothing is requested.
            if (!(flags & 0x03))
                m_player.ScriptGetUrl(url, tgt);
            break;
        }
        case 0x96: {  // Push
            // Reads typed values until the payload is used up or a read fails; a value is pushed
            // only when its own read succeeded.
            while (a.Ok() && !a.AtEnd()) {
                uint8_t type = a.U8();
                Avm1Value v;
                switch (type) {
                case 0: v = Avm1Value(Text(a.CString())); break;
                case 1: {
                    uint32_t bits = a.U32LE();
                    float fl;
                    std::memcpy(&fl, &bits, sizeof fl);
                    v = Avm1Value(static_cast<double>(fl));
                    break;
                }
                case 2: v = Avm1Value::Null(); break;
                case 3: break;
                case 4: {
                    uint8_t r = a.U8();
                    if (r < f.regs.size())
                        v = f.regs[r];
                    break;
                }
                case 5: v = Avm1Value(a.U8() != 0); break;
                case 6: {
                    // The two halves of a double come high word first, each little-endian.
                    uint64_t hi = a.U32LE(), lo = a.U32LE();
                    uint64_t bits = hi << 32 | lo;
                    double d;
                    std::memcpy(&d, &bits, sizeof d);
                    v = Avm1Value(d);
                    break;
                }
                case 7: v = Avm1Value(static_cast<double>(a.I32LE())); break;
                case 8:
                case 9: {
                    size_t idx = type == 8 ? a.U8() : a.U16LE();
                    // A pool index out of range pushes undefined.
                    if (f.pool && idx < f.pool->size())
                        v = Avm1Value((*f.pool)[idx]);
                    else if (m_version >= 5)
                        v = Avm1Value();
                    break;
                }
                default: a.Fail(); break;
                }
                if (a.Ok())
                    f.Push(std::move(v));
            }
            break;
        }
        case 0x99:    // Jump
        case 0x9D: {  // If
            int16_t offset = a.I16LE();
            // Jump always jumps, and If pops its condition; the offset counts from the next
            // action, and a destination outside the code ends the frame.
            bool jump = op == 0x99 || ToBool(f.Pop());
            if (jump) {
                int64_t dest = static_cast<int64_t>(next) + offset;
                if (dest < 0 || dest > static_cast<int64_t>(size))
                    return Flow::Return;
                f.pc = static_cast<size_t>(dest);
            }
            break;
        }
        case 0x9B:    // DefineFunction
        case 0x8E: {  // DefineFunction2
            auto s = std::make_shared<Avm1Script>();
            s->v2 = op == 0x8E;
            s->name = Text(a.CString());
            uint16_t n = a.U16LE();
            if (s->v2) {
                s->registerCount = a.U8();
                s->flags = a.U16LE();
                for (uint16_t i = 0; i < n && a.Ok(); ++i) {
                    uint8_t r = a.U8();
                    std::string pn = Text(a.CString());
                    s->params.emplace_back(r, std::move(pn));
                }
            } else {
                for (uint16_t i = 0; i < n && a.Ok(); ++i)
                    s->params.emplace_back(0, Text(a.CString()));
            }
            uint16_t codeSize = a.U16LE();
            // A body that runs past the code ends the frame.
            if (!a.Ok() || next + codeSize > size)
                return Flow::Return;
            s->data = m_data;
            // The body lies in the movie data; find its absolute offset.
            const uint8_t* base = m_data->data();
            const uint8_t* body = code + next;
            // When the body lies inside the movie data, only its offset is kept and the data is
            // shared.
            if (body >= base && body + codeSize <= base + m_data->size()) {
                s->offset = static_cast<size_t>(body - base);
                s->length = codeSize;
            } else {
                // Code outside the movie data (tests feeding raw blocks): keep a copy.
                auto copy = std::make_shared<std::vector<uint8_t>>(body, body + codeSize);
                s->data = copy;
                s->offset = 0;
                s->length = codeSize;
            }
            // The function keeps the version, scope list, pool and base timeline of its
            // definition; the scope objects themselves are shared, so later changes to them show
            // inside the function.
            s->version = m_version;
            s->scope = f.scope;
            s->pool = f.pool;
            s->base = f.base;
            // The body is skipped here, not run.
            f.pc = next + codeSize;
            Avm1Object* fn = Alloc(Avm1Object::Kind::Function, m_functionProto);
            fn->className = "Function";
            fn->script = std::move(s);
            // Every function gets a prototype object whose hidden constructor points back at the
            // function.
            Avm1Object* proto = NewObject();
            proto->SetOwn("constructor", Avm1Value(fn), kDontEnum);
            fn->SetOwn("prototype", Avm1Value(proto), kDontEnum);
            const std::string& fname = fn->script->name;
            // An anonymous function is pushed; a named one is assigned as a variable and, inside a
            // function, also defined on the activation.
            if (fname.empty())
                f.Push(Avm1Value(fn));
            else
                SetVariable(f, fname, Avm1Value(fn)), (void)0;
            if (!fname.empty() && f.callee)
                f.locals->SetOwn(fname, Avm1Value(fn));
            break;
        }
        case 0x94: {  // With
            uint16_t blockSize = a.U16LE();
            Avm1Value obj = f.Pop();
            // The block ends at the end of the code at the latest; a value that is no object, or a
            // 17th nested With, skips the block without running it.
            size_t blockEnd = std::min(next + blockSize, size);
            if (!obj.IsObject()) {
                f.pc = blockEnd;
                break;
            }
            if (f.withDepth >= 16) {
                f.pc = blockEnd;
                break;
            }
            f.scope.push_back(obj.o);
            ++f.withDepth;
            Flow flow;
            // The object comes off the scope chain even when the block throws.
            try {
                flow = Run(f, blockEnd);
            } catch (...) {
                f.scope.pop_back();
                --f.withDepth;
                throw;
            }
            f.scope.pop_back();
            --f.withDepth;
            // A Return inside the block ends the frame.
            if (flow == Flow::Return)
                return flow;
            break;
        }
        case 0x8F: {  // Try
            // Bit 0x01 marks a catch block, 0x02 a finally block, and 0x04 a catch register in
            // place of a variable name.
            uint8_t flags = a.U8();
            uint16_t trySize = a.U16LE(), catchSize = a.U16LE(), finallySize = a.U16LE();
            std::string catchName;
            uint8_t catchReg = 0;
            if (flags & 0x04)
                catchReg = a.U8();
            else
                catchName = Text(a.CString());
            // Each block ends no later than the code does.
            const size_t tryEnd = std::min(next + trySize, size);
            const size_t catchEnd = std::min(tryEnd + catchSize, size);
            const size_t finallyEnd = std::min(catchEnd + finallySize, size);
            Flow flow = Flow::Normal;
            bool pending = false;
            Avm1Throw pendingThrow;
            size_t resume = finallyEnd;
            try {
                flow = Run(f, tryEnd);
                // A jump out of the try block leaves f.pc elsewhere, and execution continues there
                // after the finally block.
                if (f.pc != tryEnd)
                    resume = f.pc;
            } catch (Avm1Throw& t) {
                // Only script throws are caught here; an abort passes through without running the
                // finally block.
                if (flags & 0x01) {
                    if (flags & 0x04) {
                        if (catchReg < f.regs.size())
                            f.regs[catchReg] = t.value;
                    } else if (f.locals) {
                        // Inside a function the caught value becomes a local variable; timeline
                        // code assigns it as a variable.
                        if (f.callee)
                            f.locals->SetOwn(catchName, t.value);
                        else
                            SetVariable(f, catchName, t.value);
                    }
                    f.pc = tryEnd;
                    try {
                        flow = Run(f, catchEnd);
                        if (f.pc != catchEnd)
                            resume = f.pc;
                    } catch (Avm1Throw& t2) {
                        pending = true;
                        pendingThrow = t2;
                    }
                } else {
                    pending = true;
                    pendingThrow = t;
                }
            }
            // The finally block keeps the try's return value unless it returns itself, which also
            // discards a pending throw.
            if (flags & 0x02) {
                Avm1Value saved = f.returnValue;
                f.pc = catchEnd;
                Flow ff = Run(f, finallyEnd);
                if (ff == Flow::Return)
                    return ff;
                f.returnValue = saved;
            }
            // A throw that was not caught, or one thrown from the catch block, continues after the
            // finally block.
            if (pending)
                throw pendingThrow;
            if (flow == Flow::Return)
                return flow;
            f.pc = resume;
            break;
        }
        default:
            break;  // unknown actions are skipped by their length
        }
    }
    return Flow::Normal;
}

// --------------------------------------------------------------- collector

void Avm1Vm::MarkValue(const Avm1Value& v)
{
    if (v.IsObject())
        Mark(v.o);
}

// Uses an explicit work list instead of recursion, so long chains cannot exhaust the native stack;
// null entries are skipped.
void Avm1Vm::Mark(Avm1Object* root)
{
    std::vector<Avm1Object*> work{root};
    while (!work.empty()) {
        Avm1Object* o = work.back();
        work.pop_back();
        if (!o || o->marked)
            continue;
        o->marked = true;
        // Operand stacks and registers are not traced, which holds because Collect runs only when
        // no frame is active.
        work.push_back(o->proto);
        work.push_back(o->nativeConstructor);
        o->ForEachValue([&](const Avm1Value& v) {
            if (v.IsObject())
                work.push_back(v.o);
        });
        for (auto& e : o->elements)
            if (e.IsObject())
                work.push_back(e.o);
        if (o->primitive.IsObject())
            work.push_back(o->primitive.o);
        for (auto& [k, w] : o->watches) {
            work.push_back(w.callback);
            if (w.userData.IsObject())
                work.push_back(w.userData.o);
        }
        for (Avm1Object* i : o->interfaces)
            work.push_back(i);
        if (o->host)
            o->host->ForEachObject([&](Avm1Object* x) { work.push_back(x); });
        // A function's closure scope keeps the activations it captured alive.
        if (o->script)
            for (Avm1Object* s : o->script->scope)
                work.push_back(s);
    }
}

// Marks the script objects of a clip and all its descendants.
void Avm1Vm::MarkClip(SwfTimelineInstance& clip)
{
    if (clip.script)
        Mark(clip.script);
    for (auto& [depth, obj] : clip.objects)
        if (obj.instance)
            MarkClip(*obj.instance);
}

void Avm1Vm::ChargeWorkBytes()
{
    // Whole units of kAvm1BytesPerAction are passed to ChargeWork, and the remainder carries over:
    // 2.5 units charge 2 and keep half a unit.
    const uint64_t n = tAvm1WorkBytes;
    tAvm1WorkBytes = n % kAvm1BytesPerAction;
    ChargeWork(n / kAvm1BytesPerAction);
    m_bytesSinceCollect += n;
    m_bytesSinceMeasure += n;
    // After every kAvm1MeasureEveryBytes of work the heap is measured; past twice the limit, the
    // machine halts and the running script stops at once.
    if (m_bytesSinceMeasure >= kAvm1MeasureEveryBytes) {
        m_bytesSinceMeasure = 0;
        if (HeapBytes() > 2 * kAvm1MaxHeapBytes) {
            HaltForMemory();
            throw Avm1Abort{m_halted};
        }
    }
}

void Avm1Vm::HaltForMemory()
{
    // The halt is permanent: Run throws at its start from then on, and Collect stops checking the
    // heap.
    m_halted = "script memory limit reached";
    m_lastAbort = m_halted;
}

size_t Avm1Vm::HeapBytes()
{
    size_t n = 0;
    // An estimate: each object's Footprint, plus four times the size of every text field's text.
    for (const auto& o : m_heap)
        n += o->Footprint();
    // Text fields hold their text as UTF-16 with a format index per unit.
    m_player.ForEachInstance([&](SwfTimelineInstance& c) {
        if (c.textField)
            n += c.textField->Text().size() * 4;
    });
    return n;
}

void Avm1Vm::Collect()
{
    // Never while a frame is running, since values on operand stacks and in registers are not
    // roots.
    if (!m_frames.empty())
        return;
    // Sweeps after 4096 allocations or after kAvm1CollectEveryBytes of work; only the latter also
    // measures the heap.
    const bool measure = m_bytesSinceCollect >= kAvm1CollectEveryBytes;
    if (m_sinceCollect < 4096 && !measure)
        return;
    m_sinceCollect = 0;
    m_bytesSinceCollect = 0;
    for (auto& o : m_heap)
        o->marked = false;
    // Roots are the global object, the built-in prototypes, the extra roots, registered classes,
    // interval callbacks with their arguments, and the script objects of all clips.
    Mark(m_global);
    for (Avm1Object* o : {m_objectProto, m_functionProto, m_arrayProto, m_stringProto, m_numberProto,
                          m_booleanProto, m_clipProto, m_buttonProto, m_errorProto, m_dateProto})
        Mark(o);
    for (Avm1Object* o : m_extraRoots)
        Mark(o);
    for (auto& [k, o] : m_registered)
        Mark(o);
    for (auto& iv : m_intervals) {
        MarkValue(iv.fn);
        Mark(iv.self);
        for (auto& v : iv.args)
            MarkValue(v);
    }
    m_player.ForEachInstance([&](SwfTimelineInstance& c) {
        if (c.script)
            Mark(c.script);
    });
    // Unmarked objects are destroyed with their unique_ptr; marked ones move into the new heap in
    // their old order.
    std::vector<std::unique_ptr<Avm1Object>> kept;
    kept.reserve(m_heap.size());
    for (auto& o : m_heap)
        if (o->marked)
            kept.push_back(std::move(o));
    m_heap = std::move(kept);
    // Over the limit after a sweep, the machine halts before its next script; ChargeWorkBytes
    // stops a running script only at twice the limit.
    if (measure && m_halted.empty() && HeapBytes() > kAvm1MaxHeapBytes)
        HaltForMemory();
}

void Avm1Vm::RunIntervals()
{
    // The due ids are gathered first, because callbacks may add or clear intervals while the list
    // is walked.
    std::vector<int> due;
    for (const Interval& iv : m_intervals)
        if (iv.due <= m_frameClock)
            due.push_back(iv.id);
    for (int id : due) {
        // Each interval is found again by id, so one cleared by an earlier callback is skipped.
        auto it = std::find_if(m_intervals.begin(), m_intervals.end(), [id](const Interval& iv) { return iv.id == id; });
        if (it == m_intervals.end())
            continue;
        // A copy is called, since the vector may change under the callback. A one-shot interval is
        // removed, and a repeating one rescheduled, before its call, so the callback may clear or
        // reset it.
        Interval iv = *it;
        if (iv.periodFrames < 0)
            m_intervals.erase(it);
        else
            it->due = m_frameClock + iv.periodFrames;
        try {
            if (iv.self) {
                // A method interval looks its method up by name at every call.
                Avm1Value fn = Get(iv.self, iv.method);
                Call(fn, iv.self, iv.args);
            } else {
                Call(iv.fn, nullptr, iv.args);
            }
        } catch (const Avm1Abort& a) {
            m_lastAbort = a.reason;
            m_depth = 0;
        } catch (const Avm1Throw&) {
            m_depth = 0;
        }
    }
}

namespace {
// Under the address sanitizer each level of the interpreter takes several
// times the stack it takes otherwise: the allowance grows with it, so that a
// script nests as deep in either build (the thread's stack is 8 MiB).
#if defined(__SANITIZE_ADDRESS__)
constexpr uintptr_t kStackAllowance = 3 * kAvm1MaxStackBytes;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uintptr_t kStackAllowance = 3 * kAvm1MaxStackBytes;
#else
constexpr uintptr_t kStackAllowance = kAvm1MaxStackBytes;
#endif
#else
constexpr uintptr_t kStackAllowance = kAvm1MaxStackBytes;
#endif
} // namespace

void Avm1Vm::EnterNested()
{
    // This function's frame address marks the native stack position; at depth zero it is recorded
    // as the top.
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (m_depth == 0)
        m_stackTop = here;
    // Counts only growth toward lower addresses, and aborts once the native stack has grown past
    // the allowance or kAvm1MaxCallDepth calls are open.
    const bool deepStack = m_depth > 0 && m_stackTop > here && m_stackTop - here > kStackAllowance;
    if (m_depth >= kAvm1MaxCallDepth || deepStack)
        throw Avm1Abort{"256 levels of recursion were exceeded in one action list."};
    ++m_depth;
}

// Runs a code block on clip from inside a running script, counted against the call depth; unlike
// RunBlock, it lets aborts and throws reach its caller.
void Avm1Vm::RunNested(SwfTimelineInstance& clip, std::span<const uint8_t> code)
{
    EnterNested();
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{m_depth};
    Frame f;
    f.code = code;
    f.target = clip.shared_from_this();
    f.base = f.target;
    Avm1Object* clipObj = ClipObject(clip);
    f.scope = {m_global, clipObj};
    f.locals = clipObj;
    f.thisv = Avm1Value(clipObj);
    f.regs.assign(4, Avm1Value());
    Execute(f);
}

void Avm1Vm::Broadcast(const std::string& object, const std::string& method)
{
    try {
        // The broadcaster is found by name on the global object and asked to broadcast the method
        // name.
        Avm1Value o = Get(m_global, object);
        if (!o.IsObject())
            return;
        Avm1Value fn = Get(o.o, "broadcastMessage");
        Avm1Value args[] = {Avm1Value(method)};
        Call(fn, o.o, args);
    } catch (const Avm1Abort& a) {
        m_lastAbort = a.reason;
        m_depth = 0;
    } catch (const Avm1Throw&) {
        m_depth = 0;
    }
}

bool Avm1Vm::HasHandler(SwfTimelineInstance& clip, const std::string& name)
{
    // Only clips with a script object can have handlers, and the handler may be inherited.
    if (!clip.script)
        return false;
    Avm1Value v = Get(clip.script, name);
    return v.IsObject() && v.o->kind == Avm1Object::Kind::Function;
}

Avm1Object* Avm1Vm::ClassOfCharacter(uint16_t characterId)
{
    // Scans every registered symbol and returns the first, in the map's iteration order, whose
    // exported id matches.
    for (auto& [name, cls] : m_registered)
        if (m_player.Library().ExportedId(name) == characterId)
            return cls;
    return nullptr;
}

void Avm1Vm::CopyProperties(Avm1Object* from, Avm1Object* to)
{
    try {
        // Copies the enumerable names, inherited ones included, through Get and Set, so getters,
        // setters and watchers run; an error stops the copy at the name where it happened.
        for (const std::string& n : EnumerableNames(from))
            Set(to, n, Get(from, n));
    } catch (const Avm1Abort& a) {
        m_lastAbort = a.reason;
        m_depth = 0;
    } catch (const Avm1Throw&) {
        m_depth = 0;
    }
}

void Avm1Vm::ApplyClass(Avm1Object* o, Avm1Object* cls)
{
    try {
        Avm1Value p = Get(cls, "prototype");
        // A class whose prototype is no object leaves the object's prototype unchanged; the class
        // is then called as a constructor with o as this.
        if (p.IsObject())
            o->proto = p.o;
        o->SetOwn("__constructor__", Avm1Value(cls), kDontEnum);
        Call(Avm1Value(cls), o, {});
    } catch (const Avm1Abort& a) {
        m_lastAbort = a.reason;
        m_depth = 0;
    } catch (const Avm1Throw&) {
        m_depth = 0;
    }
}

Avm1Object* Avm1Vm::RegisteredClass(const std::string& symbol) const
{
    // Null for a symbol that was never registered.
    auto it = m_registered.find(symbol);
    return it == m_registered.end() ? nullptr : it->second;
}

} // namespace fnk::swf
