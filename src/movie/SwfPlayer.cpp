#include "SwfPlayer.h"

#include "ByteReader.h"
#include "SwfConstants.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace fnk::swf {

namespace {

constexpr size_t kMaxLiveInstances = 4000;
/// Sprite and button instances made in one tick (or one jump).
constexpr int kMaxInstancesPerTick = 20000;
/// Place, remove and action commands applied in one tick (or one jump).
constexpr int kMaxFrameCommandsPerTick = 400000;

std::string Lower(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

/// An AVM1 stack value, reduced to what timeline control needs.
struct Value {
    enum class Type { Undefined, Number, String, Bool } type = Type::Undefined;
    double number = 0;
    std::string text;

    std::string ToString() const
    {
        switch (type) {
        case Type::String: return text;
        case Type::Bool: return number != 0 ? "true" : "false";
        case Type::Number: {
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
                return std::to_string(static_cast<long long>(number));
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", number);
            return buf;
        }
        default: return "";
        }
    }
    bool ToBool() const
    {
        if (type == Type::String)
            return !text.empty() && text != "0";
        return type != Type::Undefined && number != 0 && !std::isnan(number);
    }
};

} // namespace

SwfPlayer::SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library) : m_library(std::move(library))
{
    Start();
}

SwfPlayer::SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library, CommandHandler handler)
    : m_library(std::move(library)), m_handler(std::move(handler))
{
    Start();
}

void SwfPlayer::ResetBudgets()
{
    m_actionBudget = kMaxActionsPerFrame;
    m_gotoBudget = kMaxGotosPerTick;
    m_instanceBudget = kMaxInstancesPerTick;
    m_commandBudget = kMaxFrameCommandsPerTick;
}

void SwfPlayer::Start()
{
    m_root = std::make_shared<SwfTimelineInstance>(&m_library->Root(), nullptr, 0, m_liveInstances);
    ResetBudgets();
    ApplyFrame(*m_root, 0, true);
    RunQueue();
}

void SwfPlayer::Tick()
{
    ++m_tick;
    ResetBudgets();
    AdvanceTree(*m_root);
    RunQueue();
}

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
    for (auto& child : children)
        AdvanceTree(*child);
}

void SwfPlayer::Advance(SwfTimelineInstance& inst)
{
    if (!inst.playing || !inst.TimelineDef())
        return;
    const int count = inst.FrameCount();
    if (count <= 1)
        return;
    int next = inst.frame + 1;
    if (next >= count) {
        if (&inst == m_root.get() && !m_loop) {
            inst.playing = false;
            return;
        }
        next = 0;
    }
    Goto(inst, next);
}

void SwfPlayer::Goto(SwfTimelineInstance& inst, int frame)
{
    if (!inst.TimelineDef())
        return;
    frame = std::clamp(frame, 0, inst.FrameCount() - 1);
    if (frame == inst.frame)
        return;
    if (frame < inst.frame) {
        // Going back rebuilds the display list from the first frame.
        inst.objects.clear();
        inst.frame = -1;
    }
    for (int f = inst.frame + 1; f <= frame; ++f)
        ApplyFrame(inst, f, f == frame);
    inst.frame = frame;
}

void SwfPlayer::ApplyFrame(SwfTimelineInstance& inst, int frame, bool queueActions)
{
    const Timeline* tl = inst.TimelineDef();
    if (!tl || frame < 0 || frame >= tl->FrameCount())
        return;
    inst.frame = frame;
    for (const FrameCommand& cmd : tl->frames[size_t(frame)]) {
        if (--m_commandBudget < 0)
            return;
        if (const auto* p = std::get_if<PlaceCommand>(&cmd)) {
            Place(inst, *p);
        } else if (const auto* r = std::get_if<RemoveCommand>(&cmd)) {
            inst.objects.erase(r->depth);
        } else if (const auto* a = std::get_if<ActionCommand>(&cmd)) {
            if (queueActions && m_queue.size() < size_t(kMaxActionsPerFrame))
                m_queue.push_back({inst.weak_from_this(), *a});
        }
    }
}

std::shared_ptr<SwfTimelineInstance> SwfPlayer::Instantiate(uint16_t characterId, SwfTimelineInstance& parent)
{
    const Character* c = m_library->Find(characterId);
    if (!c)
        return nullptr;
    const bool sprite = std::holds_alternative<SpriteCharacter>(*c);
    const bool button = std::holds_alternative<ButtonCharacter>(*c);
    if (!sprite && !button)
        return nullptr;
    // Besides the live count, the number made per tick is bounded: sprites
    // that replace themselves at every level would otherwise rebuild whole
    // subtrees again and again (exponential work within one frame).
    if (parent.Nesting() + 1 > kMaxSpriteNesting || *m_liveInstances >= kMaxLiveInstances || m_instanceBudget <= 0)
        return nullptr;
    --m_instanceBudget;
    const Timeline* tl = sprite ? &std::get<SpriteCharacter>(*c).timeline : nullptr;
    auto inst = std::make_shared<SwfTimelineInstance>(tl, &parent, parent.Nesting() + 1, m_liveInstances);
    inst->createdTick = m_tick;
    if (sprite) {
        ApplyFrame(*inst, 0, true);
    } else {
        inst->frame = 0;
        inst->playing = false;
        for (const ButtonRecord& rec : std::get<ButtonCharacter>(*c).upRecords) {
            PlaceCommand p;
            p.depth = rec.depth;
            p.characterId = rec.characterId;
            p.matrix = rec.matrix;
            p.colorTransform = rec.colorTransform;
            Place(*inst, p);
        }
    }
    return inst;
}

void SwfPlayer::Place(SwfTimelineInstance& inst, const PlaceCommand& p)
{
    auto it = inst.objects.find(p.depth);
    if (p.move) {
        if (it == inst.objects.end())
            return;  // nothing to move: players ignore the tag
    } else if (it == inst.objects.end()) {
        if (p.characterId == 0 || inst.objects.size() >= kMaxDisplayListSize)
            return;
        SwfDisplayObject obj;
        obj.depth = p.depth;
        it = inst.objects.emplace(p.depth, std::move(obj)).first;
    } else {
        // A new placement at an occupied depth replaces the object.
        if (p.characterId == 0)
            return;
        SwfDisplayObject obj;
        obj.depth = p.depth;
        it->second = std::move(obj);
    }
    SwfDisplayObject& obj = it->second;
    if (p.characterId != 0 && p.characterId != obj.characterId) {
        obj.characterId = p.characterId;
        obj.instance = Instantiate(p.characterId, inst);
    }
    if (p.matrix)
        obj.matrix = *p.matrix;
    if (p.colorTransform)
        obj.colorTransform = *p.colorTransform;
    if (p.ratio)
        obj.ratio = *p.ratio;
    if (p.name) {
        obj.name = *p.name;
    }
    if (p.clipDepth)
        obj.clipDepth = *p.clipDepth;
    if (p.blendMode)
        obj.blendMode = *p.blendMode;
    if (p.visible)
        obj.visible = *p.visible;
}

void SwfPlayer::RunQueue()
{
    while (!m_queue.empty()) {
        QueuedAction q = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_actionBudget <= 0) {
            ++m_actionsCut;
            continue;
        }
        auto target = q.target.lock();
        if (!target)
            continue;  // the sprite was removed before its actions ran
        RunActions(target, m_library->ActionBytes(q.action));
    }
}

void SwfPlayer::GotoFromAction(SwfTimelineInstance& inst, int frame)
{
    if (m_gotoBudget <= 0)
        return;
    --m_gotoBudget;
    Goto(inst, frame);
}

SwfTimelineInstance* SwfPlayer::Resolve(SwfTimelineInstance* from, const std::string& path)
{
    if (path.empty())
        return from;
    SwfTimelineInstance* cur = from;
    size_t i = 0;
    if (path[0] == '/') {
        cur = m_root.get();
        i = 1;
    }
    while (i < path.size() && cur) {
        size_t end = path.find_first_of("/.:", i);
        std::string part = path.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? path.size() : end + 1;
        if (part.empty() || part == ".")
            continue;
        std::string lower = Lower(part);
        if (lower == "_root" || lower.rfind("_level", 0) == 0) {
            cur = m_root.get();
        } else if (lower == "_parent" || lower == "..") {
            cur = cur->Parent();
        } else if (lower == "this") {
            continue;
        } else {
            SwfTimelineInstance* found = nullptr;
            for (auto& [depth, obj] : cur->objects)
                if (obj.instance && Lower(obj.name) == lower) {
                    found = obj.instance.get();
                    break;
                }
            cur = found;
        }
    }
    return cur;
}

void SwfPlayer::RunActions(std::shared_ptr<SwfTimelineInstance> self, std::span<const uint8_t> code)
{
    ByteReader r(code);
    std::vector<Value> stack;
    std::vector<std::string> pool;
    Value registers[4];
    // The target changes with SetTarget; hold it as shared so a goto that
    // removes it cannot leave it dangling.
    std::shared_ptr<SwfTimelineInstance> target = self;
    auto pop = [&]() {
        if (stack.empty())
            return Value{};
        Value v = std::move(stack.back());
        stack.pop_back();
        return v;
    };
    auto push = [&](Value v) {
        if (stack.size() < kMaxActionStack)
            stack.push_back(std::move(v));
    };
    auto fsCommand = [&](const std::string& url, const std::string& args) {
        constexpr const char* kPrefix = "fscommand:";
        if (url.size() >= 10 && Lower(url.substr(0, 10)) == kPrefix && m_handler)
            m_handler(url.substr(10), args);
    };
    auto gotoValue = [&](const Value& v, int bias, bool play) {
        if (!target)
            return;
        int frame = -1;
        SwfTimelineInstance* dest = target.get();
        if (v.type == Value::Type::String) {
            std::string s = v.text;
            // "path:frame" addresses another timeline.
            size_t colon = s.rfind(':');
            if (colon != std::string::npos) {
                dest = Resolve(target.get(), s.substr(0, colon));
                s = s.substr(colon + 1);
            }
            if (!dest || !dest->TimelineDef())
                return;
            bool digits = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
            if (digits && s.size() < 9)
                frame = std::stoi(s) - 1;
            else {
                auto it = dest->TimelineDef()->labels.find(Lower(s));
                if (it == dest->TimelineDef()->labels.end())
                    return;
                frame = it->second;
            }
        } else {
            double n = v.type == Value::Type::Undefined ? 0 : v.number;
            if (!std::isfinite(n) || n < -1e6 || n > 1e6)
                return;
            frame = static_cast<int>(n) - 1;
        }
        if (frame + bias < 0)
            return;
        GotoFromAction(*dest, frame + bias);
        dest->playing = play;
    };

    while (r.Ok() && !r.AtEnd()) {
        if (--m_actionBudget < 0) {
            ++m_actionsCut;
            return;
        }
        uint8_t op = r.U8();
        if (op == 0)
            return;
        uint16_t len = op >= 0x80 ? r.U16LE() : 0;
        if (!r.Has(len))
            return;
        ByteReader a(r.Bytes(len));
        switch (static_cast<ActionCode>(op)) {
        case ActionCode::NextFrame:
            if (target) {
                GotoFromAction(*target, target->frame + 1);
                target->playing = false;
            }
            break;
        case ActionCode::PreviousFrame:
            if (target && target->frame > 0) {
                GotoFromAction(*target, target->frame - 1);
                target->playing = false;
            }
            break;
        case ActionCode::Play:
            if (target)
                target->playing = true;
            break;
        case ActionCode::Stop:
            if (target)
                target->playing = false;
            break;
        case ActionCode::GotoFrame: {
            uint16_t f = a.U16LE();
            if (target && a.Ok()) {
                GotoFromAction(*target, f);
                target->playing = false;
            }
            break;
        }
        case ActionCode::GotoLabel: {
            std::string label = a.CString();
            if (target && a.Ok() && target->TimelineDef()) {
                auto it = target->TimelineDef()->labels.find(Lower(label));
                if (it != target->TimelineDef()->labels.end()) {
                    GotoFromAction(*target, it->second);
                    target->playing = false;
                }
            }
            break;
        }
        case ActionCode::GotoFrame2: {
            uint8_t flags = a.U8();
            int bias = (flags & 0x02) ? a.U16LE() : 0;
            gotoValue(pop(), bias, flags & 0x01);
            break;
        }
        case ActionCode::SetTarget: {
            std::string path = a.CString();
            SwfTimelineInstance* t = path.empty() ? self.get() : Resolve(self.get(), path);
            target = t ? t->shared_from_this() : nullptr;
            break;
        }
        case ActionCode::SetTarget2: {
            std::string path = pop().ToString();
            SwfTimelineInstance* t = path.empty() ? self.get() : Resolve(self.get(), path);
            target = t ? t->shared_from_this() : nullptr;
            break;
        }
        case ActionCode::GetUrl: {
            std::string url = a.CString();
            std::string tgt = a.CString();
            fsCommand(url, tgt);
            break;
        }
        case ActionCode::GetUrl2: {
            std::string tgt = pop().ToString();
            std::string url = pop().ToString();
            fsCommand(url, tgt);
            break;
        }
        case ActionCode::ConstantPool: {
            pool.clear();
            uint16_t n = a.U16LE();
            for (uint16_t i = 0; i < n && a.Ok(); ++i) {
                std::string s = a.CString();
                if (a.Ok())
                    pool.push_back(std::move(s));
            }
            break;
        }
        case ActionCode::Push:
            while (a.Ok() && !a.AtEnd()) {
                uint8_t type = a.U8();
                Value v;
                switch (type) {
                case 0: v.type = Value::Type::String; v.text = a.CString(); break;
                case 1: {
                    uint32_t bits = a.U32LE();
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    v.type = Value::Type::Number;
                    v.number = f;
                    break;
                }
                case 2:
                case 3: break;
                case 4: {
                    uint8_t reg = a.U8();
                    if (reg < 4)
                        v = registers[reg];
                    break;
                }
                case 5: v.type = Value::Type::Bool; v.number = a.U8() ? 1 : 0; break;
                case 6: {
                    uint64_t hi = a.U32LE(), lo = a.U32LE();
                    uint64_t bits = hi << 32 | lo;
                    double d;
                    std::memcpy(&d, &bits, sizeof d);
                    v.type = Value::Type::Number;
                    v.number = d;
                    break;
                }
                case 7: v.type = Value::Type::Number; v.number = a.I32LE(); break;
                case 8:
                case 9: {
                    size_t idx = type == 8 ? a.U8() : a.U16LE();
                    if (idx < pool.size()) {
                        v.type = Value::Type::String;
                        v.text = pool[idx];
                    }
                    break;
                }
                default: a.Fail(); break;
                }
                if (a.Ok())
                    push(std::move(v));
            }
            break;
        case ActionCode::Pop:
            pop();
            break;
        case ActionCode::StoreRegister: {
            uint8_t reg = a.U8();
            if (reg < 4 && !stack.empty())
                registers[reg] = stack.back();
            break;
        }
        case ActionCode::Jump:
        case ActionCode::If: {
            int16_t offset = a.I16LE();
            bool jump = static_cast<ActionCode>(op) == ActionCode::Jump || pop().ToBool();
            if (jump) {
                int64_t dest = static_cast<int64_t>(r.Offset()) + offset;
                if (dest < 0 || dest > static_cast<int64_t>(code.size()))
                    return;
                r.Seek(static_cast<size_t>(dest));
            }
            break;
        }
        default:
            break;  // other actions do not affect timelines: skipped
        }
    }
}

std::shared_ptr<SwfTimelineInstance> SwfPlayer::SharedOf(SwfTimelineInstance* inst)
{
    return inst ? inst->shared_from_this() : nullptr;
}

} // namespace fnk::swf
