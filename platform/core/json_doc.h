#pragma once
// A read-only JSON document for scene-sized files: parsed in one pass into a flat node array,
// with texts unescaped in place in the document's own copy of the input. A 10,000-item scene
// (5 MB) parses in a few milliseconds and frees in one go, where a general-purpose tree of maps
// and strings spends most of a start-up building and freeing itself.
//
// Strict RFC 8259: one value, no comments, no trailing commas, valid UTF-8, no duplicate
// member names; member names up to 65,535 bytes. Errors give the line and column (1-based,
// columns in bytes).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace platform {

enum class JsonType : uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

namespace detail {
// 24 bytes: a 5 MB scene holds some 350,000 values.
struct JsonNode {
    JsonType type = JsonType::Null;
    bool flag = false;       // a Bool's value
    uint16_t keyLength = 0;  // the member name, when the node is an object member
    uint32_t keyAt = 0;
    uint32_t size = 0;  // a String's bytes; an Array's elements or an Object's members
    uint32_t end = 0;   // the index just after this node's subtree
    union {
        int64_t i;
        uint64_t u;
        double d;
        uint32_t at;  // a String's first byte in the text
    } v{};
};

// The parsed values, in one block made at an upper bound of their count: a large file's block
// is filled in place, never zeroed first, and only the pages it reaches are ever touched.
class JsonNodes {
  public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    JsonNode* data() { return data_.get(); }
    const JsonNode* data() const { return data_.get(); }
    JsonNode& operator[](size_t i) { return data_.get()[i]; }
    const JsonNode& operator[](size_t i) const { return data_.get()[i]; }
    const JsonNode* begin() const { return data(); }
    const JsonNode* end() const { return data() + size_; }
    // A new last node, all of it zero but its kind.
    JsonNode& emplace_back() {
        if (size_ == capacity_) reserve(capacity_ ? 2 * capacity_ : 64);
        return data_.get()[size_++] = JsonNode{};
    }
    // Room for `n` nodes in all; the ones there stay.
    void reserve(size_t n);
    // `n` nodes, those past the present ones left for the caller to write.
    void resize_for_overwrite(size_t n) {
        if (n > capacity_) reserve(n);
        size_ = n;
    }
    void clear() { size_ = 0; }

  private:
    struct Free {
        void operator()(JsonNode* p) const;
    };
    std::unique_ptr<JsonNode, Free> data_;
    size_t size_ = 0, capacity_ = 0;
};
}  // namespace detail

// A view of one value of a JsonDoc; valid while the document lives. A default or "not found"
// value is absent: it tests false, and every Is...() of it is false.
class JsonValue {
  public:
    JsonValue() = default;

    explicit operator bool() const { return nodes_ != nullptr; }
    JsonType Type() const { return nodes_ ? Node().type : JsonType::Null; }
    bool IsNull() const { return nodes_ && Node().type == JsonType::Null; }
    bool IsBool() const { return Is(JsonType::Bool); }
    // Integer: a whole number written without a fraction or exponent that fits 64 bits
    // (Unsigned above INT64_MAX); Float: everything else.
    bool IsNumber() const { return IsInteger() || Is(JsonType::Float); }
    bool IsInteger() const { return Is(JsonType::Integer) || Is(JsonType::Unsigned); }
    bool IsUnsigned() const { return Is(JsonType::Unsigned); }
    bool IsFloat() const { return Is(JsonType::Float); }
    bool IsString() const { return Is(JsonType::String); }
    bool IsArray() const { return Is(JsonType::Array); }
    bool IsObject() const { return Is(JsonType::Object); }

    bool AsBool() const { return IsBool() && Node().flag; }
    // Any number as a double (0 for anything else).
    double AsDouble() const;
    int64_t AsInt64() const { return Is(JsonType::Integer) ? Node().v.i : 0; }
    uint64_t AsUint64() const { return Is(JsonType::Unsigned) ? Node().v.u : 0; }
    std::string_view AsString() const {
        return IsString() ? std::string_view(text_ + Node().v.at, Node().size) : std::string_view();
    }
    // The member name when this value came from iterating an object, or from Find.
    std::string_view Key() const {
        return nodes_ ? std::string_view(text_ + Node().keyAt, Node().keyLength)
                      : std::string_view();
    }

    // Elements of an array, members of an object; 0 for anything else.
    size_t Size() const { return IsArray() || IsObject() ? Node().size : 0; }
    // The i-th element or member (walks from the first: iterate for whole lists).
    JsonValue At(size_t i) const;
    // The member with this name; absent when there is none or this is no object.
    JsonValue Find(std::string_view key) const;
    // The last member of that name: the one that counts in a document read with repeated names.
    JsonValue FindLast(std::string_view key) const;
    bool Contains(std::string_view key) const { return static_cast<bool>(Find(key)); }

    class Iterator {
      public:
        JsonValue operator*() const { return {nodes_, text_, index_}; }
        Iterator& operator++() {
            index_ = nodes_[index_].end;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return index_ != o.index_; }
        bool operator==(const Iterator& o) const { return index_ == o.index_; }

      private:
        friend class JsonValue;
        Iterator(const detail::JsonNode* n, const char* t, uint32_t i)
            : nodes_(n), text_(t), index_(i) {}
        const detail::JsonNode* nodes_;
        const char* text_;
        uint32_t index_;
    };
    // The members of an object ordered by name, as the general library lists them, for readers
    // whose messages follow that order; nothing for anything else.
    std::vector<JsonValue> MembersByName() const;
    // Elements of an array or members (with their Key()) of an object; nothing otherwise.
    Iterator begin() const;
    Iterator end() const;

    // Compact JSON text for messages, spelled as the general JSON library spells it (members
    // by name, the shortest digits of a number), so a message reads the same whichever reader
    // took the value; "" for an absent value.
    std::string Dump() const;

  private:
    friend class JsonDoc;
    JsonValue(const detail::JsonNode* nodes, const char* text, uint32_t index)
        : nodes_(nodes), text_(text), index_(index) {}
    const detail::JsonNode& Node() const { return nodes_[index_]; }
    bool Is(JsonType t) const { return nodes_ && Node().type == t; }

    const detail::JsonNode* nodes_ = nullptr;
    const char* text_ = nullptr;
    uint32_t index_ = 0;
};

// A text as a JSON string, quoted and escaped as Dump writes texts.
std::string JsonQuoted(std::string_view text);

// Reads one number spelled as JSON spells it (no sign "+", no bare ".5"); false for anything
// else, or a number too large for a double.
bool ReadJsonNumber(std::string_view text, double& out);

// Owns the parsed document. Moving it keeps the values taken from it valid.
class JsonDoc {
  public:
    // Parses `text` whole, keeping it (pass it moved to spare a copy). A failure reads
    // "line L, column C: what is wrong"; the document is then empty. With `threads` above one,
    // a long list near the top (a scene's templates) is parsed on that many threads; the value
    // and every message are the same as with one.
    Result<> Parse(std::string text, size_t threads = 1);
    // How many lists the last parse took on several threads (0 when it took none).
    size_t ParallelLists() const { return parallelLists_; }
    // For the engine's own files (settings, preferences, replays, stores), with the messages
    // their readers have always given: a NUL byte anywhere is damage ("a NUL byte at offset N
    // (content after the document)"), a number beyond the double range is "number overflow
    // parsing '1e999'"; anything else as Parse says it. `repeatedNames` keeps a member name
    // given twice in an object instead of refusing it, for files that have always been read so
    // (the save file, where the last one counts: see JsonValue::FindLast).
    Result<> ParseFile(std::string text, bool repeatedNames = false);
    JsonValue Root() const {
        return nodes_.empty() ? JsonValue() : JsonValue(nodes_.data(), text_->data(), 0);
    }

    // How deep arrays and objects may nest; deeper input is an error, not a stack overflow.
    static constexpr int kMaxDepth = 512;

  private:
    Result<> ParseAs(std::string text, bool plainOverflow, bool repeatedNames, size_t threads = 1);

    // Behind a pointer so that its bytes stay put when the document moves.
    std::unique_ptr<std::string> text_;
    detail::JsonNodes nodes_;
    size_t parallelLists_ = 0;
};

}  // namespace platform
