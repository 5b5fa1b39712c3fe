#pragma once
// Stand-in for the save package a phone game gets from a vendor: serializes a record to a JSON
// file and back and reports through a completion callback, before the call returns.
//
// The file is compact JSON (no white space between tokens, keys in the order the record writes
// them) in 7-bit ASCII: a character outside ASCII is written as "?", and a byte from 0x80 up
// reads as "?". A record type T takes part through two functions found by argument lookup:
//
//   platform::Result<> ToSaveJson(const T& record, platform::save::JsonWriter& out);
//   platform::Result<> FromSaveJson(const platform::JsonValue& in, T& record);
//
// Writing streams the text straight out, with no document tree in between, because a save runs
// after every outfit change; reading parses a document with the engine's JSON reader. A member
// name given twice is not refused there: the last one counts (JsonValue::FindLast), as it always
// has for this file.
//
// Unlike the package it stands in for, a save never writes the file in place: the new text goes
// to a fresh file that is synced and renamed over the old one, so an interrupted save leaves the
// previous file whole. A file that fails to load because its content is damaged is moved aside
// to a name beside it (with the time in it) and logged, so the next save cannot destroy it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/json_doc.h"
#include "platform/core/result.h"

namespace platform::save {

enum class SaveResult : int32_t { Success = 0, Error = 1, EmptyData = 2 };

using SaveCallback = std::function<void(SaveResult result, const std::string& message)>;
template <class T>
using LoadCallback =
    std::function<void(std::optional<T> data, SaveResult result, const std::string& message)>;

/// Writes compact JSON text in 7-bit ASCII; commas and nesting are kept by the writer.
class JsonWriter {
  public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    /// The next value's key, inside an object.
    void Key(std::string_view key);
    void String(std::string_view text);
    void Int(int64_t value);
    /// The shortest text that reads back as the same float; false (nothing written) when the
    /// value is not finite, which JSON cannot hold.
    bool Float(float value);
    void Bool(bool value);
    void Null();
    void Reserve(size_t bytes) { out_.reserve(bytes); }
    const std::string& Text() const { return out_; }
    std::string Take() { return std::move(out_); }

  private:
    void Open(char c);
    void Close(char c);
    void Separate();

    std::string out_;
    std::vector<char> first_;  // per open container: no entry written yet
    bool afterKey_ = false;
};

/// `text` as the file stores it: every character outside ASCII (and every byte that is no
/// part of a valid UTF-8 character) becomes one "?".
std::string ToAscii(std::string_view text);
/// Writes `text` to `path` atomically and durably.
Result<> WriteSaveFile(const std::string& path, const std::string& text);

// What reading a file gave, before the record is decoded.
struct RawLoad {
    enum class Kind { Missing, Unreadable, Empty, Text } kind = Kind::Missing;
    std::string text;   // Text: the content, bytes from 0x80 up already read as "?"
    std::string error;  // Unreadable: why
};
RawLoad ReadSaveFile(const std::string& path);
/// Moves a file whose content could not be decoded aside and logs a warning naming the new
/// name (or an error when it cannot be moved). `problem` says what is wrong with it.
void KeepDamagedFileAside(const std::string& path, const std::string& problem);

/// Writes `data` to `path`. `complete`, if given, gets (Success, "") or (Error, the collected
/// "Serialization Error: ..." / "File Write Error: ..." text) before Save returns.
template <class T>
void Save(const T& data, const std::string& path, const SaveCallback& complete, bool encrypted) {
    std::string status;
    if (encrypted) {
        status = "Serialization Error: this save package does not encrypt";
    } else {
        JsonWriter json;
        Result<> written = [&]() -> Result<> {
            try {
                return ToSaveJson(data, json);
            } catch (const std::exception& e) {
                return Fail(e.what());
            }
        }();
        if (!written)
            status += "Serialization Error: " + written.error();
        else if (Result<> stored = WriteSaveFile(path, json.Text()); !stored)
            status += "File Write Error: " + stored.error();
    }
    if (complete) {
        if (status.empty())
            complete(SaveResult::Success, std::string());
        else
            complete(SaveResult::Error, status);
    }
}

/// Reads a record from `path`; `complete` always runs before Load returns, with
/// (none, Error, "File does not exists <path>") for no file, (none, Success, "") for an empty
/// one, (none, Error, "Deserialization Error: ...") for one that is unreadable or not a valid
/// record, and (the record, Success, "") otherwise.
template <class T>
void Load(const std::string& path, const LoadCallback<T>& complete, bool encrypted) {
    auto finish = [&](std::optional<T> data, SaveResult result, const std::string& message) {
        if (complete) complete(std::move(data), result, message);
    };
    if (encrypted)
        return finish(std::nullopt, SaveResult::Error,
                      "Deserialization Error: this save package does not decrypt");
    RawLoad raw = ReadSaveFile(path);
    switch (raw.kind) {
        case RawLoad::Kind::Missing:
            return finish(std::nullopt, SaveResult::Error, "File does not exists " + path);
        case RawLoad::Kind::Unreadable:
            return finish(std::nullopt, SaveResult::Error, "Deserialization Error: " + raw.error);
        case RawLoad::Kind::Empty:
            return finish(std::nullopt, SaveResult::Success, std::string());
        case RawLoad::Kind::Text:
            break;
    }
    std::string problem;
    T record{};
    try {
        JsonDoc doc;
        Result<> read = doc.ParseFile(std::move(raw.text), /*repeatedNames=*/true);
        if (read) read = FromSaveJson(doc.Root(), record);
        if (read) return finish(std::move(record), SaveResult::Success, std::string());
        problem = read.error();
    } catch (const std::exception& e) {
        problem = e.what();
    }
    KeepDamagedFileAside(path, problem);
    finish(std::nullopt, SaveResult::Error, "Deserialization Error: " + problem);
}

}  // namespace platform::save
