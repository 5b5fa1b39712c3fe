#pragma once
// What an operation that can fail hands back: its value, or the messages that say what went wrong
// (each naming the file, field or flag at fault). One type in every layer, so a caller tests, logs
// and passes a failure on the same way wherever it came from.
//
//   Result<std::string> ReadName(...);      // a value or errors
//   Result<> Save(...);                      // success or errors
//   return Fail("prefs.json: not valid JSON");
//   if (auto r = Save(...); !r) Log(r.Message());
//
// A check that reports every fault it finds keeps adding to one Result<> and returns it.
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A failure on its way into a Result of any value type.
struct [[nodiscard]] Failure {
    std::vector<std::string> errors;
};

inline Failure Fail(std::string message) {
    Failure f;
    f.errors.push_back(std::move(message));
    return f;
}

inline Failure Fail(std::vector<std::string> messages) {
    if (messages.empty()) messages.push_back("failed");  // a failure always says something
    return Failure{std::move(messages)};
}

namespace detail {

class ResultErrors {
  public:
    bool ok() const { return errors_.empty(); }
    explicit operator bool() const { return ok(); }

    const std::vector<std::string>& errors() const { return errors_; }
    // The first error, or "" on success.
    const std::string& error() const {
        static const std::string none;
        return errors_.empty() ? none : errors_.front();
    }
    // Every error, one per line.
    std::string Message(const char* separator = "\n") const {
        std::string out;
        for (const std::string& e : errors_) {
            if (!out.empty()) out += separator;
            out += e;
        }
        return out;
    }

  protected:
    ResultErrors() = default;
    explicit ResultErrors(std::vector<std::string> errors) : errors_(std::move(errors)) {}
    std::vector<std::string> errors_;
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Result : public detail::ResultErrors {
  public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
    Result(Failure failure) : ResultErrors(std::move(failure.errors)) {}  // NOLINT

    // The value; only on success.
    T& value() & {
        assert(ok());
        return *value_;
    }
    const T& value() const& {
        assert(ok());
        return *value_;
    }
    T&& value() && {
        assert(ok());
        return std::move(*value_);
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    T value_or(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

    // This failure, passed on as a Result of another type.
    Failure TakeFailure() && { return Failure{std::move(errors_)}; }

  private:
    std::optional<T> value_;
};

template <>
class [[nodiscard]] Result<void> : public detail::ResultErrors {
  public:
    Result() = default;                                                   // success
    Result(Failure failure) : ResultErrors(std::move(failure.errors)) {}  // NOLINT

    // Adds one more problem; for checks that report every fault they find.
    Result& Add(std::string message) {
        errors_.push_back(std::move(message));
        return *this;
    }
    // Adds another result's problems, if any.
    template <class U>
    Result& Take(const Result<U>& other) {
        errors_.insert(errors_.end(), other.errors().begin(), other.errors().end());
        return *this;
    }

    Failure TakeFailure() && { return Failure{std::move(errors_)}; }
};

inline Result<> Ok() {
    return {};
}

}  // namespace platform
