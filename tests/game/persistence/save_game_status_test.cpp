// The decorator's save file operations: what start-up logs for each kind of file, what a save
// logs, and that values nothing uses survive a start and the next save.
#include <gtest/gtest.h>

#include "game/dressup/decorator_scene.h"
#include "game/dressup/save_name_check.h"

namespace dressup_test {
namespace {

using platform::LogLevel;
using V = std::vector<std::string>;

// Fixture for starts and saves against a real save file. Most tests write the file first, call
// Start, then compare the log, the worn items and the file text.
class SaveGameStatusTest : public DecoratorTest {
  protected:
    // A and B need different slots, so both can be worn at once; the expected "Hat=A", "Shoes=B"
    // depends on that.
    std::string Scene() {
        return CatalogueScene({{"A", {"Hat"}}, {"B", {"Shoes"}}}, {}, {}, {{{"A", "B"}}});
    }
    // The [LoadDone] lines with their levels.
    std::vector<std::pair<LogLevel, std::string>> LoadDone() {
        std::vector<std::pair<LogLevel, std::string>> out;
        // rfind with position 0 can match only at the start of the message, so a line that merely
        // mentions the tag further on is left out.
        for (auto& e : log->Entries())
            if (e.message.rfind("[LoadDone]", 0) == 0) out.emplace_back(e.level, e.message);
        return out;
    }
};

TEST_F(SaveGameStatusTest, StartUpLogsWhatTheLoadFound) {
    using P = std::vector<std::pair<LogLevel, std::string>>;
    Start(Scene());
    EXPECT_EQ(LoadDone(),
              (P{{LogLevel::Warning,
                  "[LoadDone] 저장된 데이터 로드 실패: File does not exists " + SavePath()}}));

    WriteSaveFile("");
    // LoadDone reads the whole log and is compared exactly, so the previous start's line must not
    // be left in it.
    log->Clear();
    Start(Scene());
    EXPECT_EQ(LoadDone(),
              (P{{LogLevel::Info, "[LoadDone] 저장된 데이터가 없습니다. 새로 시작합니다."}}));

    WriteOutfit({{"Hat", "A"}, {"Shoes", "B"}});
    log->Clear();
    Start(Scene());
    EXPECT_EQ(LoadDone(),
              (P{{LogLevel::Info, "[LoadDone] 저장된 데이터 로드 성공 - 장착된 아이템 수: 2"}}));
    // The logged count alone would not show which items were put on, or in which slots.
    EXPECT_EQ(Held(), (V{"Hat=A", "Shoes=B"}));
}

// A damaged file gives a fresh start, and the outfit it held is kept beside it.
TEST_F(SaveGameStatusTest, ADamagedFileStartsFreshAndIsKeptAside) {
    // The array and the outer object are never closed. The one complete entry inside must not be
    // salvaged: the outfit below is expected to be empty.
    WriteSaveFile(R"({"equippedItems":[{"slotName":"Hat","itemName":"A"})");
    SlotDecorator& d = Start(Scene());
    auto done = LoadDone();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].first, LogLevel::Warning);
    // Only the fixed beginning is compared; the parser's own text follows it and is printed if the
    // check fails.
    EXPECT_EQ(
        done[0].second.rfind("[LoadDone] 저장된 데이터 로드 실패: Deserialization Error: ", 0), 0u)
        << done[0].second;
    EXPECT_EQ(d.savedProperties, SavedProperties());
    EXPECT_EQ(Held(), V{});
    ASSERT_EQ(Lines("[save] " + SavePath() + " is damaged").size(), 1u);

    // This toggle triggers a save. Looking for the copy only afterwards shows that the damaged
    // text outlives that save.
    d.ToggleItemEquippedState(T("A"));
    std::vector<std::string> aside;
    for (auto& e : fs::directory_iterator(DataDir()))
        if (e.path().filename().string().rfind("DressUpSaveData.damaged-", 0) == 0)
            aside.push_back(e.path().string());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(platform::ReadWholeFile(aside[0]).value_or(""),
              R"({"equippedItems":[{"slotName":"Hat","itemName":"A"})");
    // The copy's full name is not known in advance, so the path found in the folder is checked
    // against the one logged.
    EXPECT_NE(Lines("[save]")[0].find(aside[0]), std::string::npos);
}

TEST_F(SaveGameStatusTest, ASaveLogsItsPathCountAndOutcome) {
    // No equippedItems here, so the count after one toggle is 1. The unknown key "mystery" is
    // absent from the text expected after the save.
    WriteSaveFile(
        R"({"musicVolume":0.5,"fxVolume":0.25,"highScore":12,"lives":3,"isRemoveAdsPurchased":true,"mystery":7})");
    SlotDecorator& d = Start(Scene());
    log->Clear();
    d.ToggleItemEquippedState(T("A"));
    std::vector<std::pair<LogLevel, std::string>> lines;
    // The unclosed "[Save" matches both [SaveGameStatus] and [SaveComplete], so their order
    // relative to each other is checked too.
    for (auto& e : log->Entries())
        if (e.message.rfind("[Save", 0) == 0) lines.emplace_back(e.level, e.message);
    EXPECT_EQ(lines, (std::vector<std::pair<LogLevel, std::string>>{
                         {LogLevel::Info, "[SaveGameStatus] 게임 데이터 저장: " + SavePath()},
                         {LogLevel::Info, "[SaveGameStatus] 장착된 아이템 수: 1"},
                         {LogLevel::Info, "[SaveComplete] 저장 성공 - 장착된 아이템 수: 1"}}));
    // Values nothing uses come through the start and the save unchanged.
    EXPECT_EQ(
        FileText(),
        R"({"musicVolume":0.5,"fxVolume":0.25,"highScore":12,"lives":3,"isRemoveAdsPurchased":true,"equippedItems":[)"
        R"({"slotName":"Hat","itemName":"A"}]})");

    // A save that cannot be written is an error line; the outfit keeps the change.
    fs::remove_all(DataDir());
    // A plain file now has the folder's name, so no save file can be created beneath it. The
    // temporary stream closes at the end of this statement, before the toggle.
    std::ofstream(DataDir()) << "not a folder";
    log->Clear();
    d.ToggleItemEquippedState(T("B"));
    ASSERT_EQ(Lines("[SaveComplete]").size(), 1u);
    // Lines gives only text, so the entry is looked up again for its level; the single match
    // asserted above keeps the index in range.
    const auto& failed = log->Entries()[static_cast<size_t>(
        std::find_if(log->Entries().begin(), log->Entries().end(),
                     [](auto& e) { return e.message.rfind("[SaveComplete]", 0) == 0; }) -
        log->Entries().begin())];
    EXPECT_EQ(failed.level, LogLevel::Error);
    EXPECT_EQ(failed.message.rfind("[SaveComplete] 저장 실패: File Write Error: ", 0), 0u)
        << failed.message;
    EXPECT_EQ(Held(), (V{"Hat=A", "Shoes=B"}));
    EXPECT_EQ(Record(), (V{"Hat=A", "Shoes=B"}));
}

TEST_F(SaveGameStatusTest, NamesOutsideAsciiAreStoredWithQuestionMarksAndFoundByTheCheck) {
    Start(CatalogueScene({{"H\xC3\xBCt", {"Hat"}}, {"Cap", {"Hat"}}}, {}, {},
                         {{{"H\xC3\xBCt", "Cap"}}}));
    EXPECT_EQ(CheckSavedItemNames(*engine).errors(),
              (V{"[CheckSavedItemNames] item template template:/H\xC3\xBCt: its name holds "
                 "characters outside 7-bit ASCII; "
                 "the save file stores it as \"H?t\" and cannot restore it"}));
    D().ToggleItemEquippedState(T("H\xC3\xBCt"));
    EXPECT_NE(FileText().find(R"({"slotName":"Hat","itemName":"H?t"})"), std::string::npos);

    // At the next start the stored name matches no template.
    Start(CatalogueScene({{"H\xC3\xBCt", {"Hat"}}, {"Cap", {"Hat"}}}, {}, {},
                         {{{"H\xC3\xBCt", "Cap"}}}));
    EXPECT_EQ(Lines("[LoadEquippedItemsFromSavedData] 아이템 찾기 실패: "),
              (V{"[LoadEquippedItemsFromSavedData] 아이템 찾기 실패: H?t"}));
    // Cap fits the same slot but is not put on in place of the item that was not found.
    EXPECT_EQ(Held(), V{});
}

}  // namespace
}  // namespace dressup_test
