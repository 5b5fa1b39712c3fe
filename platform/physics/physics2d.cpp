#include "platform/physics/physics2d.h"

#include "platform/loop/engine.h"

namespace platform {

std::vector<Collider*> Physics2D::OverlapPointAll(Engine& engine, Vec2 worldPoint) {
    std::vector<Collider*> out;
    // FindComponents walks the live scene in tree order and skips what is off or destroyed.
    for (Collider* c : engine.FindComponents<Collider>())
        if (c->ContainsPoint(worldPoint)) out.push_back(c);
    return out;
}

Collider* Physics2D::OverlapPoint(Engine& engine, Vec2 worldPoint) {
    Collider* found = nullptr;
    engine.VisitLive([&](Component* c) {
        auto* collider = dynamic_cast<Collider*>(c);
        if (collider && collider->IsActiveAndEnabled() && collider->ContainsPoint(worldPoint))
            found = collider;
        return found != nullptr;
    });
    return found;
}

}  // namespace platform
