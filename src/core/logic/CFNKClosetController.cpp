/*
 * Turns the closet window's choices into collection changes and messages back to the window.
 * SelectCategory stores the category and refills the grid. PutOn hands the chosen item to the
 * process-wide calendar exchanger. The trash moves go through the collection and then refill the
 * grid. Item numbers are looked up in a freshly fetched list on every call, so no item pointer is
 * kept between calls.
 */
#include "logic/CFNKClosetController.h"

#include "collection/CFNKCategory.h"
#include "collection/CFNKCollection.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/MessageCodes.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

CFNKClosetController::CFNKClosetController() = default;

CFNKClosetController::~CFNKClosetController() = default;

void CFNKClosetController::SelectCategory(int category)
{
    // kTrash is 8, so 0 to 8 are accepted; the check comes before the store, so a bad number
    // leaves the current category unchanged.
    if (category < 0 || category > kTrash)
        throw std::out_of_range("closet: category " + std::to_string(category) + " outside 0 to 8");
    m_category = category;
    // The message data points at this local, which observers read as an int during the call only.
    int selected = category;
    Notify(fnk::msg::kSelectCategory, &selected);
    FillGrid();
}

std::vector<CFNKItem*> CFNKClosetController::CurrentItems() const
{
    CFNKCategory* list = CFNKCollection::Instance().GetCategory(m_category);
    // A category the collection does not return gives an empty list, so the grid is emptied rather
    // than failing.
    if (list == nullptr)
        return {};
    return list->ItemsByOrderNumber();
}

void CFNKClosetController::FillGrid()
{
    std::vector<CFNKItem*> items = CurrentItems();
    Notify(fnk::msg::kFillItems, &items);
}

void CFNKClosetController::PutOn(int itemNumber)
{
    // Items in the trash cannot be put on.
    if (m_category == kTrash)
        return;
    const std::vector<CFNKItem*> items = CurrentItems();
    // Numbers count from 1: with three items, 1 to 3 are accepted and 0 or 4 do nothing.
    if (itemNumber < 1 || static_cast<size_t>(itemNumber) > items.size())
        return;
    CFNKCalenderMessanger::Get().SelectItem(items[static_cast<size_t>(itemNumber) - 1]);
}

void CFNKClosetController::MoveToTrash(const std::vector<int>& itemNumbers)
{
    // Only a non-trash category moves items, but the grid is refilled either way.
    if (m_category != kTrash)
        MoveNumbered(itemNumbers, true);
    FillGrid();
}

void CFNKClosetController::RestoreFromTrash(const std::vector<int>& itemNumbers)
{
    if (m_category == kTrash)
        MoveNumbered(itemNumbers, false);
    FillGrid();
}

void CFNKClosetController::MoveNumbered(const std::vector<int>& itemNumbers, bool toTrash)
{
    std::vector<int> numbers = itemNumbers;
    // Sorted high to low and then made unique, {2, 5, 2} becomes {5, 2}, so each item moves once
    // and item 2 is still second after item 5 leaves.
    std::sort(numbers.begin(), numbers.end(), std::greater<int>());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    CFNKCollection& collection = CFNKCollection::Instance();
    for (int number : numbers) {
        // The list is asked afresh for every move; going from the highest
        // number down keeps the lower numbers pointing at the same items.
        const std::vector<CFNKItem*> items = CurrentItems();
        if (number < 1 || static_cast<size_t>(number) > items.size())
            continue;
        CFNKItem* item = items[static_cast<size_t>(number) - 1];
        if (toTrash)
            collection.MoveToTrash(item);
        else
            collection.RestoreFromTrash(item);
    }
}

void CFNKClosetController::Show()
{
    Notify(fnk::msg::kMonthRefresh);
    // Reselecting the stored category sends 10004 and 10003, so the window reopens on it.
    SelectCategory(m_category);
    Notify(fnk::msg::kShowCollectionWindow);
}

void CFNKClosetController::Close()
{
    Notify(fnk::msg::kHideCollectionWindow);
}
