#pragma once
// Plays a movie's timelines: frames advance at each Tick, sprites run their
// own timelines, and the ActionScript machine runs frame, init, clip-event
// and button actions. Mouse and keys reach buttons and clip events through
// the input calls. Everything a movie can make the player do per tick is
// bounded, so no movie can hang it.

#include "SwfCharacterLibrary.h"
#include "SwfDisplayList.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace fnk::swf {

class Avm1Vm;

class SwfPlayer {
public:
    using CommandHandler = std::function<void(const std::string& command, const std::string& args)>;
    using TraceHandler = std::function<void(const std::string& line)>;

    /// Builds the first frame and runs its actions.
    explicit SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library);
    SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library, CommandHandler handler);
    /// Sets the trace handler before the first frame's actions run.
    SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library, CommandHandler handler, TraceHandler trace);
    ~SwfPlayer();

    /// Receives GetURL calls whose URL starts with "FSCommand:" (command
    /// without the prefix, and the target text as arguments).
    void SetCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }
    /// Receives each trace line.
    void SetTraceHandler(TraceHandler handler);
    /// Whether the main timeline starts over after its last frame (default on).
    void SetLoop(bool loop) { m_loop = loop; }

    /// Advances every playing timeline by one frame and runs the actions.
    void Tick();
    void Play() { m_root->playing = true; }
    void Stop() { m_root->playing = false; }
    /// Shows a 0-based frame of the main timeline (clamped) and runs its actions.
    void GotoFrame(int frame, bool play);
    /// Frame of a label (case-insensitive), or -1.
    int FrameOfLabel(const std::string& label) const;

    int CurrentFrame() const { return m_root->frame; }
    int FrameCount() const { return m_root->FrameCount(); }
    bool IsPlaying() const { return m_root->playing; }
    const SwfTimelineInstance& Root() const { return *m_root; }
    const SwfCharacterLibrary& Library() const { return *m_library; }
    /// Action lists cut short or left unrun because a bound was reached (0 normally).
    uint64_t ActionsCut() const { return m_actionsCut; }
    /// The machine running the movie's scripts.
    Avm1Vm& Vm() { return *m_vm; }

    // Input, in stage pixels.
    void MouseMove(double x, double y);
    void MouseButton(bool down);
    void Key(int code, int ascii, bool down);
    /// True while the pointer is over an active button (the hand cursor).
    bool OverButton() const { return m_overButton; }

    // What the machine asks of the player.
    SwfTimelineInstance& RootInstance() { return *m_root; }
    int LabelFrame(const SwfTimelineInstance& inst, const std::string& label) const;
    void ScriptGoto(SwfTimelineInstance& inst, int frame, bool play);
    SwfTimelineInstance* ChildByName(SwfTimelineInstance& parent, const std::string& name);
    std::string NameOf(SwfTimelineInstance& inst);
    SwfDisplayObject* DisplayOf(SwfTimelineInstance& inst);
    int32_t DepthOf(SwfTimelineInstance& inst);
    SwfTimelineInstance* AttachClip(SwfTimelineInstance& parent, const std::string& symbol, const std::string& name,
                                    int32_t depth, Avm1Object* init);
    SwfTimelineInstance* CreateEmptyClip(SwfTimelineInstance& parent, const std::string& name, int32_t depth);
    /// A text field made by script at `depth`, its box in twips of the parent.
    SwfTimelineInstance* CreateTextField(SwfTimelineInstance& parent, const std::string& name, int32_t depth, const Rect& box);
    SwfTimelineInstance* DuplicateClip(SwfTimelineInstance& src, const std::string& name, int32_t depth, Avm1Object* init);
    void RemoveClip(SwfTimelineInstance& inst);
    void SwapDepths(SwfTimelineInstance& inst, int32_t depth, SwfTimelineInstance* other);
    void SetMask(SwfTimelineInstance& inst, SwfTimelineInstance* mask);
    /// Bounds of the clip's content, in its parent's space (`inParent`) or its own (twips).
    Rect BoundsOf(SwfTimelineInstance& inst, bool inParent);
    /// Bounds of the clip's content in another clip's space.
    Rect BoundsIn(SwfTimelineInstance& inst, SwfTimelineInstance& space);
    Matrix WorldMatrix(SwfTimelineInstance& inst);
    bool HitTestPoint(SwfTimelineInstance& inst, double stageX, double stageY, bool shape);
    void MouseIn(SwfTimelineInstance& inst, double& x, double& y);
    uint64_t Random();
    double ElapsedMs() const;
    double WallClockMs() const { return 1.0e12; }
    double FrameRate() const;
    double StageWidth() const;
    double StageHeight() const;
    bool KeyDown(int code) const { return m_keysDown.count(code) > 0; }
    int LastKeyCode() const { return m_lastKey; }
    int LastKeyAscii() const { return m_lastAscii; }
    size_t MovieBytes() const;
    std::string Url() const { return "file:///movie.swf"; }
    void ScriptGetUrl(const std::string& url, const std::string& target);
    void CallFrame(SwfTimelineInstance& inst, const std::string& frame, Avm1Vm& vm);
    void ForEachInstance(const std::function<void(SwfTimelineInstance&)>& fn);

private:
    struct QueuedAction {
        std::weak_ptr<SwfTimelineInstance> target;
        ActionCommand action;
        std::string event;  ///< non-empty: a clip event method to call instead
    };

    void Start();
    void ResetBudgets();
    void Advance(SwfTimelineInstance& inst);
    void AdvanceTree(SwfTimelineInstance& inst);
    void Goto(SwfTimelineInstance& inst, int frame);
    void Rewind(SwfTimelineInstance& inst, int frame);
    void ApplyFrame(SwfTimelineInstance& inst, int frame, bool queueActions);
    void Place(SwfTimelineInstance& inst, const PlaceCommand& p);
    void Remove(SwfTimelineInstance& inst, int32_t depth);
    std::shared_ptr<SwfTimelineInstance> Instantiate(uint16_t characterId, SwfTimelineInstance& parent);
    void InitClip(SwfTimelineInstance& clip, Avm1Object* init);
    void RunQueue();
    void RunEnterFrame(SwfTimelineInstance& inst);
    void ClipEvent(SwfTimelineInstance& inst, uint32_t flag, const char* method, int key = -1);
    void BroadcastClipEvent(SwfTimelineInstance& inst, uint32_t flag, const char* method, int key = -1);
    void Unload(SwfTimelineInstance& inst);
    bool ContentBounds(SwfTimelineInstance& inst, const Matrix& m, Rect& out, int nesting);
    bool ObjectBounds(const SwfDisplayObject& obj, const Matrix& m, Rect& out, int nesting);
    SwfTimelineInstance* ButtonAt(double x, double y);
    void ButtonTransition(SwfTimelineInstance* button, uint16_t condition, bool press);
    void ShowButtonState(SwfTimelineInstance& button, uint8_t state);
    bool HitInstance(SwfTimelineInstance& inst, const Matrix& m, double x, double y, bool hitStates, int nesting);
    void FinishInput();

    std::shared_ptr<const SwfCharacterLibrary> m_library;
    CommandHandler m_handler;
    TraceHandler m_trace;
    std::shared_ptr<size_t> m_liveInstances = std::make_shared<size_t>(0);
    std::shared_ptr<SwfTimelineInstance> m_root;
    std::unique_ptr<Avm1Vm> m_vm;
    std::deque<QueuedAction> m_queue;
    std::set<uint16_t> m_initDone;
    SwfDisplayObject m_rootDisplay;
    bool m_loop = true;
    uint64_t m_tick = 0;
    uint64_t m_random = 0x9E3779B97F4A7C15ull;
    int m_actionBudget = 0;
    int m_gotoBudget = 0;
    int m_instanceBudget = 0;
    int m_commandBudget = 0;
    uint64_t m_actionsCut = 0;
    uint64_t m_instanceNames = 0;
    double m_mouseX = 0, m_mouseY = 0;
    bool m_mouseDown = false;
    std::weak_ptr<SwfTimelineInstance> m_hover;    ///< button under the pointer
    std::weak_ptr<SwfTimelineInstance> m_pressed;  ///< button pressed, until release
    bool m_overButton = false;
    std::set<int> m_keysDown;
    int m_lastKey = 0, m_lastAscii = 0;
};

} // namespace fnk::swf
