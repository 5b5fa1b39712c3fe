// The scene reader's JSON: any bytes parse or fail with a message, and every value of a parsed
// document can be walked and read, and written out as text that reads back the same.
#include <cstdint>
#include <string>

#include "platform/core/json_doc.h"

namespace {

size_t Walk(const platform::JsonValue& v, int depth) {
    size_t n = 1;
    if (v.IsString()) n += v.AsString().size();
    if (v.IsNumber()) n += v.AsDouble() > 0;
    for (platform::JsonValue child : v) {
        n += child.Key().size();
        n += Walk(child, depth + 1);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::JsonDoc doc;
    platform::Result<> parsed = doc.Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!parsed) {
        if (parsed.error().empty()) __builtin_trap();  // a failure must say why
        return 0;
    }
    volatile size_t seen = Walk(doc.Root(), 0);
    (void)seen;
    // What a message quotes of a value reads back as the same value.
    const std::string dumped = doc.Root().Dump();
    platform::JsonDoc again;
    if (!again.Parse(dumped) || again.Root().Dump() != dumped) __builtin_trap();
    return 0;
}
