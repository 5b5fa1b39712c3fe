#pragma once
// 2D collider components for point queries. Each shape is given in its object's local space
// (around `offset`) and follows the object's world transform down the parent chain exactly, so
// a circle on a non-uniformly scaled object is an ellipse, as its sprite would be. Points on
// an edge count as inside.
#include <vector>

#include "platform/core/math.h"
#include "platform/reflect/field_table.h"
#include "platform/scene/component.h"

namespace platform {

// The base of every shape; abstract, so scene files name a concrete kind.
class Collider : public Component {
    PLATFORM_COMPONENT(Collider, Component)
    static void Describe(FieldTable<Collider>& t);

    Vec2 offset;  // the shape's centre in the object's local space

    /// Whether the world point lies in the shape. An object scaled to nothing has no area.
    bool ContainsPoint(Vec2 worldPoint) const;

  protected:
    /// The test in local space, with `p` measured from `offset`.
    virtual bool ContainsLocal(Vec2 p) const = 0;
};

class BoxCollider : public Collider {
    PLATFORM_COMPONENT(BoxCollider, Collider)
    static void Describe(FieldTable<BoxCollider>& t);

    Vec2 size{1, 1};  // width and height; the sign is ignored

  protected:
    bool ContainsLocal(Vec2 p) const override;
};

class CircleCollider : public Collider {
    PLATFORM_COMPONENT(CircleCollider, Collider)
    static void Describe(FieldTable<CircleCollider>& t);

    float radius = 0.5f;  // the sign is ignored

  protected:
    bool ContainsLocal(Vec2 p) const override;
};

// Any simple or self-crossing outline (even-odd rule), in either winding; fewer than three
// points contain nothing.
class PolygonCollider : public Collider {
    PLATFORM_COMPONENT(PolygonCollider, Collider)
    static void Describe(FieldTable<PolygonCollider>& t);

    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

  protected:
    bool ContainsLocal(Vec2 p) const override;
};

/// Lets scene files name Collider (for references), BoxCollider, CircleCollider and
/// PolygonCollider.
void RegisterPhysicsComponents();

}  // namespace platform
