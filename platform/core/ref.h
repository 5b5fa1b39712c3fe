#pragma once
// Ref<T>: a non-owning reference to a scene object or component. It reads as none from the
// moment its target is destroyed, even though the memory lives on until the end of the frame.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

struct LifeToken {
    bool alive = true;
};

// Base of everything a Ref can point at. The token is shared with every Ref to the object.
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<LifeToken>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() { token_->alive = false; }

    bool IsAlive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }

  protected:
    void MarkDead() { token_->alive = false; }

  private:
    std::shared_ptr<LifeToken> token_;
};

// Stops the program, saying why: a Ref was dereferenced with its target destroyed or unset.
// Cheaper to find than the crash or the silent misuse of freed memory it stands in for.
[[noreturn]] void DereferencedDeadRef();

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), token_(p ? p->Token() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
        : ptr_(o.Raw()), token_(o.TokenPtr()) {}

    // The target, or nullptr once it has been destroyed.
    T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    // Both check, as a reference or a member access through none has no sound meaning.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsSet() const { return ptr_ != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

    // For conversions and identity tables: the pointer as stored, alive or not.
    T* Raw() const { return ptr_; }
    const std::shared_ptr<LifeToken>& TokenPtr() const { return token_; }

  private:
    // A set token means a set pointer: one test of the token, as Get makes, and no more.
    T* Checked() const {
        if (token_ && token_->alive) [[likely]]
            return ptr_;
        DereferencedDeadRef();
    }

    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace platform
