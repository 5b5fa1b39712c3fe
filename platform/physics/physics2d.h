#pragma once
// Point queries against the colliders of the live scene.
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/colliders.h"

namespace platform {

class Engine;

class Physics2D {
  public:
    /// Every enabled collider on an active object of the live scene (stored templates never
    /// count) that contains the world point, in scene order: the tree depth first, roots and
    /// children in their order, an object's components before its children's. The order is the
    /// same on every run.
    static std::vector<Collider*> OverlapPointAll(Engine& engine, Vec2 worldPoint);
    /// The first of OverlapPointAll, or nullptr.
    static Collider* OverlapPoint(Engine& engine, Vec2 worldPoint);
};

}  // namespace platform
