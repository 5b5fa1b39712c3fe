#pragma once
// Layout groups place the active children (those with a UiRect) of their object one after
// another, in child order, inside the object's rectangle less its padding. A switched-off child
// takes no place, so pooled buttons close up when some are hidden. With fitWidth or fitHeight
// the object's own rectangle grows or shrinks to hold its children (a scroll view's content).
#include <vector>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/ui/ui_types.h"

namespace platform {

class UiLayoutGroup : public Component {
    PLATFORM_COMPONENT(UiLayoutGroup, Component)
    static void Describe(FieldTable<UiLayoutGroup>& t);

    /// The size the children need, padding included, given their sizes and the group's
    /// current size (a flexible grid counts its columns from it).
    virtual Vec2 PreferredSize(const std::vector<Vec2>& childSizes, Vec2 ownSize) const = 0;
    /// Where each child goes (x, y its bottom-left corner) inside `area`, the group's own
    /// rectangle in its units.
    virtual std::vector<Rect> Arrange(const Rect& area,
                                      const std::vector<Vec2>& childSizes) const = 0;

    bool FitWidth() const { return fitWidth_; }
    bool FitHeight() const { return fitHeight_; }

  protected:
    Rect Inner(const Rect& area) const;
    // Where a block of `size` sits inside `inner` by the child alignment.
    Vec2 BlockOrigin(const Rect& inner, Vec2 size) const;

    float paddingLeft_ = 0, paddingRight_ = 0, paddingTop_ = 0, paddingBottom_ = 0;
    UiAlign childAlignment_ = UiAlign::TopLeft;
    bool fitWidth_ = false, fitHeight_ = false;
};

// A row (left to right) or a column (top to bottom), `spacing` apart. Each child keeps its
// size; with stretchCross it takes the group's inner height (of a row) or width (of a column).
class UiStackLayout : public UiLayoutGroup {
    PLATFORM_COMPONENT(UiStackLayout, UiLayoutGroup)
    static void Describe(FieldTable<UiStackLayout>& t);

    Vec2 PreferredSize(const std::vector<Vec2>& childSizes, Vec2 ownSize) const override;
    std::vector<Rect> Arrange(const Rect& area, const std::vector<Vec2>& childSizes) const override;

    UiAxis Axis() const { return axis_; }
    void SetStretchCross(bool on);

  private:
    UiAxis axis_ = UiAxis::Vertical;
    float spacing_ = 0;
    bool stretchCross_ = false;
};

// Cells of one size in lines: with axis Horizontal, rows filled left to right, top row first;
// with Vertical, columns filled top to bottom, left column first. `count` cells make a line;
// 0 fits as many as the group's inner width (or height) holds, at least one.
class UiGridLayout : public UiLayoutGroup {
    PLATFORM_COMPONENT(UiGridLayout, UiLayoutGroup)
    static void Describe(FieldTable<UiGridLayout>& t);

    Vec2 PreferredSize(const std::vector<Vec2>& childSizes, Vec2 ownSize) const override;
    std::vector<Rect> Arrange(const Rect& area, const std::vector<Vec2>& childSizes) const override;

    void SetCount(int32_t count);

  private:
    // Cells per line for `n` children in a group of `ownSize`.
    int PerLine(size_t n, Vec2 ownSize) const;

    UiAxis axis_ = UiAxis::Horizontal;
    Vec2 cellSize_{100, 100};
    Vec2 spacing_{};
    int32_t count_ = 0;
};

}  // namespace platform
