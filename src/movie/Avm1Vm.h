#pragma once
// The ActionScript 1/2 virtual machine: runs action blocks (frame, init,
// button and clip actions) against the player's timelines, with the
// conversions of the movie's SWF version and the built-in objects.
// Everything a script can make it do is bounded: instructions per frame,
// call depth, live objects and string length. A script that reaches a bound
// is stopped; the movie and the program go on.

#include "Avm1Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fnk::swf {

/// A script's number as an int for indexes, frames and depths: NaN is 0
/// and values beyond 2^30 either way are held there, so neither the
/// conversion nor the arithmetic after it can overflow.
inline int Avm1ClampInt(double d)
{
    constexpr double kLimit = 1073741824.0;
    if (d != d)
        return 0;
    if (d > kLimit)
        return static_cast<int>(kLimit);
    if (d < -kLimit)
        return -static_cast<int>(kLimit);
    return static_cast<int>(d);
}


class SwfPlayer;
class SwfTimelineInstance;

/// Actions one frame (or one input event) may run. A plain action costs
/// about 50 ns on the development machine (bench_avm1, LoopFrame), so a
/// frame that reaches the bound takes about 0.15 s: enough for a script
/// that fills a 200 x 150 bitmap pixel by pixel twice (2.4 million actions).
constexpr uint64_t kAvm1MaxInstructionsPerFrame = 3000000;
constexpr int kAvm1MaxCallDepth = 256;
/// Stack the machine may use for nested calls, whatever the call depth:
/// one level of the interpreter takes kilobytes (tens under sanitizers),
/// and the program's thread has a fixed stack.
constexpr uintptr_t kAvm1MaxStackBytes = 2u * 1024u * 1024u;
constexpr size_t kAvm1MaxObjects = 200000;
constexpr size_t kAvm1MaxStringLength = 4u * 1024u * 1024u;
constexpr size_t kAvm1MaxArrayLength = 1u << 20;
constexpr size_t kAvm1MaxStack = 65536;
/// Text and elements copied or walked that cost one action, about what a
/// plain action costs in time, so a frame at its bound has copied at most
/// 768 MB (about as long as its 3 million actions take).
constexpr uint64_t kAvm1BytesPerAction = 256;
/// Memory a movie's script objects, their text and elements and its text
/// fields may keep from one frame to the next; past it the movie's scripts
/// stop for good (the movie goes on playing its timeline). Within a frame,
/// where unreachable objects cannot be collected yet, twice as much.
constexpr size_t kAvm1MaxHeapBytes = 128u * 1024u * 1024u;
/// Bytes copied or made that call for a collection of unreachable objects
/// and a measure of the memory kept at the end of the frame.
constexpr uint64_t kAvm1CollectEveryBytes = 16u * 1024u * 1024u;
/// Bytes copied or made within a frame between two measures of its memory.
constexpr uint64_t kAvm1MeasureEveryBytes = 64u * 1024u * 1024u;
/// Hooks (watchers, getters, setters) of one property running inside each
/// other; past it the property reads and stores its value directly.
constexpr int kAvm1MaxHookDepth = 65;

/// Thrown inside the machine when a script reaches a bound; the action list stops.
struct Avm1Abort {
    std::string reason;
};

/// A value raised by `throw` travelling to the nearest `try`.
struct Avm1Throw {
    Avm1Value value;
};

class Avm1Vm {
public:
    using TraceHandler = std::function<void(const std::string& line)>;

    Avm1Vm(SwfPlayer& player, uint8_t version, std::shared_ptr<const std::vector<uint8_t>> data);
    ~Avm1Vm();
    Avm1Vm(const Avm1Vm&) = delete;
    Avm1Vm& operator=(const Avm1Vm&) = delete;

    void SetTraceHandler(TraceHandler h) { m_trace = std::move(h); }
    uint8_t Version() const { return m_version; }

    /// Runs an action block with `clip` as its timeline; false when it was
    /// stopped at a bound.
    bool RunBlock(SwfTimelineInstance& clip, std::span<const uint8_t> code);
    /// Calls a method of the clip's object by name when it exists (onEnterFrame and the like).
    void CallClipEvent(SwfTimelineInstance& clip, const std::string& name, Avm1Args args = {});
    /// Calls a function value with `self` as this.
    Avm1Value Call(const Avm1Value& fn, Avm1Object* self, Avm1Args args);
    /// The clip's object, made on first use.
    Avm1Object* ClipObject(SwfTimelineInstance& clip);

    /// Starts a new frame: resets the instruction budget and moves the frame clock.
    void BeginFrame();
    /// Starts handling an input event: resets the instruction budget.
    void BeginEvent()
    {
        m_budget = m_frameBudget;
        tAvm1WorkBytes = 0;
    }
    /// Lowers the actions a frame or event may run in machines made from now
    /// on in this process (never above kAvm1MaxInstructionsPerFrame), for
    /// harnesses whose runs must stay short under slow instrumentation.
    static void LimitInstructionsPerFrame(uint64_t n);
    /// Charges work done inside a built-in to the instruction budget, so a
    /// script cannot buy unbounded work with few actions; when the budget
    /// runs out the script stops at its next action.
    void ChargeWork(uint64_t units) { m_budget = units >= m_budget ? 0 : m_budget - units; }
    /// Memory the script objects and text fields hold now (Footprint of each).
    size_t HeapBytes();
    /// Why the movie's scripts were stopped for good, or empty.
    const std::string& Halted() const { return m_halted; }
    /// Calls the intervals and timeouts that are due on the frame clock.
    void RunIntervals();
    /// Runs a block inside the running script (the Call action), sharing its bounds.
    void RunNested(SwfTimelineInstance& clip, std::span<const uint8_t> code);
    /// Calls `method` on every listener of a global broadcaster (Mouse, Key, Stage).
    void Broadcast(const std::string& object, const std::string& method);
    bool HasHandler(SwfTimelineInstance& clip, const std::string& name);
    /// Binds a text field just placed to its variable (Avm1TextField.cpp).
    void BindTextField(SwfTimelineInstance& field);
    /// Takes the values of bound variables into their text fields.
    void SyncTextFields();
    /// A clip, button or field was hidden: it loses the keyboard focus.
    void FocusHidden(SwfTimelineInstance& inst);
    /// The class registered for a sprite's exported symbol, or null.
    Avm1Object* ClassOfCharacter(uint16_t characterId);
    void CopyProperties(Avm1Object* from, Avm1Object* to);
    /// Gives a clip object a registered class: its prototype, then its constructor.
    void ApplyClass(Avm1Object* o, Avm1Object* cls);
    /// Collects unreachable objects (only between action blocks).
    void Collect();
    size_t LiveObjects() const { return m_heap.size(); }
    uint64_t InstructionsRun() const { return m_instructionsTotal; }
    /// Why the last stopped script stopped, empty when none was stopped.
    const std::string& LastAbort() const { return m_lastAbort; }
    /// Registers the class of an exported symbol (Object.registerClass).
    Avm1Object* RegisteredClass(const std::string& symbol) const;

    // Conversions as the movie's SWF version defines them.
    double ToNumber(const Avm1Value& v);
    std::string ToString(const Avm1Value& v);
    bool ToBool(const Avm1Value& v) const;
    Avm1Value ToPrimitive(const Avm1Value& v, bool preferString = false);
    Avm1Object* ToObject(const Avm1Value& v);
    int32_t ToInt32(const Avm1Value& v);
    std::string TypeOf(const Avm1Value& v) const;
    static std::string NumberToString(double d);
    static double StringToNumber(const std::string& s, uint8_t version);

    // Objects
    Avm1Object* NewObject(Avm1Object* proto = nullptr);
    Avm1Object* NewArray(std::vector<Avm1Value> items = {});
    Avm1Object* NewFunction(Avm1Native fn, Avm1Object* proto = nullptr);
    Avm1Object* NewBoxed(const Avm1Value& primitive);
    Avm1Value Get(Avm1Object* o, const std::string& name);
    void Set(Avm1Object* o, const std::string& name, const Avm1Value& v);
    bool HasProperty(Avm1Object* o, const std::string& name);
    bool Delete(Avm1Object* o, const std::string& name);
    /// Constructs with `new`.
    Avm1Value Construct(const Avm1Value& ctor, Avm1Args args);
    bool InstanceOf(const Avm1Value& v, Avm1Object* ctor);
    std::vector<std::string> EnumerableNames(Avm1Object* o);
    void Method(Avm1Object* o, const std::string& name, Avm1Native fn, uint8_t flags = kDontEnum | kDontDelete);

    Avm1Object* Global() const { return m_global; }
    /// Keeps an object alive for the machine's life (prototypes natives refer to).
    void KeepAlive(Avm1Object* o) { m_extraRoots.push_back(o); }
    Avm1Object* ObjectProto() const { return m_objectProto; }
    Avm1Object* FunctionProto() const { return m_functionProto; }
    Avm1Object* ArrayProto() const { return m_arrayProto; }
    SwfPlayer& Player() { return m_player; }
    void Trace(const std::string& line);
    /// Checks a string about to be made against the length bound.
    void CheckLength(size_t n) const;
    /// Throws an ActionScript error object to the script.
    [[noreturn]] void ThrowError(const std::string& message);

    // Clip support (Avm1Clip.cpp)
    SwfTimelineInstance* ClipOf(const Avm1Value& v) const;
    SwfTimelineInstance* ResolveTarget(SwfTimelineInstance* from, const std::string& path, bool* ok = nullptr);
    std::string TargetPath(SwfTimelineInstance& clip, bool slashes);
    bool ClipGet(SwfTimelineInstance& clip, const std::string& name, Avm1Value& out);
    bool ClipSet(SwfTimelineInstance& clip, const std::string& name, const Avm1Value& v);
    Avm1Value GetPropertyIndex(SwfTimelineInstance& clip, int index);
    void SetPropertyIndex(SwfTimelineInstance& clip, int index, const Avm1Value& v);

    struct Interval {
        int id = 0;
        Avm1Value fn;        ///< function, or object with method name
        Avm1Object* self = nullptr;
        std::string method;
        std::vector<Avm1Value> args;
        int periodFrames = 1;
        int due = 0;
    };

private:
    struct Frame;
    enum class Flow { Normal, Return };

    void InstallGlobals();
    void InstallClip();
    void InstallText();
    Avm1Value Execute(Frame& f);
    Flow Run(Frame& f, size_t end);
    /// Follows a `super` object's links again from its `this`: the chain may have changed.
    void RefreshSuper(Avm1Object* sup);
    Avm1Value CallScript(Avm1Object* fn, Avm1Object* self, Avm1Args args, Avm1Object* callee, Avm1Object* home);
    Avm1Object* Alloc(Avm1Object::Kind kind, Avm1Object* proto);
    void Mark(Avm1Object* o);
    void MarkValue(const Avm1Value& v);
    void MarkClip(SwfTimelineInstance& clip);

    Avm1Value GetVariable(Frame& f, const std::string& name);
    Avm1Value GetVariableSwf4(Frame& f, const std::string& name);
    void SetVariable(Frame& f, const std::string& name, const Avm1Value& v);
    bool SplitPath(Frame& f, const std::string& path, SwfTimelineInstance*& clip, std::string& var);
    Avm1Value GetMember(const Avm1Value& obj, const std::string& name);
    void SetMember(const Avm1Value& obj, const std::string& name, const Avm1Value& v);
    Avm1Value CallMethod(Frame& f, const Avm1Value& obj, const std::string& name, Avm1Args args);
    bool Equals2(const Avm1Value& a, const Avm1Value& b);
    Avm1Value Less2(const Avm1Value& a, const Avm1Value& b);
    /// What an operand of a comparison stands for; `stillObject` when its valueOf gave an object.
    Avm1Value ComparedValue(const Avm1Value& v, bool& stillObject);
    void GotoAction(Frame& f, const Avm1Value& frame, bool play, int bias);
    std::string Key(const std::string& s) const;

    SwfPlayer& m_player;
    uint8_t m_version;
    std::shared_ptr<const std::vector<uint8_t>> m_data;
    std::vector<std::unique_ptr<Avm1Object>> m_heap;
    TraceHandler m_trace;
    Avm1Object* m_global = nullptr;
    Avm1Object* m_objectProto = nullptr;
    Avm1Object* m_functionProto = nullptr;
    Avm1Object* m_arrayProto = nullptr;
    Avm1Object* m_stringProto = nullptr;
    Avm1Object* m_numberProto = nullptr;
    Avm1Object* m_booleanProto = nullptr;
    Avm1Object* m_clipProto = nullptr;
    Avm1Object* m_buttonProto = nullptr;
    Avm1Object* m_errorProto = nullptr;
    Avm1Object* m_dateProto = nullptr;
    Avm1Object* m_textFieldProto = nullptr;
    Avm1Object* m_textFormatProto = nullptr;
    Avm1Object* m_textSnapshotProto = nullptr;
    size_t m_boundFields = 0;  ///< text fields placed with a variable
    std::weak_ptr<SwfTimelineInstance> m_focus;  ///< what has the keyboard focus (Selection)
    std::vector<Avm1Object*> m_extraRoots;
    std::vector<Avm1Value*> m_valueRoots;
    std::map<std::string, Avm1Object*> m_registered;
    std::vector<Interval> m_intervals;
    int m_nextInterval = 1;
    int m_highQuality = 1;
    bool m_focusRect = true;
    int32_t m_soundBufTime = 5;
    int m_frameClock = 0;
    uint64_t m_frameBudget;
    uint64_t m_budget;
    uint64_t m_instructionsTotal = 0;
    int m_depth = 0;
    uintptr_t m_stackTop = 0;  ///< frame address at depth 0
    size_t m_sinceCollect = 0;
    uint64_t m_bytesSinceMeasure = 0;
    uint64_t m_bytesSinceCollect = 0;
    std::string m_halted;
    /// Charges the bytes counted in tAvm1WorkBytes to the budget.
    void ChargeWorkBytes();
    /// Stops the movie's scripts for good: they hold more than kAvm1MaxHeapBytes.
    void HaltForMemory();
    std::string m_lastAbort;
    std::vector<Frame*> m_frames;
    /// The prototype the next called function was found on (its `super` is
    /// the one above); taken by the next Call.
    Avm1Object* m_pendingHome = nullptr;
    /// Property hooks (watchers, getters, setters) running now, nested, by object and property.
    std::map<std::pair<Avm1Object*, std::string>, int> m_hookDepth;
    int HookDepth(Avm1Object* o, const std::string& name) const;
    class HookScope {
    public:
        HookScope(Avm1Vm& vm, Avm1Object* o, const std::string& name);
        ~HookScope();
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

    private:
        std::map<std::pair<Avm1Object*, std::string>, int>& m_depths;
        std::pair<Avm1Object*, std::string> m_key;
    };
    /// Enters one more nested call; throws when the depth or the stack
    /// the calls use would pass their bound.
    void EnterNested();

    friend struct Avm1Builtins;
    friend struct Avm1ClipBuiltins;
    friend struct Avm1TextBuiltins;
};

} // namespace fnk::swf
