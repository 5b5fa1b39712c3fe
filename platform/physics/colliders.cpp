#include "platform/physics/colliders.h"

#include <cmath>

#include "platform/scene/scene_object.h"

namespace platform {

void Collider::Describe(FieldTable<Collider>& t) {
    t.Field("offset", &Collider::offset);
}

bool Collider::ContainsPoint(Vec2 worldPoint) const {
    Affine2 m = Object().WorldMatrix();
    float det = m.a * m.d - m.b * m.c;
    // A flattened object has no inverse; every point would map onto its centre line.
    if (det == 0 || !std::isfinite(det)) return false;
    return ContainsLocal(m.Inverse().Apply(worldPoint) - offset);
}

void BoxCollider::Describe(FieldTable<BoxCollider>& t) {
    t.Field("size", &BoxCollider::size);
}

bool BoxCollider::ContainsLocal(Vec2 p) const {
    return std::abs(p.x) <= std::abs(size.x) / 2 && std::abs(p.y) <= std::abs(size.y) / 2;
}

void CircleCollider::Describe(FieldTable<CircleCollider>& t) {
    t.Field("radius", &CircleCollider::radius);
}

bool CircleCollider::ContainsLocal(Vec2 p) const {
    return p.x * p.x + p.y * p.y <= radius * radius;
}

void PolygonCollider::Describe(FieldTable<PolygonCollider>& t) {
    t.Field("points", &PolygonCollider::points);
}

bool PolygonCollider::ContainsLocal(Vec2 p) const {
    size_t n = points.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vec2 a = points[j], b = points[i];
        Vec2 ab = b - a, ap = p - a;
        float lengthSq = ab.x * ab.x + ab.y * ab.y;
        float cross = ab.x * ap.y - ab.y * ap.x;
        float along = ab.x * ap.x + ab.y * ap.y;
        // On the edge (within rounding of the inverse transform): inside, like the other shapes.
        if (lengthSq > 0 && std::abs(cross) <= 1e-5f * lengthSq && along >= 0 && along <= lengthSq)
            return true;
        // Even-odd rule: count edges crossing the horizontal ray to the right of p.
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = a.x + (p.y - a.y) * ab.x / ab.y;
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

void RegisterPhysicsComponents() {
    RegisterComponent<Collider>();
    RegisterComponent<BoxCollider>();
    RegisterComponent<CircleCollider>();
    RegisterComponent<PolygonCollider>();
}

}  // namespace platform
