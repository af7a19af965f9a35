#pragma once
// Plays a movie's timelines: frames advance at each Tick, sprites run their
// own timelines, and frame actions (the AVM1 subset for timeline control and
// FSCommand calls) run after each frame is built. Everything a movie can make
// the player do per tick is bounded, so no movie can hang it.

#include "SwfCharacterLibrary.h"
#include "SwfDisplayList.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace fnk::swf {

class SwfPlayer {
public:
    using CommandHandler = std::function<void(const std::string& command, const std::string& args)>;

    /// Builds the first frame and runs its actions.
    explicit SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library);
    SwfPlayer(std::shared_ptr<const SwfCharacterLibrary> library, CommandHandler handler);

    /// Receives GetURL calls whose URL starts with "FSCommand:" (command
    /// without the prefix, and the target text as arguments).
    void SetCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }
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
    /// Actions left unrun because the per-tick budget ran out (0 normally).
    uint64_t ActionsCut() const { return m_actionsCut; }

private:
    struct QueuedAction {
        std::weak_ptr<SwfTimelineInstance> target;
        ActionCommand action;
    };

    void Start();
    void ResetBudgets();
    void Advance(SwfTimelineInstance& inst);
    void AdvanceTree(SwfTimelineInstance& inst);
    void Goto(SwfTimelineInstance& inst, int frame);
    void ApplyFrame(SwfTimelineInstance& inst, int frame, bool queueActions);
    void Place(SwfTimelineInstance& inst, const PlaceCommand& p);
    std::shared_ptr<SwfTimelineInstance> Instantiate(uint16_t characterId, SwfTimelineInstance& parent);
    std::shared_ptr<SwfTimelineInstance> SharedOf(SwfTimelineInstance* inst);
    void RunQueue();
    void RunActions(std::shared_ptr<SwfTimelineInstance> self, std::span<const uint8_t> code);
    SwfTimelineInstance* Resolve(SwfTimelineInstance* from, const std::string& path);
    void GotoFromAction(SwfTimelineInstance& inst, int frame);

    std::shared_ptr<const SwfCharacterLibrary> m_library;
    CommandHandler m_handler;
    std::shared_ptr<size_t> m_liveInstances = std::make_shared<size_t>(0);
    std::shared_ptr<SwfTimelineInstance> m_root;
    std::deque<QueuedAction> m_queue;
    bool m_loop = true;
    uint64_t m_tick = 0;
    int m_actionBudget = 0;
    int m_gotoBudget = 0;
    int m_instanceBudget = 0;
    int m_commandBudget = 0;
    uint64_t m_actionsCut = 0;
};

} // namespace fnk::swf
