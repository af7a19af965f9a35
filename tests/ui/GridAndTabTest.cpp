// CImageTab, CScrollTable and CFNKClosetTable: the tab change the parent
// may refuse, the grid's hit tests and scroll clamps, the dotted grid
// lines, the closet's selection rules, item selection by number, the
// double-click report, pictures loaded on first draw and auto-scroll.
#include "CFNKClosetTable.h"
#include "CImageTab.h"
#include "CImageToggleButton.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a w x h bitmap filled with one ARGB colour, used for tab faces and for the item picture
// written to disk.
CImageBitmap Solid(QRgb colour, int w, int h)
{
    CImageBitmap b;
    b.SetSize(w, h);
    b.Image().fill(colour);
    return b;
}

// Adds count tabs whose widths grow by one pixel each (40, 41, 42, ...), all 18 high, each with
// six solid faces and the caption "tab i"; the differing widths let the tests see that each tab
// starts where the one before ends.
void AddTabs(CImageTab& tabs, int count)
{
    for (int i = 0; i < count; ++i)
        tabs.AddTab(40 + i, 18, Solid(0xFF00FF00, 40 + i, 18), Solid(0xFF808080, 40 + i, 18),
                    Solid(0xFF909090, 40 + i, 18), Solid(0xFFA0A0A0, 40 + i, 18), Solid(0xFFB0B0B0, 40 + i, 18),
                    Solid(0xFF000000, 40 + i, 18), QStringLiteral("tab %1").arg(i));
}

TEST(ImageTabTest, TabsLineUpAndTheFirstIsCurrent)
{
    CImageTab tabs;
    AddTabs(tabs, 3);
    EXPECT_EQ(tabs.Count(), 3);
    EXPECT_EQ(tabs.CurrentIndex(), 0);
    // Tab 1 starts after tab 0's 40 pixels and tab 2 at 40 + 41 = 81; the strip and its outline
    // are 40 + 41 + 42 = 123 wide.
    EXPECT_EQ(tabs.TabButton(1)->pos(), QPoint(40, 0));
    EXPECT_EQ(tabs.TabButton(2)->pos(), QPoint(81, 0));
    EXPECT_EQ(tabs.size(), QSize(40 + 41 + 42, 18));
    EXPECT_FALSE(tabs.TabButton(0)->IsUp());
    EXPECT_TRUE(tabs.TabButton(1)->IsUp());
    EXPECT_EQ(tabs.Outline(), QRegion(0, 0, 123, 18));
}

TEST(ImageTabTest, ChangeMessageDecides)
{
    // Each row gives the index passed to Select, the handler's answer, how many times the handler
    // must be called and which tab must then be current.
    struct Row {
        const char* name;
        int target;
        bool answer;
        int asked;     // times the parent was asked
        int current;
    };
    const Row rows[] = {
        {"allowed", 2, true, 1, 2},
        {"refused keeps the old tab", 2, false, 1, 0},
        {"the current tab sends nothing", 0, true, 0, 0},
        {"out of range does nothing", 7, true, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CImageTab tabs;
        AddTabs(tabs, 3);
        int asked = 0;
        tabs.SetChangeHandler([&](int index) {
            ++asked;
            EXPECT_EQ(index, row.target);
            return row.answer;
        });
        // Only a different, in-range index reaches the handler; after a refusal tab 0 stays
        // current, so only its button is down.
        tabs.Select(row.target);
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(tabs.CurrentIndex(), row.current);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tabs.TabButton(i)->IsUp(), i != row.current) << i;
    }
}

TEST(ImageTabTest, ParentThatSelectsItselfWhileRefusing)
{
    // The closet answers 0 and selects the tab itself once its controller agrees.
    CImageTab tabs;
    AddTabs(tabs, 3);
    bool programmatic = false;
    // The handler refuses the click's request but first selects the same tab itself; the flag
    // makes the nested request be accepted instead of recursing, and the outer refusal must not
    // undo that selection.
    tabs.SetChangeHandler([&](int index) {
        if (programmatic)
            return true;
        programmatic = true;
        tabs.Select(index);
        programmatic = false;
        return false;
    });
    QTest::mouseClick(tabs.TabButton(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(tabs.CurrentIndex(), 1);
    EXPECT_FALSE(tabs.TabButton(1)->IsUp());
    EXPECT_TRUE(tabs.TabButton(0)->IsUp());
}

TEST(ImageTabTest, DisabledTabIgnoresClicks)
{
    QWidget parent;
    CImageTab tabs(&parent);
    AddTabs(tabs, 3);
    // With this state set, clicks on tab 2 have no effect; state 0 lets them through again.
    tabs.SetTabState(2, 4);
    // The parent is shown and exposed first so the simulated clicks reach the buttons.
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(tabs.TabButton(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(tabs.CurrentIndex(), 0);
    tabs.SetTabState(2, 0);
    QTest::mouseClick(tabs.TabButton(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(tabs.CurrentIndex(), 2);
}

/// The closet's grid: cells 96 x 122, 5 columns, 4 rows visible.
std::unique_ptr<CFNKClosetTable> ClosetGrid(int items)
{
    // The client area is 479 x 486, the size Render returns; items get ids 1000, 1001, ... while
    // the tests select by their 1-based position.
    auto grid = std::make_unique<CFNKClosetTable>();
    grid->Create(QRect(5, 66, 479, 486), 16);
    grid->SetGrid(5, 1, QSize(96, 122), true);
    std::vector<int32_t> ids(static_cast<size_t>(items));
    for (int i = 0; i < items; ++i)
        ids[static_cast<size_t>(i)] = 1000 + i;
    grid->SetItems(ids);
    return grid;
}

TEST(ScrollTableTest, ScrollArithmeticAndClamps)
{
    // Forty-three items in 5 columns need ceil(43 / 5) = 9 rows of 122, that is 1098 pixels, so
    // the last pixel row is 1097 and the maximum scroll is 1098 - 486 - 2 = 610.
    auto grid = ClosetGrid(43);   // 9 rows: 1098 pixels
    EXPECT_EQ(grid->Rows(), 9);
    EXPECT_EQ(grid->LastRowBottom(), 1097);
    EXPECT_EQ(grid->MaxScroll(), 1098 - 486 - 2);
    EXPECT_TRUE(grid->ScrollBar()->isEnabled());
    struct Step {
        CScrollTable::ScrollAction action;
        int thumb;
        int expected;
    };
    using A = CScrollTable::ScrollAction;
    // Steps run in order from the previous position. A line moves 10 pixels and a page one row of
    // 122 (10 + 122 = 132, 610 - 122 = 488), and Bottom goes to 610. Every result, thumb positions
    // included, is clamped to 0..610.
    const Step steps[] = {
        {A::LineUp, 0, 0},         {A::LineDown, 0, 10},   {A::PageDown, 0, 132},  {A::Bottom, 0, 610},
        {A::LineDown, 0, 610},     {A::PageDown, 0, 610},  {A::PageUp, 0, 488},    {A::Thumb, 5000, 610},
        {A::Thumb, -3, 0},         {A::Thumb, 300, 300},   {A::Top, 0, 0},
    };
    for (const auto& s : steps) {
        grid->Scroll(s.action, s.thumb);
        EXPECT_EQ(grid->ScrollPosition(), s.expected) << int(s.action);
        // The scroll bar's value must follow every change of position.
        EXPECT_EQ(grid->ScrollBar()->value(), s.expected);
    }
}

TEST(ScrollTableTest, ShortContentDisablesTheScrollBar)
{
    auto grid = ClosetGrid(43);
    // Scrolling to 400 first shows that a shorter list resets the position to 0.
    grid->ScrollTo(400);
    // Seven items fill 2 rows, 244 pixels, so MaxScroll is 244 - 486 - 2 = -244 and nothing can
    // scroll.
    grid->SetItems(std::vector<int32_t>(7, 1));   // 2 rows: shorter than the client area
    EXPECT_LE(grid->MaxScroll(), 0);
    EXPECT_EQ(grid->ScrollPosition(), 0);
    EXPECT_FALSE(grid->ScrollBar()->isEnabled());
    grid->Scroll(CScrollTable::ScrollAction::PageDown);
    EXPECT_EQ(grid->ScrollPosition(), 0);
}

TEST(ScrollTableTest, HitTestsAndCellRectangles)
{
    auto grid = ClosetGrid(43);
    // At scroll 130, window y 0 is content y 130, which is row 1 (content 122..243) at 8 pixels
    // into the cell.
    grid->ScrollTo(130);
    struct Row {
        QPoint at;
        std::optional<CellRef> expected;
        QPoint within;
    };
    // Window (95, 113) is content y 243, the last pixel of row 1, at 121 within it. Window (96,
    // 114) is the first pixel of column 1, row 2. Window (478, 485) is content y 615, row 5 at 5,
    // column 4 at 94. Points at x 479, x -1 or y 486 are outside the client area and give no cell.
    const Row rows[] = {
        {{0, 0}, CellRef{0, 1, 0, 8}, {0, 8}},
        {{95, 113}, CellRef{0, 1, 95, 121}, {95, 121}},
        {{96, 114}, CellRef{1, 2, 0, 0}, {0, 0}},
        {{478, 485}, CellRef{4, 5, 94, 5}, {94, 5}},
        {{479, 10}, std::nullopt, {}},   // on the scroll bar
        {{-1, 10}, std::nullopt, {}},
        {{10, 486}, std::nullopt, {}},
    };
    for (const auto& row : rows) {
        const auto hit = grid->HitTest(row.at.x(), row.at.y());
        ASSERT_EQ(hit.has_value(), row.expected.has_value()) << row.at.x() << "," << row.at.y();
        if (hit) {
            EXPECT_EQ(*hit, *row.expected);
            EXPECT_EQ(QPoint(hit->x, hit->y), row.within);
        }
    }
    // Cell (1, 2) spans content x 96..191 and y 244..365, shifted up by the scroll of 130.
    EXPECT_EQ(grid->CellRect(1, 2), QRect(QPoint(96, 244 - 130), QPoint(191, 365 - 130)));
    EXPECT_EQ(grid->FirstVisibleRow(), 1);
    EXPECT_EQ(grid->LastVisibleRow(), 6);
}

TEST(ScrollTableTest, DottedGridLinesBetweenCellsOnly)
{
    auto grid = ClosetGrid(43);
    const QImage& image = grid->Render();
    ASSERT_EQ(image.size(), QSize(479, 486));
    // Only the RGB bits are compared, so alpha does not matter.
    const auto black = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFFu) == 0; };
    // Vertical line at x = 95, alternating down the rows.
    EXPECT_NE(black(95, 10), black(95, 11));
    // Horizontal line at the bottom of row 0 (y = 121), alternating along.
    EXPECT_NE(black(10, 121), black(11, 121));
    // No line at the top edge, the bottom edge or after the last column.
    for (int x = 0; x < 479; x += 7) {
        // Where x % 96 is 95, a vertical grid line meets the top and bottom edges, so those
        // samples are skipped.
        if (x % 96 == 95)
            continue;   // where a vertical line crosses
        EXPECT_FALSE(black(x, 0));
        EXPECT_FALSE(black(x, 485));
    }
    EXPECT_FALSE(black(478, 50) && black(478, 51));
}

TEST(ClosetTableTest, SelectionRules)
{
    struct Click {
        int column, row;
        bool shift, ctrl;
    };
    struct Row {
        const char* name;
        int items;
        std::vector<Click> clicks;
        std::vector<int> numbers;   // selected item numbers afterwards
    };
    // Numbers are 1-based in reading order, column + row * 5 + 1, so cell (2, 1) is 8. Selecting
    // (1, 0) then shift on (2, 2) boxes columns 1-2 of rows 0-2. Picks 1 and 5 then shift on (4,
    // 1) box columns 0-4 of rows 0-1, items 1 to 10. With 7 items, cell (3, 1) would be item 9, so
    // nothing is selected.
    const Row rows[] = {
        {"plain click selects one", 20, {{2, 1, false, false}}, {8}},
        {"plain click replaces", 20, {{2, 1, false, false}, {0, 0, false, false}}, {1}},
        {"ctrl adds", 20, {{2, 1, false, false}, {0, 0, false, true}}, {1, 8}},
        {"ctrl on a selected cell keeps it once", 20, {{2, 1, false, false}, {2, 1, false, true}}, {8}},
        {"shift boxes from the selection", 20, {{1, 0, false, false}, {2, 2, true, false}}, {2, 3, 7, 8, 12, 13}},
        {"shift with an empty selection takes the cell alone", 20, {{3, 2, true, false}}, {14}},
        {"shift keeps earlier ctrl picks", 20,
         {{0, 0, false, false}, {4, 0, false, true}, {4, 1, true, false}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"cells beyond the last item are never selected", 7, {{3, 1, false, false}}, {}},
        {"a shift box stops at the last item", 7, {{0, 0, false, false}, {4, 1, true, false}}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto grid = ClosetGrid(row.items);
        for (const auto& c : row.clicks)
            grid->UpdateSelection(CellRef{c.column, c.row, 0, 0}, c.shift, c.ctrl);
        EXPECT_EQ(grid->SelectedItemNumbers(), row.numbers);
    }
}

TEST(ClosetTableTest, SelectItemByNumber)
{
    struct Row {
        int n;
        std::optional<std::pair<int, int>> cell;   // column, row
    };
    // Item n sits at column (n - 1) % 5 and row (n - 1) / 5, so 43 is (2, 8); 44 and 0 are out of
    // range for 43 items.
    const Row rows[] = {{1, {{0, 0}}}, {5, {{4, 0}}}, {6, {{0, 1}}}, {10, {{4, 1}}}, {43, {{2, 8}}}, {44, {}}, {0, {}}};
    for (const auto& row : rows) {
        auto grid = ClosetGrid(43);
        // Cell (1, 1), item 7, is selected first, so an out-of-range number shows up as the
        // selection still being 7.
        grid->UpdateSelection(CellRef{1, 1, 0, 0}, false, false);
        grid->SelectItem(row.n);
        if (row.cell) {
            ASSERT_EQ(grid->Selection().size(), 1u) << row.n;
            EXPECT_EQ(grid->Selection()[0].column, row.cell->first);
            EXPECT_EQ(grid->Selection()[0].row, row.cell->second);
            const QRect r = grid->CellRect(row.cell->first, row.cell->second);
            // In view: the maximum scroll position (content - client - 2)
            // leaves at most the last row's two bottom pixels below.
            EXPECT_GE(r.top(), 0) << row.n;
            EXPECT_LE(r.bottom(), 485 + 2) << row.n;
        } else {
            EXPECT_EQ(grid->SelectedItemNumbers(), std::vector<int>{7}) << row.n;   // unchanged
        }
    }
}

TEST(ClosetTableTest, ClicksAndDoubleClickReachTheParent)
{
    QWidget parent;
    parent.resize(600, 600);
    auto* grid = new CFNKClosetTable(&parent);
    grid->Create(QRect(5, 66, 479, 486), 16);
    grid->SetGrid(5, 1, QSize(96, 122), true);
    grid->SetItems(std::vector<int32_t>(12, 5));
    QSignalSpy doubles(grid, &CFNKClosetTable::ItemDoubleClicked);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Grid point (100, 10) is column 1, row 0, item 2; the ctrl click at (300, 130) is column 3,
    // row 1, item 9, added to it.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, QPoint(300, 130));
    EXPECT_EQ(grid->SelectedItemNumbers(), (std::vector<int>{2, 9}));
    QTest::mouseDClick(grid, Qt::LeftButton, Qt::ControlModifier, QPoint(300, 130));
    ASSERT_EQ(doubles.count(), 1);
    // The signal's second argument carries the CellRef of the double-clicked cell.
    const auto cell = doubles[0][1].value<CellRef>();
    EXPECT_EQ(cell.column, 3);
    EXPECT_EQ(cell.row, 1);
    // x 490 lies past the 479-pixel client width, so no cell is hit and the selection stays.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(490, 10));   // the scroll bar: no cell
    EXPECT_EQ(grid->SelectedItemNumbers(), (std::vector<int>{2, 9}));
}

TEST(ClosetTableTest, PicturesLoadOnFirstDrawAndSelectionIsFramed)
{
    // A BMP written to a temporary directory; every id maps to this one file.
    TempDir dir;
    CImageBitmap source = Solid(0xFF2040A0, 48, 61);
    const QString path = QString::fromStdString((dir.Path() / "item.bmp").string());
    ASSERT_TRUE(source.WriteBmp(path));
    auto grid = ClosetGrid(3);
    std::vector<int32_t> asked;
    grid->SetPictureFileSource([&](int32_t id) {
        asked.push_back(id);
        return path;
    });
    // Setting items asks for no pictures. The first Render asks once per id in order, and the
    // second Render asks for none.
    grid->SetItems({7, 8, 9});
    EXPECT_TRUE(asked.empty());
    grid->SetSelectionColour(QColor(237, 21, 21));
    grid->UpdateSelection(CellRef{1, 0, 0, 0}, false, false);
    const QImage& image = grid->Render();
    EXPECT_EQ(asked, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(image.pixel(40, 60) & 0xFFFFFFu, 0x2040A0u);                   // stretched over the cell
    // Item 2 in column 1 is selected; the top two pixel rows of its cell at x 136 carry the
    // selection colour.
    EXPECT_EQ(image.pixel(96 + 40, 0) & 0xFFFFFFu, QColor(237, 21, 21).rgb() & 0xFFFFFFu);   // frame
    EXPECT_EQ(image.pixel(96 + 40, 1) & 0xFFFFFFu, QColor(237, 21, 21).rgb() & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(40, 200) & 0xFFFFFFu, 0xFFFFFFu);                   // beyond the items: white
    grid->Render();
    EXPECT_EQ(asked.size(), 3u);   // asked once per item
}

TEST(ClosetTableTest, AutoScrollPagesWhileThePointerIsOutside)
{
    auto grid = ClosetGrid(43);
    // y 600 is below the 486-pixel area and scrolls down one row of 122. y -5 is above it and
    // scrolls up one row, clamped at 0. y 100 is inside and does nothing.
    grid->AutoScrollStep(600);
    EXPECT_EQ(grid->ScrollPosition(), 122);
    grid->AutoScrollStep(-5);
    EXPECT_EQ(grid->ScrollPosition(), 0);
    grid->AutoScrollStep(-5);
    EXPECT_EQ(grid->ScrollPosition(), 0);
    grid->AutoScrollStep(100);   // inside: no scrolling
    EXPECT_EQ(grid->ScrollPosition(), 0);
}

} // namespace

