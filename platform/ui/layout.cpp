/*
 * Works out how large a layout group wants to be and where its children go, for stacks and grids.
 * PreferredSize turns the children's sizes into the group's size, padding included; Arrange turns
 * the group's rectangle into one rectangle per child, in the order given. Both kinds shrink the
 * area with Inner and place the whole block of children with BlockOrigin. Rectangles start at
 * their bottom left with y up, so code that fills from the top counts y downward.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace platform {

void UiLayoutGroup::Describe(FieldTable<UiLayoutGroup>& t) {
    t.Field("paddingLeft", &UiLayoutGroup::paddingLeft_);
    t.Field("paddingRight", &UiLayoutGroup::paddingRight_);
    t.Field("paddingTop", &UiLayoutGroup::paddingTop_);
    t.Field("paddingBottom", &UiLayoutGroup::paddingBottom_);
    t.Field("childAlignment", &UiLayoutGroup::childAlignment_);
    t.Field("fitWidth", &UiLayoutGroup::fitWidth_);
    t.Field("fitHeight", &UiLayoutGroup::fitHeight_);
}

// The y offset is the bottom padding because y points up. An area of {0, 0, 200, 100} with left
// 10, right 20, top 5 and bottom 15 gives {10, 15, 170, 80}. Padding larger than the area gives a
// negative size.
Rect UiLayoutGroup::Inner(const Rect& a) const {
    return {a.x + paddingLeft_, a.y + paddingBottom_, a.w - paddingLeft_ - paddingRight_,
            a.h - paddingTop_ - paddingBottom_};
}

// The factors share out the spare room: 0 puts the block at the left or bottom edge, 1 at the
// right or top. A block larger than the room overhangs it: width 140 in 100 at factor 0.5 starts
// 20 before the inner edge.
Vec2 UiLayoutGroup::BlockOrigin(const Rect& inner, Vec2 size) const {
    Vec2 f = AlignFactors(childAlignment_);
    return {inner.x + (inner.w - size.x) * f.x, inner.y + (inner.h - size.y) * f.y};
}

// --- stack ---------------------------------------------------------------------------------

void UiStackLayout::Describe(FieldTable<UiStackLayout>& t) {
    t.Field("axis", &UiStackLayout::axis_);
    t.Field("spacing", &UiStackLayout::spacing_);
    t.Field("stretchCross", &UiStackLayout::stretchCross_);
}

void UiStackLayout::SetStretchCross(bool on) {
    stretchCross_ = on;
    // Canvases keep their layout until the scene's change count moves, so without this the new
    // setting would not show.
    GetEngine().MarkChanged();
}

// Sums the children along the axis and takes the largest across it. A row of 50x20 and 30x40 with
// spacing 10 and padding 5 on every side wants 100x50.
Vec2 UiStackLayout::PreferredSize(const std::vector<Vec2>& sizes, Vec2 own) const {
    bool row = axis_ == UiAxis::Horizontal;
    float main = 0, cross = 0;
    for (Vec2 s : sizes) {
        main += row ? s.x : s.y;
        cross = std::max(cross, row ? s.y : s.x);
    }
    // The size check also keeps the unsigned subtraction from wrapping when there are no children.
    if (sizes.size() > 1) main += spacing_ * static_cast<float>(sizes.size() - 1);
    float padMain = row ? paddingLeft_ + paddingRight_ : paddingTop_ + paddingBottom_;
    float padCross = row ? paddingTop_ + paddingBottom_ : paddingLeft_ + paddingRight_;
    main += padMain;
    // Stretched children take their cross size from the group, so the group cannot take its own
    // from them; it keeps the one it has, which already includes the padding.
    cross = stretchCross_ ? (row ? own.y : own.x) : cross + padCross;
    return row ? Vec2{main, cross} : Vec2{cross, main};
}

std::vector<Rect> UiStackLayout::Arrange(const Rect& area, const std::vector<Vec2>& sizes) const {
    Rect inner = Inner(area);
    bool row = axis_ == UiAxis::Horizontal;
    std::vector<Vec2> own = sizes;
    if (stretchCross_)
        for (Vec2& s : own) (row ? s.y : s.x) = row ? inner.h : inner.w;
    Vec2 block{};
    for (Vec2 s : own) {
        if (row) {
            block.x += s.x;
            block.y = std::max(block.y, s.y);
        } else {
            block.y += s.y;
            block.x = std::max(block.x, s.x);
        }
    }
    if (own.size() > 1) (row ? block.x : block.y) += spacing_ * static_cast<float>(own.size() - 1);
    Vec2 origin = BlockOrigin(inner, block);
    Vec2 f = AlignFactors(childAlignment_);
    std::vector<Rect> out;
    out.reserve(own.size());
    // A column starts at the block's top edge and works down, so the first child is on top.
    // Heights 30 and 30 with spacing 10 make a block of 70, with children at 40 and 0 above its
    // origin.
    float x = origin.x, y = origin.y + block.y;
    for (Vec2 s : own) {
        if (row) {
            out.push_back({x, origin.y + (block.y - s.y) * f.y, s.x, s.y});
            x += s.x + spacing_;
        } else {
            y -= s.y;
            out.push_back({origin.x + (block.x - s.x) * f.x, y, s.x, s.y});
            y -= spacing_;
        }
    }
    return out;
}

// --- grid ----------------------------------------------------------------------------------

void UiGridLayout::Describe(FieldTable<UiGridLayout>& t) {
    t.Field("axis", &UiGridLayout::axis_);
    t.Field("cellSize", &UiGridLayout::cellSize_);
    t.Field("spacing", &UiGridLayout::spacing_);
    t.Field("count", &UiGridLayout::count_);
}

void UiGridLayout::SetCount(int32_t count) {
    count_ = std::max<int32_t>(0, count);
    GetEngine().MarkChanged();
}

// Cells per row or column, at least 1, since the callers divide by it.
int UiGridLayout::PerLine(size_t n, Vec2 own) const {
    if (count_ > 0) return count_;
    bool rows = axis_ == UiAxis::Horizontal;
    // A group that grows along its lines cannot count them from its own size: one line.
    if (rows ? fitWidth_ : fitHeight_) return std::max<int>(1, static_cast<int>(n));
    float room = rows ? own.x - paddingLeft_ - paddingRight_ : own.y - paddingTop_ - paddingBottom_;
    float cell = rows ? cellSize_.x + spacing_.x : cellSize_.y + spacing_.y;
    float gap = rows ? spacing_.x : spacing_.y;
    // Cells that take up no room would mean dividing by zero or less, so they all go on one line.
    if (cell <= 0) return std::max<int>(1, static_cast<int>(n));
    // The last cell needs no gap after it, hence the added gap: room 320 with cells of 100 and
    // gaps of 10 gives 330 / 110 = 3. The small addition keeps rounding just below a whole number
    // from losing a cell.
    return std::max(1, static_cast<int>(std::floor((room + gap) / cell + 1e-4f)));
}

Vec2 UiGridLayout::PreferredSize(const std::vector<Vec2>& sizes, Vec2 own) const {
    size_t n = sizes.size();
    Vec2 pad{paddingLeft_ + paddingRight_, paddingTop_ + paddingBottom_};
    // Without this an empty grid would count minus one gap.
    if (n == 0) return pad;
    int per = PerLine(n, own);
    int along = static_cast<int>(std::min<size_t>(n, static_cast<size_t>(per)));
    // Rounds up, so a partly filled line counts: 7 children at 3 per line take 3 lines.
    int lines = static_cast<int>((n + per - 1) / per);
    bool rows = axis_ == UiAxis::Horizontal;
    int cols = rows ? along : lines, rowsN = rows ? lines : along;
    return {pad.x + cols * cellSize_.x + (cols - 1) * spacing_.x,
            pad.y + rowsN * cellSize_.y + (rowsN - 1) * spacing_.y};
}

std::vector<Rect> UiGridLayout::Arrange(const Rect& area, const std::vector<Vec2>& sizes) const {
    size_t n = sizes.size();
    std::vector<Rect> out;
    if (n == 0) return out;
    out.reserve(n);
    // Only the number of children matters here; their own sizes are ignored and every one gets
    // cellSize_.
    Vec2 content = PreferredSize(sizes, {area.w, area.h});
    Vec2 block{content.x - paddingLeft_ - paddingRight_, content.y - paddingTop_ - paddingBottom_};
    Vec2 origin = BlockOrigin(Inner(area), block);
    int per = PerLine(n, {area.w, area.h});
    bool rows = axis_ == UiAxis::Horizontal;
    for (size_t i = 0; i < n; ++i) {
        int along = static_cast<int>(i % per), line = static_cast<int>(i / per);
        int col = rows ? along : line, row = rows ? line : along;
        float x = origin.x + col * (cellSize_.x + spacing_.x);
        // Row 0 is at the top. Two rows of 50 with spacing 10 make a block of 110, with the rows
        // at 60 and 0 above its origin.
        float y = origin.y + block.y - (row + 1) * cellSize_.y - row * spacing_.y;
        out.push_back({x, y, cellSize_.x, cellSize_.y});
    }
    return out;
}

}  // namespace platform
