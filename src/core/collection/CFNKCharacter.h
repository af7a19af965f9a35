#pragma once
// A character: its ID (the date as eight digits), its outfit, a message
// with the flag telling that it is still to be shown, its serial number in
// the diary, and the undo history of dressing.

#include "collection/CFNKOutfit.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>

class CFNKItem;

class CFNKCharacter {
public:
    CFNKCharacter();
    /// Copies ID, message, flag and serial; the source's items are put into
    /// a new outfit of the same type one by one (an item replaces an earlier
    /// one of the same slot) and parts are reselected. Referenced IDs and
    /// the undo history are not copied.
    CFNKCharacter(const CFNKCharacter& other);
    /// As copying; the current outfit and the undo history are dropped.
    CFNKCharacter& operator=(const CFNKCharacter& other);
    virtual ~CFNKCharacter();

    /// Equal IDs, messages and flags, and outfits with the same item IDs.
    bool operator==(const CFNKCharacter& other) const;

    virtual bool HasID() const { return !m_id.empty(); }
    virtual const std::string& GetID() const { return m_id; }
    virtual void SetID(const std::string& id) { m_id = id; }
    virtual CFNKOutfit& GetOutfit() { return *m_outfit; }
    virtual const CFNKOutfit& GetOutfit() const { return *m_outfit; }
    /// Takes ownership of the outfit (null raises null_exception) and
    /// reselects its parts.
    virtual void SetOutfit(std::unique_ptr<CFNKOutfit> outfit);
    /// The message bytes as stored (CP932 text from packages).
    virtual const std::string& GetMessage() const { return m_message; }
    virtual void SetMessage(const std::string& message) { m_message = message; }
    virtual bool GetMessageFlag() const { return m_messageFlag; }
    virtual void SetMessageFlag(bool flag) { m_messageFlag = flag; }
    virtual int32_t GetSerial() const { return m_serial; }
    virtual void SetSerial(int32_t serial) { m_serial = serial; }

    /// True when the latest snapshot differs from the current outfit.
    virtual bool CanUndo() const;
    /// Goes back to the latest snapshot and clears the history.
    virtual void Undo();
    /// Dresses the character in the item following the dressing rules.
    /// A kind without a rule raises std::runtime_error before any change.
    virtual void PutOn(CFNKItem* item);
    /// Takes the item off (a snapshot is kept for undo).
    virtual void TakeOff(CFNKItem* item);
    /// Chooses the shown part of every worn item.
    virtual void ReselectParts();
    /// Copies picture A of the character's day file to out; false when the
    /// day file is missing or short.
    virtual bool CopyPictureA(std::ostream& out) const;
    /// Copies picture B of the character's day file to out.
    virtual bool CopyPictureB(std::ostream& out) const;
    /// Writes the composed picture (a 186 x 330 SWF movie). Without a body
    /// picture raises the internal error.
    virtual void WritePicture(std::ostream& out);

    size_t UndoDepth() const { return m_history.size(); }

private:
    void CopyFrom(const CFNKCharacter& other);
    void PushSnapshot();
    bool CopyPicture(std::ostream& out, bool second) const;

    std::string m_id;
    std::unique_ptr<CFNKOutfit> m_outfit;
    std::string m_message;
    bool m_messageFlag = false;
    int32_t m_serial = 0;
    std::deque<std::unique_ptr<CFNKOutfit>> m_history;
};
