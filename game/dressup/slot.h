#pragma once
// The slot vocabulary: every layer position of the figure and the backdrop. A slot is only a
// key for occupancy; what it looks like and where its layer is drawn come from the items that
// use it. Slots are stored (scene files, the save file) by their exact member name.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/reflect/field_table.h"

namespace Quarn::SlotDecorator {

// Every member in value order (Hat = 0 ... NUM_OF = 222): the enumeration and the name table
// are both made from this one list, so they cannot drift apart.
// clang-format off
#define QUARN_SLOT_LIST(X) \
    X(Hat) X(Hair) X(EarRings) X(Glasses) X(NoseRing) X(Necklace) X(TShirt) X(Shirt) X(Jacket) \
    X(Scarf) X(Belt) X(Pants) X(Stockings) X(Shoes) X(Knees) X(Gloves) X(RingLeft) X(RingRight) \
    X(ShoulderLeft) X(ShoulderRight) X(HandLeft) X(HandRight) X(FloorLeft) X(FloorRight) \
    X(FloorBehind) X(ExtraModalAccessory) X(BackgroundPicture) X(BgExtraTopLeft) X(BgExtraTop) \
    X(BgExtraTopRight) X(BgExtraLeft) X(BgExtraCenter) X(BgExtraRight) X(BgExtraBottomLeft) \
    X(BgExtraBottom) X(BgExtraBottomRight) X(Skin) X(Eyes) X(Irises) X(Eyebrows) X(Cheeks) \
    X(Lips) X(FaceExtra1) X(FaceExtra2) X(FaceExtra3) X(FaceExtra4) X(FaceExtra5) X(FaceExtra6) \
    X(FaceExtra7) X(FaceExtra8) X(Coat) X(Skirt) X(Socks) X(Eyeshades) X(BraceletLeft) \
    X(BraceletRight) X(Underwear) X(Hat_1) X(Hat_2) X(Hat_3) X(Hat_4) X(Hat_5) X(Hair_1) \
    X(Hair_2) X(Hair_3) X(Hair_4) X(Hair_5) X(EarRings_1) X(EarRings_2) X(EarRings_3) \
    X(EarRings_4) X(EarRings_5) X(Glasses_1) X(Glasses_2) X(Glasses_3) X(Glasses_4) X(Glasses_5) \
    X(Necklace_1) X(Necklace_2) X(Necklace_3) X(Necklace_4) X(Necklace_5) X(TShirt_1) \
    X(TShirt_2) X(TShirt_3) X(TShirt_4) X(TShirt_5) X(Shirt_1) X(Shirt_2) X(Shirt_3) X(Shirt_4) \
    X(Shirt_5) X(Jacket_1) X(Jacket_2) X(Jacket_3) X(Jacket_4) X(Jacket_5) X(Scarf_1) X(Scarf_2) \
    X(Scarf_3) X(Scarf_4) X(Scarf_5) X(Belt_1) X(Belt_2) X(Belt_3) X(Belt_4) X(Belt_5) \
    X(Pants_1) X(Pants_2) X(Pants_3) X(Pants_4) X(Pants_5) X(Stockings_1) X(Stockings_2) \
    X(Stockings_3) X(Stockings_4) X(Stockings_5) X(Shoes_1) X(Shoes_2) X(Shoes_3) X(Shoes_4) \
    X(Shoes_5) X(Gloves_1) X(Gloves_2) X(Gloves_3) X(Gloves_4) X(Gloves_5) X(ShoulderLeft_1) \
    X(ShoulderLeft_2) X(ShoulderLeft_3) X(ShoulderLeft_4) X(ShoulderLeft_5) X(ShoulderRight_1) \
    X(ShoulderRight_2) X(ShoulderRight_3) X(ShoulderRight_4) X(ShoulderRight_5) X(HandLeftZ_1) \
    X(HandLeftZ_2) X(HandLeftZ_3) X(HandLeftZ_4) X(HandLeftZ_5) X(HandRight_1) X(HandRight_2) \
    X(HandRight_3) X(HandRight_4) X(HandRight_5) X(ExtraModalAccessory_1) \
    X(ExtraModalAccessory_2) X(ExtraModalAccessory_3) X(ExtraModalAccessory_4) \
    X(ExtraModalAccessory_5) X(Skin_1) X(Skin_2) X(Skin_3) X(Skin_4) X(Skin_5) X(Eyes_1) \
    X(Eyes_2) X(Eyes_3) X(Eyes_4) X(Eyes_5) X(Irises_1) X(Irises_2) X(Irises_3) X(Irises_4) \
    X(Irises_5) X(Eyebrows_1) X(Eyebrows_2) X(Eyebrows_3) X(Eyebrows_4) X(Eyebrows_5) \
    X(Cheeks_1) X(Cheeks_2) X(Cheeks_3) X(Cheeks_4) X(Cheeks_5) X(Lips_1) X(Lips_2) X(Lips_3) \
    X(Lips_4) X(Lips_5) X(Coat_1) X(Coat_2) X(Coat_3) X(Coat_4) X(Coat_5) X(Skirt_1) X(Skirt_2) \
    X(Skirt_3) X(Skirt_4) X(Skirt_5) X(Socks_1) X(Socks_2) X(Socks_3) X(Socks_4) X(Socks_5) \
    X(Eyeshades_1) X(Eyeshades_2) X(Eyeshades_3) X(Eyeshades_4) X(Eyeshades_5) X(BraceletLeft_1) \
    X(BraceletLeft_2) X(BraceletLeft_3) X(BraceletLeft_4) X(BraceletLeft_5) X(BraceletRight_1) \
    X(BraceletRight_2) X(BraceletRight_3) X(BraceletRight_4) X(BraceletRight_5) X(Underwear_1) \
    X(Underwear_2) X(Underwear_3) X(Underwear_4) X(Underwear_5) X(NUM_OF_1) X(NUM_OF_2) \
    X(NUM_OF_3) X(NUM_OF_4) X(NUM_OF_5) X(NUM_OF)
// clang-format on

enum class Slot : int32_t {
#define QUARN_SLOT_MEMBER(name) name,
    QUARN_SLOT_LIST(QUARN_SLOT_MEMBER)
#undef QUARN_SLOT_MEMBER
};

static_assert(static_cast<int32_t>(Slot::NUM_OF) == 222,
              "the save file names slots by position 0-221");

// The number of slot positions: every per-slot table has this many entries, 0 to 221.
inline constexpr int32_t kSlotCount = static_cast<int32_t>(Slot::NUM_OF);

// True for the 222 slot positions; false for NUM_OF and any value outside the enumeration, which
// must never index a per-slot table.
constexpr bool IsSlotPosition(Slot slot) {
    return static_cast<int32_t>(slot) >= 0 && static_cast<int32_t>(slot) < kSlotCount;
}

// The member name ("Hat", "HandLeftZ_1", "NUM_OF"); empty for a value that is no member.
std::string_view SlotName(Slot slot);
// Exact, case-sensitive member-name lookup; NUM_OF parses (it is a member) but is no position.
bool ParseSlot(std::string_view name, Slot& out);

}  // namespace Quarn::SlotDecorator

template <>
struct platform::EnumNames<Quarn::SlotDecorator::Slot> {
    static const std::vector<std::pair<std::string_view, Quarn::SlotDecorator::Slot>>& Entries();
};
