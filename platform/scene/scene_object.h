#pragma once
// Scene objects: a name, an active flag, a local transform, a parent, ordered children and
// ordered components. The engine owns them; hold Ref<SceneObject> anywhere else.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/scene/component.h"

namespace platform {

class Engine;
class SceneHost;

// A 2D affine transform (column form: x' = a*x + c*y + tx, y' = b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const;  // this after o
    Affine2 Inverse() const;
    static Affine2 FromTRS(Vec3 position, float rotationDegrees, Vec3 scale);
};

enum class SceneRole { Live, Template };

class SceneObject : public Lifetime {
  public:
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // The text form used in log lines: name and kind.
    std::string TextForm() const { return name_ + " (SceneObject)"; }
    // "/Root/Child" for live objects, "template:/Root/Child" inside stored templates.
    std::string Path() const;

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    SceneRole Role() const { return role_; }
    bool IsTemplate() const { return role_ == SceneRole::Template; }
    Engine& GetEngine() const { return *engine_; }
    SceneHost& Host() const { return *host_; }

    // Hierarchy. Children() lists the live (not destroyed) children in order.
    SceneObject* Parent() const { return parent_; }
    std::vector<SceneObject*> Children() const;
    size_t ChildCount() const;
    SceneObject* FindChild(std::string_view name) const;
    // Moves under `parent` (nullptr: the root), last among its children, keeping the local
    // position, rotation and scale.
    void SetParent(SceneObject* parent);
    void SetAsLastSibling();
    int SiblingIndex() const;

    // Transform.
    Vec3 LocalPosition() const { return position_; }
    float LocalRotation() const { return rotation_; }  // degrees about z
    Vec3 LocalScale() const { return scale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(float degrees);
    void SetLocalScale(Vec3 s);
    Affine2 LocalMatrix() const { return Affine2::FromTRS(position_, rotation_, scale_); }
    Affine2 WorldMatrix() const;
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);

    // Components, in order. Lookups skip destroyed ones.
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(TypeOf<T>()));
    }
    Component* AddComponent(const TypeInfo& type);
    std::vector<Component*> Components() const;
    Component* GetComponent(const TypeInfo& type) const;
    std::vector<Component*> GetComponents(const TypeInfo& type) const;
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first through this object's tree, itself first, children in order.
    template <class T>
    T* GetComponentInTree(bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (SceneObject* child : Children())
            if (T* t = child->GetComponentInTree<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInTree(bool includeInactive, std::vector<T*>& out) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (SceneObject* child : Children()) child->GetComponentsInTree<T>(includeInactive, out);
    }

  private:
    friend class Engine;
    SceneObject(SceneHost& host, std::string name, SceneRole role);

    SceneHost* host_;
    Engine* engine_;
    std::string name_;
    SceneRole role_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool keepAcrossLoads_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 position_{};
    float rotation_ = 0;
    Vec3 scale_{1, 1, 1};
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace platform
