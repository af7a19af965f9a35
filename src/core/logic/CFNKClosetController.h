#pragma once
// The closet controller: the logic behind the closet window. The window
// passes the user's choices (category, put an item on, trash in and out,
// close) and this controller drives it through the collection observer
// messages 10004 (select category), 10003 (fill the grid), 10002 (month
// refresh), 90121 and 90021 (show, hide). Item numbers count from 1 in the
// current category's list, as the grid shows it.

#include "logic/CFNKSubject.h"

#include <vector>

class CFNKItem;

class CFNKClosetController : public CFNKSubject {
public:
    static constexpr int kTrash = 8;

    CFNKClosetController();
    ~CFNKClosetController() override;

    /// Makes the category current, then 10004 and 10003 with its items.
    /// A number outside 0 to 8 raises std::out_of_range.
    virtual void SelectCategory(int category);
    /// Puts the n-th item (from 1) of the current category on the calendar's
    /// character. Numbers outside the list, and the trash, do nothing.
    virtual void PutOn(int itemNumber);
    /// Moves the numbered items of the current category to the trash,
    /// highest number first, then 10003 with the refreshed list.
    virtual void MoveToTrash(const std::vector<int>& itemNumbers);
    /// Takes the numbered items of the trash back to their categories,
    /// highest number first, then 10003 with the refreshed list.
    virtual void RestoreFromTrash(const std::vector<int>& itemNumbers);
    /// Month refresh (10002), the current category, then 90121.
    virtual void Show();
    /// 90021.
    virtual void Close();

    int CurrentCategory() const { return m_category; }
    /// The items of the current category in grid order.
    std::vector<CFNKItem*> CurrentItems() const;

private:
    void MoveNumbered(const std::vector<int>& itemNumbers, bool toTrash);
    void FillGrid();

    int m_category = 0;
};
