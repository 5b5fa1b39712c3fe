/*
 * Walks each template's object tree, parent before children, and gathers into one shared result a
 * line for every Item object whose name has a byte of 0x80 or above.
 */
#include "game/dressup/save_name_check.h"

#include "game/dressup/item.h"
#include "platform/loop/engine.h"
#include "vendor_sim/save/save_package.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

bool IsAscii(const std::string& s) {
    // Plain char may be signed: without the cast a UTF-8 byte such as 0xC3 would compare as
    // negative and pass as ASCII.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

void Visit(const SceneObject& o, Result<>& out) {
    if (o.GetComponent<Item>() && !IsAscii(o.Name())) {
        // What the save file would hold instead: each non-ASCII character as "?".
        const std::string stored = "\"" + save::ToAscii(o.Name()) + "\"";
        out.Add("[CheckSavedItemNames] item template " + o.Path() +
                ": its name holds characters outside 7-bit ASCII; the save file stores it as " +
                stored + " and cannot restore it");
    }
    for (const SceneObject* child : o.Children()) Visit(*child, out);
}

}  // namespace

Result<> CheckSavedItemNames(const Engine& engine) {
    Result<> out;
    for (const SceneObject* t : engine.Templates()) Visit(*t, out);
    return out;
}

}  // namespace Quarn::SlotDecorator
