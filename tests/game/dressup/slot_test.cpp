/*
 * Pins the slot vocabulary down from two sides: the number behind each name, and which texts count
 * as names at all. ExpectedNames builds the full list independently of the code under test, and a
 * name's index in it is the value its enum member must have. The first test walks that list
 * through parsing, naming and the range check; the second feeds in near misses. Slot names are the
 * text that outfit records store, so a changed spelling would no longer match a record that uses
 * the old one.
 */
#include "game/dressup/slot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quarn::SlotDecorator;

namespace {

// The vocabulary as its rule states it: 57 base slots, then 33 series of five whose prefix is
// the base name (the left hand spelled HandLeftZ), then NUM_OF.
std::vector<std::string> ExpectedNames() {
    // The order matters as much as the spelling: Hat is 0, HandLeft is 20 and Underwear, the last
    // of the 57, is 56.
    std::vector<std::string> names = {"Hat",
                                      "Hair",
                                      "EarRings",
                                      "Glasses",
                                      "NoseRing",
                                      "Necklace",
                                      "TShirt",
                                      "Shirt",
                                      "Jacket",
                                      "Scarf",
                                      "Belt",
                                      "Pants",
                                      "Stockings",
                                      "Shoes",
                                      "Knees",
                                      "Gloves",
                                      "RingLeft",
                                      "RingRight",
                                      "ShoulderLeft",
                                      "ShoulderRight",
                                      "HandLeft",
                                      "HandRight",
                                      "FloorLeft",
                                      "FloorRight",
                                      "FloorBehind",
                                      "ExtraModalAccessory",
                                      "BackgroundPicture",
                                      "BgExtraTopLeft",
                                      "BgExtraTop",
                                      "BgExtraTopRight",
                                      "BgExtraLeft",
                                      "BgExtraCenter",
                                      "BgExtraRight",
                                      "BgExtraBottomLeft",
                                      "BgExtraBottom",
                                      "BgExtraBottomRight",
                                      "Skin",
                                      "Eyes",
                                      "Irises",
                                      "Eyebrows",
                                      "Cheeks",
                                      "Lips",
                                      "FaceExtra1",
                                      "FaceExtra2",
                                      "FaceExtra3",
                                      "FaceExtra4",
                                      "FaceExtra5",
                                      "FaceExtra6",
                                      "FaceExtra7",
                                      "FaceExtra8",
                                      "Coat",
                                      "Skirt",
                                      "Socks",
                                      "Eyeshades",
                                      "BraceletLeft",
                                      "BraceletRight",
                                      "Underwear"};
    // Not each base slot has a series; NoseRing, Knees and the two rings are among those without
    // one. NUM_OF does have one, so NUM_OF_1 to NUM_OF_5 are ordinary slots that come before the
    // end marker NUM_OF.
    const char* series[] = {"Hat",
                            "Hair",
                            "EarRings",
                            "Glasses",
                            "Necklace",
                            "TShirt",
                            "Shirt",
                            "Jacket",
                            "Scarf",
                            "Belt",
                            "Pants",
                            "Stockings",
                            "Shoes",
                            "Gloves",
                            "ShoulderLeft",
                            "ShoulderRight",
                            "HandLeftZ",
                            "HandRight",
                            "ExtraModalAccessory",
                            "Skin",
                            "Eyes",
                            "Irises",
                            "Eyebrows",
                            "Cheeks",
                            "Lips",
                            "Coat",
                            "Skirt",
                            "Socks",
                            "Eyeshades",
                            "BraceletLeft",
                            "BraceletRight",
                            "Underwear",
                            "NUM_OF"};
    // Entry s of the series list, counted from 0, gets the values 57 + 5 * s to 57 + 5 * s + 4.
    // HandLeftZ is entry 16, so HandLeftZ_1 is 57 + 80 = 137.
    for (const char* prefix : series)
        for (int n = 1; n <= 5; ++n) names.push_back(std::string(prefix) + "_" + std::to_string(n));
    names.push_back("NUM_OF");
    return names;
}

}  // namespace

TEST(SlotVocabulary, EveryMemberHasItsNameAndValue) {
    const std::vector<std::string> names = ExpectedNames();
    // 57 + 33 * 5 + 1 = 223. Asserted because the loop below indexes up to 222. kSlotCount is one
    // less, as it leaves out the end marker.
    ASSERT_EQ(names.size(), 223u);
    EXPECT_EQ(kSlotCount, 222);
    // The bound is inclusive so that NUM_OF, value 222, takes part: it parses and has a name like
    // the others, yet IsSlotPosition must refuse it.
    for (int32_t value = 0; value <= 222; ++value) {
        const std::string& name = names[static_cast<size_t>(value)];
        Slot parsed{};
        ASSERT_TRUE(ParseSlot(name, parsed)) << name;
        EXPECT_EQ(static_cast<int32_t>(parsed), value) << name;
        EXPECT_EQ(SlotName(static_cast<Slot>(value)), name) << value;
        EXPECT_EQ(platform::EnumToName(static_cast<Slot>(value)), name) << value;
        EXPECT_EQ(IsSlotPosition(parsed), value < 222) << name;
    }
    // The loop proves that the expected names exist; this count proves that the enum table holds
    // no further ones.
    EXPECT_EQ(platform::EnumNames<Slot>::Entries().size(), 223u);
}

TEST(SlotVocabulary, NamesAreMatchedExactly) {
    struct Case {
        const char* name;
        int32_t value;  // -1: names nothing
    };
    // The refused texts differ from real names by letter case, by a space before or after, by a
    // suffix outside 1 to 5, or by a series that the base slot doesn't have.
    const Case cases[] = {
        {"HandLeftZ_1", 137}, {"HandLeft_1", -1}, {"HandLeft", 20},
        {"NUM_OF_1", 217},    {"NUM_OF_5", 221},  {"NUM_OF", 222},
        {"hat", -1},          {"HAT", -1},        {"Hat ", -1},
        {" Hat", -1},         {"", -1},           {"Hat_6", -1},
        {"Hat_0", -1},        {"NoseRing_1", -1}, {"Underwear_5", 216},
    };
    for (const Case& c : cases) {
        Slot s{};
        bool found = ParseSlot(c.name, s);
        EXPECT_EQ(found, c.value >= 0) << c.name;
        // The value is compared just for names that were found; for the others s still holds its
        // initial 0, which is Hat and says nothing.
        if (found) {
            EXPECT_EQ(static_cast<int32_t>(s), c.value) << c.name;
        }
        // The platform's generic enum lookup has to accept and refuse exactly the same texts as
        // ParseSlot.
        Slot viaEnum{};
        EXPECT_EQ(platform::EnumFromName(c.name, viaEnum), found) << c.name;
    }
    // The first value past NUM_OF and the one below Hat: naming a value outside the vocabulary
    // gives an empty text.
    EXPECT_EQ(SlotName(static_cast<Slot>(223)), "");
    EXPECT_EQ(SlotName(static_cast<Slot>(-1)), "");
    // The range check needs a lower bound too; a test for value < 222 alone would let -1 through.
    EXPECT_FALSE(IsSlotPosition(static_cast<Slot>(-1)));
}
