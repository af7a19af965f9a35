/*
 * Plays a SWF movie's display tree: it builds timeline instances from the shared character
 * library, advances them one frame per Tick, and runs AVM1 scripts through an Avm1Vm that calls
 * back into the player. Frame commands place and remove objects, while ordinary frame actions go
 * onto m_queue and run in RunQueue after the display changes; init actions run at once, once per
 * sprite. Each entry point (Start, Tick, GotoFrame and the input handlers) refills the per-call
 * budgets for actions, gotos, instances and frame commands. Every instance shares the
 * m_liveInstances counter, which caps how many exist. Input handlers send clip events, Mouse and
 * Key broadcasts and button transitions, then drain the queue in FinishInput.
 */
#include "SwfPlayer.h"

#include "Avm1Text.h"

#include "Avm1Vm.h"
#include "ByteReader.h"
#include "SwfConstants.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace fnk::swf {

namespace {

// Limit checked against the shared live counter by Instantiate and by the script creators before
// they make a new instance.
constexpr size_t kMaxLiveInstances = 4000;
/// Sprite and button instances made in one tick (or one jump).
constexpr int kMaxInstancesPerTick = 20000;
/// Place, remove and action commands applied in one tick (or one jump).
constexpr int kMaxFrameCommandsPerTick = 400000;
/// Action lists and events run in one tick.
constexpr int kMaxQueuedPerTick = 100000;
// Highest depth accepted by AttachClip, CreateEmptyClip, CreateTextField, DuplicateClip and
// SwapDepths; each rejects depths below 0 or above it.
constexpr int32_t kMaxScriptDepth = 2130690045;

// The cast to unsigned char keeps bytes 0x80 and above from reaching std::tolower as negative
// values.
std::string Lower(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Maps all four corners and takes their extremes, so rotation or skew widens the box. Example:
// {0,20,0,40} under a=2, d=2, tx=10 gives x 10..50 and y 0..80.
Rect Transform(const Rect& r, const Matrix& m)
{
    double xs[4] = {double(r.xMin), double(r.xMax), double(r.xMin), double(r.xMax)};
    double ys[4] = {double(r.yMin), double(r.yMin), double(r.yMax), double(r.yMax)};
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (int i = 0; i < 4; ++i) {
        double x = m.a * xs[i] + m.c * ys[i] + m.tx, y = m.b * xs[i] + m.d * ys[i] + m.ty;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Rounds each coordinate and holds it within ±2e9 before the cast, so huge coordinates do not
    // overflow int32_t.
    auto clampI = [](double v) { return static_cast<int32_t>(std::clamp(std::round(v), -2.0e9, 2.0e9)); };
    return {clampI(x0), clampI(x1), clampI(y0), clampI(y1)};
}

// While `any` is false, `acc` holds nothing yet, so the first rectangle is copied rather than
// merged.
void Unite(Rect& acc, bool& any, const Rect& r)
{
    if (!any) {
        acc = r;
        any = true;
        return;
    }
    acc.xMin = std::min(acc.xMin, r.xMin), acc.xMax = std::max(acc.xMax, r.xMax);
    acc.yMin = std::min(acc.yMin, r.yMin), acc.yMax = std::max(acc.yMax, r.yMax);
}

// xMin above xMax marks an empty box; HitTestPoint checks xMin <= xMax to reject it.
const Rect kEmptyRect{1, 0, 1, 0};

} // namespace

// Every constructor ends in Start, so frame 0 is applied and its scripts have run before the
// player is used.
SwfPlayer::SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library) : m_library(std::move(library))
{
    Start();
}

SwfPlayer::SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library, CommandHandler handler)
    : m_library(std::move(library)), m_handler(std::move(handler))
{
    Start();
}

SwfPlayer::SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library, CommandHandler handler, TraceHandler trace)
    : m_library(std::move(library)), m_handler(std::move(handler)), m_trace(std::move(trace))
{
    Start();
}

SwfPlayer::~SwfPlayer()
{
    // Clips refer to machine objects; drop the display tree first.
    m_queue.clear();
    m_root.reset();
    m_vm.reset();
}

void SwfPlayer::SetTraceHandler(TraceHandler handler)
{
    m_trace = std::move(handler);
    // The machine keeps its own copy of the handler, so both copies are replaced together.
    m_vm->SetTraceHandler(m_trace);
}

void SwfPlayer::ResetBudgets()
{
    // Refilled at each entry point, so a runaway script or timeline exhausts only the budgets of
    // the current call.
    m_actionBudget = kMaxQueuedPerTick;
    m_gotoBudget = kMaxGotosPerTick;
    m_instanceBudget = kMaxInstancesPerTick;
    m_commandBudget = kMaxFrameCommandsPerTick;
}

void SwfPlayer::Start()
{
    m_root = std::make_shared<SwfTimelineInstance>(&m_library->Root(), nullptr, 0, m_liveInstances);
    // The aliasing constructor shares ownership of the library while pointing at its movie bytes,
    // so the machine keeps those bytes alive without copying them.
    std::shared_ptr<const std::vector<uint8_t>> data(m_library, &m_library->Movie().Data());
    m_vm = std::make_unique<Avm1Vm>(*this, m_library->Header().version, data);
    m_vm->SetTraceHandler(m_trace);
    ResetBudgets();
    m_vm->BeginFrame();
    // Frame 0's ordinary actions go onto the queue and run in RunQueue only after the whole frame
    // has been placed.
    ApplyFrame(*m_root, 0, true);
    RunQueue();
    m_vm->SyncTextFields();
    m_vm->Collect();
}

void SwfPlayer::Tick()
{
    // Instances created during this tick carry this value in createdTick, which AdvanceTree uses
    // to skip them.
    ++m_tick;
    ResetBudgets();
    m_vm->BeginFrame();
    // Order within a tick: timelines advance parent first, then enterFrame runs children first,
    // then queued frame actions, then intervals, then whatever those queued, then collection.
    AdvanceTree(*m_root);
    RunEnterFrame(*m_root);
    RunQueue();
    // Intervals run on the frame clock after the frame's scripts.
    m_vm->RunIntervals();
    RunQueue();
    m_vm->Collect();
}

// Unlike Tick, this does not call BeginFrame and sends no enterFrame events; the actions queued by
// the jump run at once.
void SwfPlayer::GotoFrame(int frame, bool play)
{
    ResetBudgets();
    Goto(*m_root, frame);
    m_root->playing = play;
    RunQueue();
}

int SwfPlayer::FrameOfLabel(const std::string& label) const
{
    const auto& labels = m_library->Root().labels;
    // The label is lowered before lookup, so only lowercase keys of the timeline's map can match;
    // -1 when there is none.
    auto it = labels.find(Lower(label));
    return it == labels.end() ? -1 : it->second;
}

int SwfPlayer::LabelFrame(const SwfTimelineInstance& inst, const std::string& label) const
{
    // Buttons and text fields have no timeline and so no labels.
    if (!inst.TimelineDef())
        return -1;
    const auto& labels = inst.TimelineDef()->labels;
    auto it = labels.find(Lower(label));
    return it == labels.end() ? -1 : it->second;
}

void SwfPlayer::AdvanceTree(SwfTimelineInstance& inst)
{
    Advance(inst);
    // Children placed during this tick already show their first frame.
    std::vector<std::shared_ptr<SwfTimelineInstance>> children;
    for (auto& [depth, obj] : inst.objects)
        if (obj.instance && obj.instance->createdTick != m_tick)
            children.push_back(obj.instance);
    // Walks a copy of shared pointers, because a child's frame can run init actions that change
    // inst.objects; the copy also keeps removed children alive until their turn.
    for (auto& child : children)
        AdvanceTree(*child);
}

void SwfPlayer::RunEnterFrame(SwfTimelineInstance& inst)
{
    std::vector<std::shared_ptr<SwfTimelineInstance>> children;
    // Children are collected from the highest depth down and get the event before their parent.
    for (auto it = inst.objects.rbegin(); it != inst.objects.rend(); ++it)
        if (it->second.instance)
            children.push_back(it->second.instance);
    for (auto& child : children)
        RunEnterFrame(*child);
    // The root always gets enterFrame; other instances get it only when they have a timeline, so
    // buttons and text fields do not.
    if (inst.TimelineDef() || &inst == m_root.get())
        ClipEvent(inst, kClipEnterFrame, "onEnterFrame");
}

void SwfPlayer::Advance(SwfTimelineInstance& inst)
{
    if (!inst.playing || !inst.TimelineDef())
        return;
    const int count = inst.FrameCount();
    if (count <= 1)
        return;
    int next = inst.frame + 1;
    // Example: with 3 frames, frame 2 gives next 3, which wraps to 0. The root stops there instead
    // when m_loop is false.
    if (next >= count) {
        if (&inst == m_root.get() && !m_loop) {
            inst.playing = false;
            return;
        }
        next = 0;
    }
    // Wrapping to 0 goes through Goto, which sees a lower frame and rebuilds the display list with
    // Rewind.
    Goto(inst, next);
}

void SwfPlayer::Goto(SwfTimelineInstance& inst, int frame)
{
    if (!inst.TimelineDef())
        return;
    // Out-of-range targets go to the first or last frame: with 10 frames, 42 becomes 9.
    frame = std::clamp(frame, 0, inst.FrameCount() - 1);
    if (frame == inst.frame)
        return;
    if (frame < inst.frame) {
        Rewind(inst, frame);
        return;
    }
    // Every frame in between is applied, but only the target frame queues its actions. Example:
    // going from 2 to 5 applies 3, 4 and 5, and queues only 5's actions.
    for (int f = inst.frame + 1; f <= frame; ++f)
        ApplyFrame(inst, f, f == frame);
    inst.frame = frame;
}

void SwfPlayer::Rewind(SwfTimelineInstance& inst, int frame)
{
    // The display list the timeline has at `frame`, built from the start.
    const Timeline* tl = inst.TimelineDef();
    // `wanted` is the placement each depth would hold after replaying frames 0..frame: a fresh
    // place sets it, a move merges the fields it carries, and a remove erases it.
    std::map<int32_t, PlaceCommand> wanted;
    for (int f = 0; f <= frame; ++f) {
        for (const FrameCommand& cmd : tl->frames[size_t(f)]) {
            // When the budget runs out here, the rewind stops before touching the display list,
            // leaving the instance at its old frame.
            if (--m_commandBudget < 0)
                return;
            if (const auto* p = std::get_if<PlaceCommand>(&cmd)) {
                auto it = wanted.find(p->depth);
                if (p->move && it != wanted.end()) {
                    PlaceCommand& w = it->second;
                    // A move naming another character switches the wanted character and takes the
                    // move's clip actions with it.
                    if (p->characterId && p->characterId != w.characterId) {
                        w.characterId = p->characterId;
                        w.clipActions = p->clipActions;
                    }
                    if (p->matrix) w.matrix = p->matrix;
                    if (p->colorTransform) w.colorTransform = p->colorTransform;
                    if (p->ratio) w.ratio = p->ratio;
                    if (p->name) w.name = p->name;
                    if (p->clipDepth) w.clipDepth = p->clipDepth;
                    if (p->blendMode) w.blendMode = p->blendMode;
                    if (p->filters) w.filters = p->filters;
                    if (p->visible) w.visible = p->visible;
                } else if (!p->move && (p->characterId || p->hasCharacter)) {
                    PlaceCommand w = *p;
                    wanted[p->depth] = w;
                }
            } else if (const auto* r = std::get_if<RemoveCommand>(&cmd)) {
                wanted.erase(r->depth);
            }
        }
    }
    // Timeline objects that stay keep their instance; the others go.
    std::vector<int32_t> gone;
    for (auto& [depth, obj] : inst.objects) {
        if (!obj.fromTimeline)
            continue;
        auto it = wanted.find(depth);
        // A timeline object goes when its depth is no longer wanted or now wants a different
        // character; objects made by script are never removed here.
        if (it == wanted.end() || it->second.characterId != obj.characterId)
            gone.push_back(depth);
    }
    for (int32_t d : gone)
        Remove(inst, d);
    for (auto& [depth, p] : wanted) {
        auto it = inst.objects.find(depth);
        PlaceCommand cmd = p;
        if (it != inst.objects.end()) {
            // A script-made clip on a wanted depth blocks the timeline's placement there.
            if (!it->second.fromTimeline)
                continue;
            // A kept object gets a move carrying only its transform fields. Character, name and
            // clip actions are cleared, so the existing instance is neither replaced nor renamed.
            cmd.move = true;
            cmd.characterId = 0;
            cmd.hasCharacter = false;
            cmd.name.reset();
            cmd.clipActions.clear();
        } else {
            cmd.move = false;
        }
        Place(inst, cmd);
    }
    inst.frame = frame;
    // Only the target frame's ordinary actions are queued. Init actions are not rerun, and the
    // frames passed over queue nothing.
    for (const FrameCommand& cmd : tl->frames[size_t(frame)])
        if (const auto* a = std::get_if<ActionCommand>(&cmd))
            if (a->initSprite == 0 && m_queue.size() < size_t(kMaxQueuedPerTick))
                m_queue.push_back({inst.weak_from_this(), *a, {}});
}

void SwfPlayer::ApplyFrame(SwfTimelineInstance& inst, int frame, bool queueActions)
{
    // Commands run in tag order. Removes touch only timeline-made objects, and when queueActions
    // is false, ordinary actions are dropped, as for the in-between frames of a jump.
    const Timeline* tl = inst.TimelineDef();
    if (!tl || frame < 0 || frame >= tl->FrameCount())
        return;
    inst.frame = frame;
    // Init actions run before the frame's other actions, once per sprite.
    std::vector<ActionCommand> inits;
    for (const FrameCommand& cmd : tl->frames[size_t(frame)]) {
        // An exhausted budget stops mid-frame, which also skips the init actions collected so far.
        if (--m_commandBudget < 0)
            return;
        if (const auto* p = std::get_if<PlaceCommand>(&cmd)) {
            Place(inst, *p);
        } else if (const auto* r = std::get_if<RemoveCommand>(&cmd)) {
            auto it = inst.objects.find(r->depth);
            if (it != inst.objects.end() && it->second.fromTimeline)
                Remove(inst, r->depth);
        } else if (const auto* a = std::get_if<ActionCommand>(&cmd)) {
            if (a->initSprite) {
                // m_initDone is kept for the player's whole life, so a sprite id's init actions
                // run at most once however often its frame is reached.
                if (m_initDone.insert(a->initSprite).second)
                    inits.push_back(*a);
            } else if (queueActions && m_queue.size() < size_t(kMaxQueuedPerTick)) {
                // The queue is capped at kMaxQueuedPerTick, and actions past the cap are dropped.
                // The weak reference lets RunQueue skip a sprite removed before its turn.
                m_queue.push_back({inst.weak_from_this(), *a, {}});
            }
        }
    }
    for (const ActionCommand& a : inits)
        m_vm->RunBlock(*m_root, m_library->ActionBytes(a));
}

std::shared_ptr<SwfTimelineInstance> SwfPlayer::Instantiate(uint16_t characterId, SwfTimelineInstance& parent)
{
    const Character* c = m_library->Find(characterId);
    if (!c)
        return nullptr;
    const bool sprite = std::holds_alternative<SpriteCharacter>(*c);
    const bool button = std::holds_alternative<ButtonCharacter>(*c);
    const auto* edit = std::get_if<EditTextCharacter>(c);
    // Only sprites, buttons and edit-text fields get an instance; shapes, text, bitmaps and the
    // like are drawn straight from their display object.
    if (!sprite && !button && !edit)
        return nullptr;
    // Besides the live count, the number made per tick is bounded: sprites
    // that replace themselves at every level would otherwise rebuild whole
    // subtrees again and again (exponential work within one frame).
    if (parent.Nesting() + 1 > kMaxSpriteNesting || *m_liveInstances >= kMaxLiveInstances || m_instanceBudget <= 0)
        return nullptr;
    --m_instanceBudget;
    // Buttons and text fields get a null timeline; the rest of the player tells them from sprites
    // by TimelineDef() being null.
    const Timeline* tl = sprite ? &std::get<SpriteCharacter>(*c).timeline : nullptr;
    auto inst = std::make_shared<SwfTimelineInstance>(tl, &parent, parent.Nesting() + 1, m_liveInstances);
    inst->createdTick = m_tick;
    inst->characterId = characterId;
    if (button) {
        inst->frame = 0;
        inst->playing = false;
        // A new button stops on frame 0 and shows the records of state bit 0x01, the state a
        // button returns to when the pointer leaves it.
        ShowButtonState(*inst, 0x01);
    }
    if (edit) {
        inst->frame = 0;
        inst->playing = false;
        inst->textField = std::make_shared<SwfTextField>(SwfTextField::FromCharacter(*edit, *m_library));
    }
    return inst;
}

void SwfPlayer::ShowButtonState(SwfTimelineInstance& inst, uint8_t state)
{
    const Character* c = m_library->Find(inst.characterId);
    if (!c || !std::holds_alternative<ButtonCharacter>(*c))
        return;
    const ButtonCharacter& b = std::get<ButtonCharacter>(*c);
    // Children of the previous state are cleared directly, without Remove, so they get no unload
    // event.
    inst.objects.clear();
    // Without `records`, every one of `upRecords` is placed, whatever `state` asks for.
    const auto& records = b.records.empty() ? b.upRecords : b.records;
    for (const ButtonRecord& rec : records) {
        if (!(rec.states & state) && !b.records.empty())
            continue;
        PlaceCommand p;
        p.depth = rec.depth;
        p.characterId = rec.characterId;
        p.matrix = rec.matrix;
        p.colorTransform = rec.colorTransform;
        Place(inst, p);
    }
}

void SwfPlayer::Place(SwfTimelineInstance& inst, const PlaceCommand& p)
{
    auto it = inst.objects.find(p.depth);
    bool created = false;
    // A move needs an existing timeline-made object, a new depth needs a character and room in the
    // list, and an occupied depth is replaced only when its object came from the timeline.
    if (p.move) {
        if (it == inst.objects.end())
            return;  // nothing to move: players ignore the tag
        if (!it->second.fromTimeline)
            return;  // the timeline leaves script-made clips alone
    } else if (it == inst.objects.end()) {
        if ((p.characterId == 0 && !p.hasCharacter) || inst.objects.size() >= kMaxDisplayListSize)
            return;
        SwfDisplayObject obj;
        obj.depth = p.depth;
        it = inst.objects.emplace(p.depth, std::move(obj)).first;
    } else {
        // A new placement at an occupied depth replaces the object.
        if (p.characterId == 0 && !p.hasCharacter)
            return;
        if (!it->second.fromTimeline)
            return;
        Remove(inst, p.depth);
        SwfDisplayObject obj;
        obj.depth = p.depth;
        it = inst.objects.emplace(p.depth, std::move(obj)).first;
    }
    SwfDisplayObject& obj = it->second;
    if (p.name)
        obj.name = *p.name;
    // An instance is made only when the character changes, so a move naming the same character
    // keeps the instance and its state.
    if (p.characterId != 0 && p.characterId != obj.characterId) {
        obj.characterId = p.characterId;
        // Unnamed clips get the player's running instance names, parents first.
        const Character* c = m_library->Find(p.characterId);
        if (obj.name.empty() && c && (std::holds_alternative<SpriteCharacter>(*c) || std::holds_alternative<ButtonCharacter>(*c) ||
                                      std::holds_alternative<EditTextCharacter>(*c)))
            obj.name = "instance" + std::to_string(++m_instanceNames);
        obj.instance = Instantiate(p.characterId, inst);
        created = obj.instance != nullptr;
    }
    if (p.matrix) {
        obj.matrix = *p.matrix;
        obj.hasScale = false;
    }
    if (p.colorTransform)
        obj.colorTransform = *p.colorTransform;
    if (p.ratio)
        obj.ratio = *p.ratio;
    if (p.clipDepth)
        obj.clipDepth = *p.clipDepth;
    if (p.blendMode)
        obj.blendMode = *p.blendMode;
    if (p.filters)
        obj.filters = *p.filters;
    if (p.visible)
        obj.visible = *p.visible;
    if (created) {
        std::shared_ptr<SwfTimelineInstance> child = obj.instance;
        // A new text field is bound to the machine and gets no clip actions and no InitClip.
        if (child->textField) {
            m_vm->BindTextField(*child);
            return;
        }
        // Clip actions are attached before InitClip, so the initialize, construct and load events
        // it fires can find them.
        if (!p.clipActions.empty())
            child->clipActions = p.clipActions;
        InitClip(*child, nullptr);
    }
}

void SwfPlayer::InitClip(SwfTimelineInstance& clip, Avm1Object* init)
{
    // A registered class gives the clip its prototype and runs its constructor.
    Avm1Object* cls = nullptr;
    // Only sprites with a character id can have a registered class; clips from CreateEmptyClip
    // have none.
    if (clip.TimelineDef() && clip.characterId)
        cls = m_vm->ClassOfCharacter(clip.characterId);
    if (cls || init) {
        Avm1Object* o = m_vm->ClipObject(clip);
        if (init)
            m_vm->CopyProperties(init, o);
        if (cls)
            m_vm->ApplyClass(o, cls);
    }
    // The first frame's content is there now; its actions follow the parent's.
    if (clip.TimelineDef())
        ApplyFrame(clip, 0, true);
    ClipEvent(clip, kClipInitialize, nullptr);
    ClipEvent(clip, kClipConstruct, nullptr);
    // `loaded` keeps the load event to one per instance. CreateEmptyClip and CreateTextField set
    // it themselves and never call InitClip, so their clips get no load event.
    if (!clip.loaded) {
        clip.loaded = true;
        // Load handlers run after the frame's actions that are already queued.
        if (m_queue.size() < size_t(kMaxQueuedPerTick))
            m_queue.push_back({clip.weak_from_this(), {}, "load"});
    }
}

void SwfPlayer::Remove(SwfTimelineInstance& inst, int32_t depth)
{
    auto it = inst.objects.find(depth);
    if (it == inst.objects.end())
        return;
    std::shared_ptr<SwfTimelineInstance> child = it->second.instance;
    // The object leaves the list before its unload handlers run, and the local pointer keeps the
    // clip alive while they do. Only the clip itself gets the unload event, not its children.
    inst.objects.erase(it);
    if (child)
        Unload(*child);
}

void SwfPlayer::Unload(SwfTimelineInstance& inst)
{
    ClipEvent(inst, kClipUnload, "onUnload");
}

void SwfPlayer::ClipEvent(SwfTimelineInstance& inst, uint32_t flag, const char* method, int key)
{
    for (const auto& [flags, action] : inst.clipActions) {
        // The low 24 bits of a clip action's flags select events. For key presses the top 8 bits
        // hold a key code, which must equal `key` unless `key` is negative. Example: flags (65 <<
        // 24) | kClipKeyPress fire only for key 65.
        if (!(flags & flag & 0x00FFFFFF))
            continue;
        if (flag == kClipKeyPress && key >= 0 && int(flags >> 24) != key)
            continue;
        m_vm->RunBlock(inst, m_library->ActionBytes(action));
    }
    // The named method is called only on clips that have a script object; a null method runs the
    // clip actions alone.
    if (method && (inst.script || flag == kClipEnterFrame)) {
        if (inst.script)
            m_vm->CallClipEvent(inst, method);
    }
}

void SwfPlayer::BroadcastClipEvent(SwfTimelineInstance& inst, uint32_t flag, const char* method, int key)
{
    // Children go from the highest depth down and receive the event before their parent. Instances
    // without a timeline are passed through but get no event.
    std::vector<std::shared_ptr<SwfTimelineInstance>> children;
    for (auto it = inst.objects.rbegin(); it != inst.objects.rend(); ++it)
        if (it->second.instance)
            children.push_back(it->second.instance);
    for (auto& c : children)
        BroadcastClipEvent(*c, flag, method, key);
    if (inst.TimelineDef())
        ClipEvent(inst, flag, method, key);
}

void SwfPlayer::RunQueue()
{
    // Strictly first in, first out; anything queued while running is handled in this same loop.
    while (!m_queue.empty()) {
        QueuedAction q = std::move(m_queue.front());
        m_queue.pop_front();
        // Once the budget is spent, the remaining entries are still drained but only counted in
        // m_actionsCut, so the queue never outlives the call.
        if (m_actionBudget <= 0) {
            ++m_actionsCut;
            continue;
        }
        --m_actionBudget;
        auto target = q.target.lock();
        if (!target)
            continue;  // the sprite was removed before its actions ran
        // An instance with no parent that is not the root is skipped.
        if (!target->Parent() && target != m_root)
            continue;
        // The load entry queued by InitClip carries no action bytes; it fires load clip actions
        // and onLoad.
        if (q.event == "load") {
            ClipEvent(*target, kClipLoad, "onLoad");
            continue;
        }
        if (!m_vm->RunBlock(*target, m_library->ActionBytes(q.action)))
            ++m_actionsCut;
    }
}

void SwfPlayer::ScriptGoto(SwfTimelineInstance& inst, int frame, bool play)
{
    // Past the budget, a goto is ignored entirely, including its play state.
    if (m_gotoBudget <= 0)
        return;
    --m_gotoBudget;
    if (inst.TimelineDef()) {
        frame = std::clamp(frame, 0, inst.FrameCount() - 1);
        Goto(inst, frame);
    }
    // The play state is set even on instances without a timeline.
    inst.playing = play;
}

SwfTimelineInstance* SwfPlayer::ChildByName(SwfTimelineInstance& parent, const std::string& name)
{
    // From version 7 on, names match exactly; before that they are compared after FoldCase. The
    // first match in depth order wins, and only objects with an instance can match.
    const bool cs = m_library->Header().version >= 7;
    const std::string folded = cs ? std::string() : FoldCase(name);
    auto same = [&](const std::string& a) { return cs ? a == name : FoldCase(a) == folded; };
    for (auto& [depth, obj] : parent.objects)
        if (obj.instance && same(obj.name))
            return obj.instance.get();
    return nullptr;
}

SwfDisplayObject* SwfPlayer::DisplayOf(SwfTimelineInstance& inst)
{
    SwfTimelineInstance* parent = inst.Parent();
    // The root has no entry in any list, so its display record is m_rootDisplay.
    if (!parent)
        return &m_rootDisplay;
    for (auto& [depth, obj] : parent->objects)
        if (obj.instance.get() == &inst)
            return &obj;
    return nullptr;
}

std::string SwfPlayer::NameOf(SwfTimelineInstance& inst)
{
    SwfDisplayObject* d = DisplayOf(inst);
    return d ? d->name : std::string();
}

int32_t SwfPlayer::DepthOf(SwfTimelineInstance& inst)
{
    SwfDisplayObject* d = DisplayOf(inst);
    // The root reports depth 0.
    return d && inst.Parent() ? d->depth : 0;
}

SwfTimelineInstance* SwfPlayer::AttachClip(SwfTimelineInstance& parent, const std::string& symbol, const std::string& name,
                                           int32_t depth, Avm1Object* init)
{
    // Only exported sprites can be attached. Whatever sat at the depth, timeline-made or not, is
    // removed first, so a failed Instantiate leaves the depth empty.
    uint16_t id = m_library->ExportedId(symbol);
    if (!id || depth < 0 || depth > kMaxScriptDepth || parent.objects.size() >= kMaxDisplayListSize)
        return nullptr;
    const Character* c = m_library->Find(id);
    if (!c || !std::holds_alternative<SpriteCharacter>(*c))
        return nullptr;
    Remove(parent, depth);
    auto inst = Instantiate(id, parent);
    if (!inst)
        return nullptr;
    SwfDisplayObject obj;
    obj.depth = depth;
    obj.characterId = id;
    obj.name = name;
    obj.instance = inst;
    // Script-made objects are skipped by timeline moves, replacements, removes and rewinds.
    obj.fromTimeline = false;
    parent.objects.emplace(depth, std::move(obj));
    // The clip is already in the parent's list, so DisplayOf finds it while its init code runs.
    InitClip(*inst, init);
    return inst.get();
}

SwfTimelineInstance* SwfPlayer::CreateEmptyClip(SwfTimelineInstance& parent, const std::string& name, int32_t depth)
{
    // Instantiate is not used here, so the nesting and live limits are checked directly and
    // m_instanceBudget is not spent.
    if (depth < 0 || depth > kMaxScriptDepth || parent.objects.size() >= kMaxDisplayListSize ||
        parent.Nesting() + 1 > kMaxSpriteNesting || *m_liveInstances >= kMaxLiveInstances)
        return nullptr;
    Remove(parent, depth);
    // This shared one-frame timeline gives script-made clips a TimelineDef, so they count as
    // sprites for enterFrame, broadcasts and gotos, which clamp to frame 0.
    static const Timeline kEmpty = [] {
        Timeline t;
        t.frames.emplace_back();
        return t;
    }();
    auto inst = std::make_shared<SwfTimelineInstance>(&kEmpty, &parent, parent.Nesting() + 1, m_liveInstances);
    inst->createdTick = m_tick;
    SwfDisplayObject obj;
    obj.depth = depth;
    obj.name = name;
    obj.instance = inst;
    obj.fromTimeline = false;
    parent.objects.emplace(depth, std::move(obj));
    inst->frame = 0;
    // Marked as loaded and never passed to InitClip, so the new clip gets no load, initialize or
    // construct events.
    inst->loaded = true;
    return inst.get();
}

SwfTimelineInstance* SwfPlayer::CreateTextField(SwfTimelineInstance& parent, const std::string& name, int32_t depth,
                                                const Rect& box)
{
    if (depth < 0 || depth > kMaxScriptDepth || parent.objects.size() >= kMaxDisplayListSize ||
        parent.Nesting() + 1 > kMaxSpriteNesting || *m_liveInstances >= kMaxLiveInstances)
        return nullptr;
    Remove(parent, depth);
    // A null timeline makes the field behave like any text-field instance: it gets no enterFrame
    // and no broadcast clip events.
    auto inst = std::make_shared<SwfTimelineInstance>(nullptr, &parent, parent.Nesting() + 1, m_liveInstances);
    inst->createdTick = m_tick;
    inst->frame = 0;
    inst->playing = false;
    inst->loaded = true;
    inst->textField = std::make_shared<SwfTextField>();
    inst->textField->bounds = box;
    SwfDisplayObject obj;
    obj.depth = depth;
    obj.name = name;
    obj.instance = inst;
    obj.fromTimeline = false;
    parent.objects.emplace(depth, std::move(obj));
    return inst.get();
}

SwfTimelineInstance* SwfPlayer::DuplicateClip(SwfTimelineInstance& src, const std::string& name, int32_t depth,
                                              Avm1Object* init)
{
    SwfTimelineInstance* parent = src.Parent();
    if (!parent || depth < 0 || depth > kMaxScriptDepth || parent->objects.size() >= kMaxDisplayListSize)
        return nullptr;
    SwfDisplayObject* from = DisplayOf(src);
    if (!from)
        return nullptr;
    // The record is copied before Remove, because Remove at the source's own depth would erase
    // `*from`. The copy keeps matrix, colour, filters and the other display fields.
    SwfDisplayObject copy = *from;
    std::shared_ptr<SwfTimelineInstance> inst;
    // Clips with a character id are made again from the library. Script-made fields become fresh
    // empty fields, and other clips become new empty clips.
    if (src.characterId) {
        Remove(*parent, depth);
        inst = Instantiate(src.characterId, *parent);
    } else if (src.textField) {
        // A field made by script is duplicated as a fresh, empty field with an
        // empty box; only its place, colour and kind (input or dynamic) carry over.
        Remove(*parent, depth);
        if (*m_liveInstances < kMaxLiveInstances)
            inst = std::make_shared<SwfTimelineInstance>(nullptr, parent, parent->Nesting() + 1, m_liveInstances);
        if (inst) {
            inst->createdTick = m_tick;
            inst->frame = 0;
            inst->playing = false;
            inst->loaded = true;
            inst->textField = std::make_shared<SwfTextField>();
            inst->textField->bounds = {0, 0, 0, 0};
            inst->textField->version = src.textField->version;
            inst->textField->editable = src.textField->editable;
        }
        copy.visible = true;
    } else {
        Remove(*parent, depth);
        static const Timeline kEmpty = [] {
            Timeline t;
            t.frames.emplace_back();
            return t;
        }();
        if (*m_liveInstances < kMaxLiveInstances)
            inst = std::make_shared<SwfTimelineInstance>(&kEmpty, parent, parent->Nesting() + 1, m_liveInstances);
        if (inst)
            inst->frame = 0;
    }
    if (!inst)
        return nullptr;
    inst->clipActions = src.clipActions;
    inst->drawing = src.drawing;
    // The flag moves to the duplicate and is cleared on the source.
    inst->staticTextReadable = std::exchange(src.staticTextReadable, false);
    copy.depth = depth;
    copy.name = name;
    copy.instance = inst;
    copy.fromTimeline = false;
    // Zeroed so a duplicated mask layer does not mask the layers above it.
    copy.clipDepth = 0;
    parent->objects[depth] = std::move(copy);
    // Unlike Place, this runs InitClip even for duplicated text fields.
    InitClip(*inst, init);
    return inst.get();
}

void SwfPlayer::RemoveClip(SwfTimelineInstance& inst)
{
    SwfTimelineInstance* parent = inst.Parent();
    if (!parent)
        return;
    int32_t depth = DepthOf(inst);
    // Only clips at script depths can be removed by script.
    if (depth < kScriptDepthOffset || depth > kScriptDepthOffset + 1048575)
        return;
    Remove(*parent, depth);
}

void SwfPlayer::SwapDepths(SwfTimelineInstance& inst, int32_t depth, SwfTimelineInstance* other)
{
    SwfTimelineInstance* parent = inst.Parent();
    if (!parent || (other && other->Parent() != parent) || depth < 0 || depth > kMaxScriptDepth)
        return;
    // Example: a clip at 5 moved to 10, where X sits, ends at 10 with X at 5. `other` is checked
    // only for sharing the parent; `depth` decides the target.
    int32_t mine = DepthOf(inst);
    if (mine == depth)
        return;
    auto a = parent->objects.find(mine);
    if (a == parent->objects.end())
        return;
    SwfDisplayObject moving = std::move(a->second);
    parent->objects.erase(a);
    // Both objects become script-owned, so the timeline no longer moves or removes them.
    moving.fromTimeline = false;
    auto b = parent->objects.find(depth);
    if (b != parent->objects.end()) {
        SwfDisplayObject displaced = std::move(b->second);
        parent->objects.erase(b);
        displaced.depth = mine;
        displaced.fromTimeline = false;
        parent->objects.emplace(mine, std::move(displaced));
    }
    moving.depth = depth;
    parent->objects.emplace(depth, std::move(moving));
}

void SwfPlayer::SetMask(SwfTimelineInstance& inst, SwfTimelineInstance* mask)
{
    // The old mask loses its flag first, so a clip that is no longer anyone's mask is drawn again.
    if (auto old = inst.scriptMask.lock())
        old->isScriptMask = false;
    // A clip cannot mask itself; this is treated as setting no mask.
    if (mask == &inst)
        mask = nullptr;
    // A clip that masked layers of its timeline stops doing so once script
    // sets its mask (to a clip or to none), and is drawn as itself.
    if (SwfDisplayObject* d = DisplayOf(inst))
        d->clipDepth = 0;
    inst.scriptMask = mask ? mask->weak_from_this() : std::weak_ptr<SwfTimelineInstance>();
    if (mask)
        mask->isScriptMask = true;
}

bool SwfPlayer::ObjectBounds(const SwfDisplayObject& obj, const Matrix& m, Rect& out, int nesting)
{
    if (obj.instance)
        return ContentBounds(*obj.instance, m, out, nesting + 1);
    // Bounds come from the character in twips: a shape's box, a morph's start box, static text
    // through its own matrix, an edit field's box, or a bitmap's or video's pixel size times 20.
    // Example: a 100 by 50 bitmap gives {0,2000,0,1000}.
    const Character* c = m_library->Find(obj.characterId);
    if (!c)
        return false;
    Rect r;
    if (const auto* s = std::get_if<ShapeCharacter>(c))
        r = s->geometry.bounds;
    else if (const auto* mo = std::get_if<MorphCharacter>(c))
        r = mo->morph.startBounds;
    else if (const auto* t = std::get_if<TextCharacter>(c))
        r = Transform(t->bounds, t->matrix);
    else if (const auto* e = std::get_if<EditTextCharacter>(c))
        r = e->bounds;
    else if (const auto* b = std::get_if<BitmapCharacter>(c))
        r = {0, b->width * 20, 0, b->height * 20};
    else if (const auto* v = std::get_if<VideoCharacter>(c))
        r = {0, v->width * 20, 0, v->height * 20};
    else
        return false;
    out = Transform(r, m);
    return true;
}

bool SwfPlayer::ContentBounds(SwfTimelineInstance& inst, const Matrix& m, Rect& out, int nesting)
{
    // The guard allows slightly more than kMaxSpriteNesting, and deeper content is treated as
    // empty.
    if (nesting > kMaxSpriteNesting + 2)
        return false;
    bool any = false;
    Rect acc;
    Rect drawn;
    // Joins a text field's box, drawing-API content, attached bitmaps and every child, each mapped
    // into the space of `m`.
    if (inst.textField)
        Unite(acc, any, Transform(inst.textField->bounds, m));
    if (inst.drawing.Bounds(drawn))
        Unite(acc, any, Transform(drawn, m));
    for (const SwfAttachedBitmap& b : inst.bitmaps)
        if (b.image && !b.image->isNull())
            Unite(acc, any, Transform(Rect{0, b.image->width() * 20, 0, b.image->height() * 20}, m));
    for (auto& [depth, obj] : inst.objects) {
        Rect r;
        if (ObjectBounds(obj, obj.matrix.Then(m), r, nesting))
            Unite(acc, any, r);
    }
    if (any)
        out = acc;
    return any;
}

Rect SwfPlayer::BoundsOf(SwfTimelineInstance& inst, bool inParent)
{
    Matrix m;
    if (inParent)
        if (SwfDisplayObject* d = DisplayOf(inst))
            m = d->matrix;
    Rect r;
    // Content that is empty in its own or the parent's space gives kEmptyRect.
    if (!ContentBounds(inst, m, r, 0))
        return kEmptyRect;
    return r;
}

Matrix SwfPlayer::WorldMatrix(SwfTimelineInstance& inst)
{
    Matrix m;
    int guard = 0;
    // Walks up to the root, composing each display matrix. The root's own record is not included,
    // and the walk stops after 256 levels.
    for (SwfTimelineInstance* c = &inst; c && c->Parent() && guard++ < 256; c = c->Parent())
        if (SwfDisplayObject* d = DisplayOf(*c))
            m = m.Then(d->matrix);
    return m;
}

Rect SwfPlayer::BoundsIn(SwfTimelineInstance& inst, SwfTimelineInstance& space)
{
    Matrix toWorld = WorldMatrix(inst);
    Matrix sw = WorldMatrix(space);
    double det = sw.a * sw.d - sw.b * sw.c;
    Matrix inv;
    // Inverts the space's matrix. Example: a=d=2 with tx=100 gives det 4, inv.a=0.5 and
    // inv.tx=-50. A singular matrix leaves `inv` default-constructed.
    if (det != 0) {
        inv.a = sw.d / det, inv.b = -sw.b / det, inv.c = -sw.c / det, inv.d = sw.a / det;
        inv.tx = -(inv.a * sw.tx + inv.c * sw.ty);
        inv.ty = -(inv.b * sw.tx + inv.d * sw.ty);
    }
    Rect r;
    if (!ContentBounds(inst, toWorld.Then(inv), r, 0))
        return kEmptyRect;
    return r;
}

bool SwfPlayer::HitInstance(SwfTimelineInstance& inst, const Matrix& m, double x, double y, bool hitStates, int nesting)
{
    if (nesting > kMaxSpriteNesting + 2)
        return false;
    // Every test uses axis-aligned boxes, not shape outlines.
    Rect drawn;
    if (inst.drawing.Bounds(drawn)) {
        Rect r = Transform(drawn, m);
        if (x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax)
            return true;
    }
    // With hitStates, a button is tested only against records carrying state bit 0x08, and its
    // displayed children are not checked.
    if (hitStates && !inst.TimelineDef() && inst.characterId) {
        const Character* c = m_library->Find(inst.characterId);
        if (c && std::holds_alternative<ButtonCharacter>(*c)) {
            for (const ButtonRecord& rec : std::get<ButtonCharacter>(*c).records) {
                if (!(rec.states & 0x08))
                    continue;
                SwfDisplayObject tmp;
                tmp.characterId = rec.characterId;
                Rect r;
                if (ObjectBounds(tmp, rec.matrix.Then(m), r, nesting) && x >= r.xMin && x <= r.xMax && y >= r.yMin &&
                    y <= r.yMax)
                    return true;
            }
            return false;
        }
    }
    for (auto& [depth, obj] : inst.objects) {
        // Invisible children and everything under them can never be hit.
        if (!obj.visible)
            continue;
        Matrix om = obj.matrix.Then(m);
        if (obj.instance) {
            if (HitInstance(*obj.instance, om, x, y, hitStates, nesting + 1))
                return true;
            continue;
        }
        Rect r;
        if (ObjectBounds(obj, om, r, nesting) && x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax)
            return true;
    }
    return false;
}

bool SwfPlayer::HitTestPoint(SwfTimelineInstance& inst, double x, double y, bool shape)
{
    // Without shape, the whole content box in root space is tested. With shape, each visible
    // part's box is tested, but the button hit-state records are not used.
    if (!shape) {
        Rect r = BoundsIn(inst, *m_root);
        return r.xMin <= r.xMax && x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax;
    }
    return HitInstance(inst, WorldMatrix(inst), x, y, false, 0);
}

void SwfPlayer::MouseIn(SwfTimelineInstance& inst, double& x, double& y)
{
    Matrix w = WorldMatrix(inst);
    double det = w.a * w.d - w.b * w.c;
    // The mouse is kept in stage pixels and turned into twips here. Example: tx=200 and mouse x 30
    // give (600-200)/20 = 20.
    double mx = m_mouseX * 20, my = m_mouseY * 20;
    if (det == 0) {
        x = y = 0;
        return;
    }
    double dx = mx - w.tx, dy = my - w.ty;
    // Rounding to whole twips before converting back keeps results on the twip grid.
    x = std::round((w.d * dx - w.c * dy) / det) / 20;
    y = std::round((-w.b * dx + w.a * dy) / det) / 20;
}

uint64_t SwfPlayer::Random()
{
    // xorshift64*: the same sequence on every run keeps playback reproducible.
    m_random ^= m_random >> 12;
    m_random ^= m_random << 25;
    m_random ^= m_random >> 27;
    // The shift by 11 leaves 53 bits.
    return m_random * 0x2545F4914F6CDD1Dull >> 11;
}

double SwfPlayer::FrameRate() const
{
    double r = m_library->Header().frameRate;
    // A zero or negative header rate counts as 12.
    return r > 0 ? r : 12;
}

// Example: 30 ticks at 12 frames per second give 2500 ms.
double SwfPlayer::ElapsedMs() const { return std::floor(double(m_tick) * 1000.0 / FrameRate()); }
double SwfPlayer::StageWidth() const { return m_library->Header().frame.Width() / 20.0; }
double SwfPlayer::StageHeight() const { return m_library->Header().frame.Height() / 20.0; }
size_t SwfPlayer::MovieBytes() const { return m_library->Movie().Data().size(); }

void SwfPlayer::ScriptGetUrl(const std::string& url, const std::string& target)
{
    constexpr const char* kPrefix = "fscommand:";
    // Only fscommand: URLs reach the handler; the prefix is compared in lowercase and cut off.
    // Example: "FSCommand:quit" passes "quit". Any other URL is ignored.
    if (url.size() >= 10 && Lower(url.substr(0, 10)) == kPrefix && m_handler)
        m_handler(url.substr(10), target);
}

void SwfPlayer::CallFrame(SwfTimelineInstance& inst, const std::string& frame, Avm1Vm& vm)
{
    SwfTimelineInstance* dest = &inst;
    std::string f = frame;
    // The text before the last colon names the target timeline.
    size_t colon = f.rfind(':');
    if (colon != std::string::npos) {
        dest = vm.ResolveTarget(&inst, f.substr(0, colon));
        f = f.substr(colon + 1);
    }
    if (!dest || !dest->TimelineDef())
        return;
    int index = -1;
    // Digit strings mean a 1-based frame and are capped at 8 characters so std::stoi cannot
    // overflow; anything else is looked up as a label. Example: "_parent:3" runs index 2 of the
    // resolved target.
    bool digits = !f.empty() && f.size() < 9 &&
                  std::all_of(f.begin(), f.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    index = digits ? std::stoi(f) - 1 : LabelFrame(*dest, f);
    if (index < 0 || index >= dest->FrameCount())
        return;
    // The frame's ordinary actions run nested, at once, without changing the current frame or the
    // display list.
    for (const FrameCommand& cmd : dest->TimelineDef()->frames[size_t(index)])
        if (const auto* a = std::get_if<ActionCommand>(&cmd))
            if (!a->initSprite)
                vm.RunNested(*dest, m_library->ActionBytes(*a));
}

void SwfPlayer::ForEachInstance(const std::function<void(SwfTimelineInstance&)>& fn)
{
    std::vector<SwfTimelineInstance*> work{m_root.get()};
    while (!work.empty()) {
        // Uses an explicit stack: each instance is visited before its children, and among those
        // the highest depth comes first.
        SwfTimelineInstance* c = work.back();
        work.pop_back();
        fn(*c);
        for (auto& [depth, obj] : c->objects)
            if (obj.instance)
                work.push_back(obj.instance.get());
    }
}

// ------------------------------------------------------------------ input

SwfTimelineInstance* SwfPlayer::ButtonAt(double x, double y)
{
    // The topmost button whose hit area is under the point.
    SwfTimelineInstance* found = nullptr;
    // Later hits overwrite `found`, so the last match in depth order and nesting wins. Buttons are
    // tested by hit area and not descended. Sprites count only when they have mouse handlers in
    // script or clip actions.
    std::function<void(SwfTimelineInstance&, const Matrix&, int)> walk = [&](SwfTimelineInstance& inst, const Matrix& m,
                                                                             int nesting) {
        if (nesting > kMaxSpriteNesting + 2)
            return;
        for (auto& [depth, obj] : inst.objects) {
            if (!obj.instance || !obj.visible)
                continue;
            Matrix om = obj.matrix.Then(m);
            SwfTimelineInstance& child = *obj.instance;
            if (!child.TimelineDef()) {
                if (HitInstance(child, om, x * 20, y * 20, true, nesting + 1))
                    found = &child;
                continue;
            }
            // A clip with mouse handlers acts as a button.
            bool handlers = false;
            if (child.script)
                for (const char* ev : {"onPress", "onRelease", "onRollOver", "onRollOut", "onReleaseOutside"})
                    if (m_vm->HasHandler(child, ev)) {
                        handlers = true;
                        break;
                    }
            for (const auto& [flags, action] : child.clipActions)
                if (flags & (kClipPress | kClipRelease | kClipRollOver | kClipRollOut | kClipReleaseOutside))
                    handlers = true;
            if (handlers && HitInstance(child, om, x * 20, y * 20, false, nesting + 1))
                found = &child;
            // Every sprite is searched after its own test, so a handler child can win over the
            // clip that holds it.
            walk(child, om, nesting + 1);
        }
    };
    walk(*m_root, Matrix{}, 0);
    return found;
}

void SwfPlayer::ButtonTransition(SwfTimelineInstance* b, uint16_t condition, bool)
{
    if (!b)
        return;
    if (!b->TimelineDef()) {
        const Character* c = m_library->Find(b->characterId);
        if (!c || !std::holds_alternative<ButtonCharacter>(*c))
            return;
        // Button actions whose low 9 condition bits share a bit with `condition` run on the
        // parent's timeline; the bits above hold key codes, which Key checks.
        for (const ButtonAction& a : std::get<ButtonCharacter>(*c).actions)
            if (a.conditions & condition & 0x1FF)
                if (b->Parent())
                    m_vm->RunBlock(*b->Parent(), m_library->ActionBytes(a.action));
        return;
    }
    struct Ev {
        uint16_t cond;
        uint32_t flag;
        const char* method;
    };
    static const Ev kEvents[] = {{kIdleToOverUp, kClipRollOver, "onRollOver"},
                                 {kOverUpToIdle, kClipRollOut, "onRollOut"},
                                 {kOverUpToOverDown, kClipPress, "onPress"},
                                 {kOverDownToOverUp, kClipRelease, "onRelease"},
                                 {kOutDownToIdle, kClipReleaseOutside, "onReleaseOutside"},
                                 {kOverDownToOutDown, kClipDragOut, "onDragOut"},
                                 {kOutDownToOverDown, kClipDragOver, "onDragOver"}};
    // Sprites acting as buttons get the matching clip events and methods instead; more than one
    // can fire when `condition` has several bits.
    for (const Ev& e : kEvents)
        if (e.cond & condition)
            ClipEvent(*b, e.flag, e.method);
}

void SwfPlayer::FinishInput()
{
    // Runs after each input event, so queued actions from handlers and button keys execute before
    // the call returns.
    RunQueue();
    m_vm->Collect();
}

void SwfPlayer::MouseMove(double x, double y)
{
    m_mouseX = x, m_mouseY = y;
    ResetBudgets();
    m_vm->BeginEvent();
    // Move events and Mouse listeners run before the hover check, so they see the old hovered
    // button.
    BroadcastClipEvent(*m_root, kClipMouseMove, "onMouseMove");
    m_vm->Broadcast("Mouse", "onMouseMove");
    SwfTimelineInstance* over = ButtonAt(x, y);
    auto hover = m_hover.lock();
    auto pressed = m_pressed.lock();
    if (over != hover.get()) {
        if (hover) {
            // Leaving the button held since the press gives dragOut, and a sprite-acting button
            // keeps its state. Otherwise it goes back to state 0x01 with rollOut.
            if (m_mouseDown && pressed == hover) {
                ShowButtonState(*hover, 0x02);
                ButtonTransition(hover.get(), kOverDownToOutDown, false);
            } else {
                if (!hover->TimelineDef())
                    ShowButtonState(*hover, 0x01);
                ButtonTransition(hover.get(), kOverUpToIdle, false);
            }
        }
        if (over) {
            // Coming back onto the pressed button gives dragOver. Entering with the pointer up
            // gives rollOver. Entering another button while held fires nothing.
            if (m_mouseDown && pressed.get() == over) {
                if (!over->TimelineDef())
                    ShowButtonState(*over, 0x04);
                ButtonTransition(over, kOutDownToOverDown, false);
            } else if (!m_mouseDown) {
                if (!over->TimelineDef())
                    ShowButtonState(*over, 0x02);
                ButtonTransition(over, kIdleToOverUp, false);
            }
        }
        m_hover = over ? over->weak_from_this() : std::weak_ptr<SwfTimelineInstance>();
    }
    m_overButton = over != nullptr;
    FinishInput();
}

void SwfPlayer::MouseButton(bool down)
{
    // Repeated presses or releases are ignored, so each press pairs with one release.
    if (down == m_mouseDown)
        return;
    m_mouseDown = down;
    ResetBudgets();
    m_vm->BeginEvent();
    BroadcastClipEvent(*m_root, down ? kClipMouseDown : kClipMouseUp, down ? "onMouseDown" : "onMouseUp");
    m_vm->Broadcast("Mouse", down ? "onMouseDown" : "onMouseUp");
    SwfTimelineInstance* over = ButtonAt(m_mouseX, m_mouseY);
    if (down) {
        if (over) {
            if (!over->TimelineDef())
                ShowButtonState(*over, 0x04);
            ButtonTransition(over, kOverUpToOverDown, true);
            m_pressed = over->weak_from_this();
        }
    } else {
        auto pressed = m_pressed.lock();
        // Releasing over the pressed button gives release; releasing anywhere else gives
        // releaseOutside on the pressed one. Either way the press is forgotten.
        if (pressed && pressed.get() == over) {
            if (!over->TimelineDef())
                ShowButtonState(*over, 0x02);
            ButtonTransition(over, kOverDownToOverUp, false);
        } else if (pressed) {
            if (!pressed->TimelineDef())
                ShowButtonState(*pressed, 0x01);
            ButtonTransition(pressed.get(), kOutDownToIdle, false);
        }
        m_pressed.reset();
    }
    FinishInput();
}

void SwfPlayer::Key(int code, int ascii, bool down)
{
    ResetBudgets();
    m_vm->BeginEvent();
    if (down) {
        // The set of held keys is updated before any handler runs, so handlers see the new state.
        m_keysDown.insert(code);
        m_lastKey = code;
        m_lastAscii = ascii;
    } else {
        m_keysDown.erase(code);
    }
    BroadcastClipEvent(*m_root, down ? kClipKeyDown : kClipKeyUp, nullptr);
    if (down) {
        // Key presses of clip events and of buttons (key code in the condition).
        int key = ascii ? ascii : code;
        BroadcastClipEvent(*m_root, kClipKeyPress, nullptr, key);
        ForEachInstance([&](SwfTimelineInstance& inst) {
            if (inst.TimelineDef() || !inst.Parent())
                return;
            const Character* c = m_library->Find(inst.characterId);
            if (!c || !std::holds_alternative<ButtonCharacter>(*c))
                return;
            for (const ButtonAction& a : std::get<ButtonCharacter>(*c).actions)
                if ((a.conditions >> 9) == key)
                    m_queue.push_back({inst.Parent()->weak_from_this(), a.action, {}});
        });
    }
    m_vm->Broadcast("Key", down ? "onKeyDown" : "onKeyUp");
    FinishInput();
}

} // namespace fnk::swf
