/*
 * Checks that a SkyboxSelector changes the front picture of a sky material when both its material
 * and its texture field are set, and otherwise leaves it alone. The fixture writes small pictures
 * and material files under the content folder, and the test builds a scene in which the selector
 * and the camera name the same material file. The result is read through the camera's background
 * material, so the test depends on both names resolving to one shared material.
 */
#include "game/audio/skybox_selector.h"

#include <gtest/gtest.h>

#include "music_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

using namespace music_test;

namespace {

class SkyboxTest : public MusicTest {
  protected:
    void SetUp() override {
        MusicTest::SetUp();
        platform::RegisterRenderComponents();
        fs::create_directories(dir / "art");
        fs::create_directories(dir / "materials");
        for (const char* name : {"day", "night", "moon"})
            std::ofstream(dir / "art" / (std::string(name) + ".svg"))
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#102030"/></svg>)";
    }
    // A sky material of its own file, so each case starts from the authored pictures.
    std::string SkyMaterial(const std::string& name) {
        std::ofstream(dir / "materials" / (name + ".json"))
            << R"({"textures": {"_FrontTex": "art/day.svg", "_BackTex": "art/moon.svg"}})";
        return "materials/" + name + ".json";
    }
};

TEST_F(SkyboxTest, PutsTheTextureIntoTheMaterialOnlyWhenBothAreSet) {
    struct Case {
        bool material, texture;
        const char* frontAfter;
    };
    int n = 0;
    for (const Case& c : {Case{true, true, "art/night.svg"}, Case{true, false, "art/day.svg"},
                          Case{false, true, "art/day.svg"}, Case{false, false, "art/day.svg"}}) {
        SCOPED_TRACE(std::to_string(c.material) + std::to_string(c.texture));
        // The counter gives sky0 to sky3, one material file per case.
        const std::string sky = SkyMaterial("sky" + std::to_string(n++));
        std::string fields;
        // The comma belongs to the texture part and is added when a material comes before it, so
        // the one-field and no-field cases still give valid JSON.
        if (c.material) fields += R"("skyboxMaterial": ")" + sky + "\"";
        if (c.texture)
            fields += std::string(c.material ? ", " : "") + R"("skyboxTexture": "art/night.svg")";
        Start();
        Load(R"({"objects": [
            {"name": "Main Camera", "components": [{"component": "Camera", "fields": {"backgroundMaterial": ")" +
             sky + R"("}}]},
            {"name": "Sky", "components": [{"component": "SkyboxSelector", "fields": {)" +
             fields + R"(}}]}], "templates": []})");
        auto* camera = engine->FindObject("Main Camera")->GetComponent<platform::Camera>();
        ASSERT_TRUE(camera->BackgroundMaterial());
        // The camera names the same file, so it sees the selector's change.
        EXPECT_EQ(camera->BackgroundMaterial()->GetTexture("_FrontTex")->Path(), c.frontAfter);
        // The back picture keeps its authored path in the four cases, which shows that the
        // selector replaces the front one alone.
        EXPECT_EQ(camera->BackgroundMaterial()->GetTexture("_BackTex")->Path(), "art/moon.svg");
        EXPECT_TRUE(Lines(platform::LogLevel::Error).empty());
    }
}

}  // namespace
