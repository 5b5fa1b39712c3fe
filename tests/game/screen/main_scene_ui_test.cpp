// The shipped main scene (content/scenes/main.json, as tools/scenegen writes it) as a player
// meets it on a phone: the unlock popup never leaves a dead end, every control takes a thumb's
// press without its hit area overlapping another's, the panels follow the banner, and the
// backdrop covers the view of every framing at three screen shapes.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/app.h"
#include "app/registry.h"
#include "game/audio/settings.h"
#include "game/decorator/slot_decorator.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/paths.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"
#include "platform/ui/visual.h"
#include "support/bound_engine.h"
#include "vendor_sim/ads/ad_simulator.h"

namespace {

using platform::Rect;
using platform::SceneObject;
using platform::Vec2;
using Quarn::SlotDecorator::Item;
using Quarn::SlotDecorator::SlotDecorator;

const std::string kContent = std::string(DRESSUP_SOURCE_DIR) + "/content";
constexpr float kMinHit = 96;  // game px (UI units of the 720-wide reference): 48 dp

class MainSceneUiTest : public ::testing::Test {
  protected:
    void Start(int width = 720, int height = 1280,
               platform::ads::SimulatorSettings ads = QuickAds()) {
        app::RegisterAllComponents();
        char pattern[] = "/tmp/main_scene_ui_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
        platform::EngineConfig c;
        c.contentDir = kContent;
        c.dataDir = data.string();
        c.urlLogPath = (data / "urls.log").string();
        c.fixedDeltaTime = 0.1;
        engine = std::make_unique<platform::Engine>(c);
        app::AppOptions o;
        o.headless = true;
        o.width = width;
        o.height = height;
        o.picturesDir = (data / "pictures").string();
        platform::Result<> installed =
            app::InstallPlatformModules(*engine, o, platform::LoadProductInfo(kContent));
        ASSERT_TRUE(installed) << installed.error();
        sim = &platform::ads::AdSimulator::Install(*engine, ads);
        platform::Result<> r = engine->LoadScene(kContent + "/scenes/main.json");
        ASSERT_TRUE(r.ok()) << (r.errors().empty() ? "not loaded" : r.errors()[0]);
        Steps(3);
        decorator = engine->FindByPath("/Main Camera")->GetComponent<SlotDecorator>();
        ASSERT_NE(decorator, nullptr);
        canvas = engine->FindByPath("/Canvas")->GetComponent<platform::Canvas>();
        ASSERT_NE(canvas, nullptr);
    }
    static platform::ads::SimulatorSettings QuickAds() {
        platform::ads::SimulatorSettings s;
        s.startupSeconds = 0.1;
        s.banner.loadSeconds = 0.1;
        s.interstitial.loadFails = true;  // no interstitial comes between the steps
        s.rewarded.loadFails = true;      // and no rewarded ad is ever ready
        return s;
    }
    void TearDown() override {
        engine.reset();
        if (!data.empty()) std::filesystem::remove_all(data);
    }

    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Step();
    }
    void Until(double seconds) {
        while (engine->Time().time + 1e-9 < seconds) engine->Step();
    }
    // A mouse click at a screen point (origin bottom left), as a player's is.
    void Click(Vec2 screen) {
        for (auto kind : {platform::ReplayKind::MouseDown, platform::ReplayKind::MouseUp}) {
            platform::ReplayEvent e;
            e.kind = kind;
            e.x = screen.x;
            e.y = static_cast<float>(engine->Screen().height) - screen.y;
            engine->GetModule<platform::Input>()->Push(e);
            Steps();
        }
    }
    // The centre of what an object draws, in screen pixels.
    Vec2 Centre(const SceneObject& o) {
        const platform::UiNode* n = canvas->FindNode(o);
        EXPECT_NE(n, nullptr) << o.Path() << " is not laid out";
        if (!n) return {};
        Vec2 c = n->toScreen.Apply({n->local.x + n->local.w / 2, n->local.y + n->local.h / 2});
        return c;
    }
    // Where a control takes presses, in canvas units: its drawn bounds grown to its least
    // hit size around their centre, cut by its clip.
    Rect HitArea(const SceneObject& o, bool* cut = nullptr) {
        const platform::UiNode* n = canvas->FindNode(o);
        auto* v = o.GetComponent<platform::UiVisual>();
        if (!n || !v) return {};
        Rect b = platform::UiBounds(n->toCanvas, n->local);
        Vec2 least = v->MinHitSize();
        float w = std::max(b.w, least.x), h = std::max(b.h, least.y);
        Rect r{b.x + b.w / 2 - w / 2, b.y + b.h / 2 - h / 2, w, h};
        if (n->clipped) {
            float k = canvas->ScaleFactor();
            Rect clip{n->clip.x / k, n->clip.y / k, n->clip.w / k, n->clip.h / k};
            Rect in = platform::UiIntersect(r, clip);
            if (cut) *cut = in.w < r.w - 0.01f || in.h < r.h - 0.01f;
            r = in;
        }
        return r;
    }
    // The item buttons of a group with a locked item, that group selected; its first locked
    // item's button.
    SceneObject* SelectGroupWithLockedItem(const Item** lockedItem) {
        for (size_t list = 0; list < Pages(); ++list) {
            decorator->ViewItemGroupList(static_cast<int32_t>(list));
            Steps();
            for (size_t g = 0; g < decorator->viewedItemGroups.size(); ++g) {
                decorator->OnItemGroupBtnPressed(decorator->btnItemGroups[g].Get());
                Steps();
                for (size_t k = 0; k < decorator->itemsInSelectedGroup.size() && k < 3; ++k) {
                    const Item* item = decorator->itemsInSelectedGroup[k].Get();
                    if (item && item->defaultLock) {
                        *lockedItem = item;
                        return decorator->btnItems[k].Get();
                    }
                }
            }
        }
        return nullptr;
    }
    size_t Pages() { return engine->FindByPath("/Catalogue")->Children().size(); }
    std::vector<std::string> Lines(std::string_view text) {
        std::vector<std::string> out;
        for (auto& m : log->Messages())
            if (m.find(text) != std::string::npos) out.push_back(m);
        return out;
    }

    std::filesystem::path data;
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
    platform::ads::AdSimulator* sim = nullptr;
    SlotDecorator* decorator = nullptr;
    platform::Canvas* canvas = nullptr;
};

// Yes, then no rewarded ad: the popup keeps both answers apart and within reach, so the
// player can say no (or yes again) with a tap on what they see.
TEST_F(MainSceneUiTest, AfterAFailedRewardBothAnswersOfTheUnlockPopupStillWork) {
    Start();
    const Item* locked = nullptr;
    SceneObject* button = SelectGroupWithLockedItem(&locked);
    ASSERT_NE(button, nullptr) << "the catalogue has a locked item among a group's first three";
    Click(Centre(*button));
    auto* popup = decorator->cachePopupUnlock.Get();
    ASSERT_NE(popup, nullptr) << "a press on a locked item opens the popup";
    SceneObject& root = popup->Object();

    SceneObject* yes = &popup->BtnYes()->Object();
    SceneObject* no = &popup->BtnNo()->Object();
    Click(Centre(*yes));
    Until(engine->Time().time + 2.5);
    ASSERT_EQ(Lines("[UnlockPopupUI] 리워드 광고 시청 실패 또는 취소됨").size(), 1u);

    // Shrunk and faded, the two still sit apart: their hit areas do not meet.
    Rect a = HitArea(*yes), b = HitArea(*no);
    EXPECT_GE(a.w, kMinHit);
    EXPECT_GE(a.h, kMinHit);
    EXPECT_GE(b.w, kMinHit);
    EXPECT_GE(b.h, kMinHit);
    EXPECT_LE(platform::UiIntersect(a, b).w * platform::UiIntersect(a, b).h, 0.f);

    // Yes again plays the animation again and asks for another ad.
    Click(Centre(*yes));
    Until(engine->Time().time + 2.5);
    EXPECT_EQ(Lines("[UnlockPopupUI] 리워드 광고 시청 실패 또는 취소됨").size(), 2u);

    // The popup shows the item it offers.
    SceneObject* icon = root.FindChild("Panel")->FindChild("ItemIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->ActiveSelf());
    platform::SpritePtr sprite;
    platform::Color tint;
    locked->GetIcon(sprite, tint);
    EXPECT_EQ(icon->GetComponent<platform::UiImage>()->GetSprite(), sprite);

    // No closes it.
    Click(Centre(*no));
    Steps();
    EXPECT_EQ(decorator->cachePopupUnlock.Get(), nullptr) << "the no answer is reachable";
}

// Every control on the main screen takes presses over at least 96 x 96 game px, and no two
// hit areas overlap; at every supported shape.
class MainSceneShapeTest : public MainSceneUiTest,
                           public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MainSceneShapeTest, ControlsAreThumbSizedAndApart) {
    Start(GetParam().first, GetParam().second);
    Until(1);  // the banner is up
    auto check = [&](const std::string& when) {
        std::vector<std::pair<std::string, Rect>> areas;
        for (const platform::UiNode& n : canvas->Nodes()) {
            auto* b = n.object->GetComponent<platform::UiButton>();
            if (!b || !n.object->ActiveInHierarchy()) continue;
            bool cut = false;
            Rect r = HitArea(*n.object, &cut);
            if (r.w <= 0 || r.h <= 0) continue;  // scrolled out of its strip
            if (n.object->Path().find("Popup") != std::string::npos) continue;  // not on screen
            // A button half scrolled out of its strip keeps only the part in view.
            if (!cut) {
                EXPECT_GE(r.w, kMinHit - 0.01f) << n.object->Path() << when;
                EXPECT_GE(r.h, kMinHit - 0.01f) << n.object->Path() << when;
            }
            areas.emplace_back(n.object->Path(), r);
        }
        EXPECT_GE(areas.size(), 15u) << "top bar, pages, arrows and the strips' buttons" << when;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                Rect o = platform::UiIntersect(areas[i].second, areas[j].second);
                // Cut buttons at a strip's end keep a sliver: it still may not touch another.
                EXPECT_FALSE(o.w > 0.01f && o.h > 0.01f)
                    << areas[i].first << " and " << areas[j].first << " overlap" << when;
            }
    };
    check("");
    // With the colour strip out: a top with a palette put on from its group.
    decorator->ViewItemGroupList(1);
    Steps();
    for (size_t g = 0; g < decorator->viewedItemGroups.size(); ++g)
        if (decorator->viewedItemGroups[g]->Object().Name() == "Tops")
            decorator->OnItemGroupBtnPressed(decorator->btnItemGroups[g].Get());
    Steps();
    for (size_t k = 0; k < decorator->itemsInSelectedGroup.size(); ++k)
        if (decorator->itemsInSelectedGroup[k]->Object().Name() == "TeeStripes")
            decorator->OnItemBtnPressed(decorator->btnItems[k].Get());
    Steps(2);
    SceneObject* strip = engine->FindByPath("/Canvas/SafeArea/ColourStrip");
    ASSERT_TRUE(strip && strip->ActiveInHierarchy());
    check(" (colour strip shown)");
}

// The backdrop covers the whole view of the default framing and of every group's, with the
// room backdrop on: no sky shows at the sides or above and below.
TEST_P(MainSceneShapeTest, TheBackdropCoversTheViewOfEveryFraming) {
    Start(GetParam().first, GetParam().second);
    SceneObject* backdrop = engine->FindObject("RoomBedroom");
    ASSERT_NE(backdrop, nullptr) << "the default outfit wears the bedroom";
    auto* sprite = backdrop->Children()[0]->GetComponent<platform::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    auto* camera = engine->FindByPath("/Main Camera")->GetComponent<platform::Camera>();
    auto covered = [&](const std::string& what) {
        auto drawn = sprite->ScreenBounds();
        ASSERT_TRUE(drawn) << what;
        const auto& s = engine->Screen();
        EXPECT_LE(drawn->x, 0.5f) << what;
        EXPECT_LE(drawn->y, 0.5f) << what;
        EXPECT_GE(drawn->x + drawn->w, s.width - 0.5f) << what;
        EXPECT_GE(drawn->y + drawn->h, s.height - 0.5f) << what;
    };
    covered("the default view");
    // Every group's framing marker, as the camera takes it over at the end of its glide.
    for (SceneObject* page : engine->FindByPath("/Catalogue")->Children())
        for (SceneObject* group : page->Children()) {
            SceneObject* marker = group->FindChild("Framing");
            ASSERT_NE(marker, nullptr) << group->Path();
            float size = marker->GetComponent<platform::Camera>()->OrthographicSize();
            camera->Object().SetWorldPosition(marker->WorldPosition());
            camera->SetOrthographicSize(size);
            covered(group->Path() + " at orthographic size " + std::to_string(size));
        }
}

INSTANTIATE_TEST_SUITE_P(Phones, MainSceneShapeTest,
                         ::testing::Values(std::pair{1080, 2340}, std::pair{720, 1280},
                                           std::pair{1536, 2048}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

// From the first frame the panels and the page column sit where they stay once the banner is
// up, so a tap in the first seconds lands on the button the player sees (they used to jump up
// by the banner's height when it arrived).
TEST_F(MainSceneUiTest, TheUiDoesNotMoveWhenTheBannerArrives) {
    platform::ads::SimulatorSettings slow = QuickAds();
    slow.startupSeconds = 1;
    slow.banner.loadSeconds = 1;
    Start(720, 1280, slow);
    ASSERT_TRUE(sim->DisplayedBanners().empty()) << "the banner is still to come";
    std::vector<std::string> paths = {"/Canvas/SafeArea/Panels", "/Canvas/SafeArea/Pages"};
    std::vector<platform::Rect> before;
    for (const std::string& p : paths)
        before.push_back(*canvas->VisibleScreenRect(*engine->FindByPath(p)));
    Until(4);
    ASSERT_EQ(sim->DisplayedBanners().size(), 1u);
    for (size_t i = 0; i < paths.size(); ++i) {
        platform::Rect after = *canvas->VisibleScreenRect(*engine->FindByPath(paths[i]));
        EXPECT_NEAR(after.y, before[i].y, 0.5f) << paths[i];
        EXPECT_NEAR(after.h, before[i].h, 0.5f) << paths[i];
    }
}

// The panels sit on the banner while it shows and move down into its strip when it hides.
TEST_F(MainSceneUiTest, ThePanelsMoveIntoTheSpaceTheHiddenBannerLeaves) {
    Start();
    Until(1);
    ASSERT_EQ(sim->DisplayedBanners().size(), 1u);
    SceneObject* panels = engine->FindByPath("/Canvas/SafeArea/Panels");
    ASSERT_NE(panels, nullptr);
    auto bottom = [&] { return canvas->VisibleScreenRect(*panels)->y; };
    EXPECT_NEAR(bottom(), engine->Screen().coveredBottom, 0.5f);
    EXPECT_GT(bottom(), 80.f) << "above the banner";

    Click(Centre(*engine->FindByPath("/Canvas/SafeArea/TopBar/RemoveAdsButton")));
    Steps();
    EXPECT_TRUE(sim->DisplayedBanners().empty());
    EXPECT_NEAR(bottom(), 0.f, 0.5f) << "down at the screen's edge";
}

// The page column shows which page is open; an arrow whose strip cannot move that way looks
// disabled.
TEST_F(MainSceneUiTest, PageButtonsShowTheOpenPageAndArrowsTheirStripsEnds) {
    Start();
    SceneObject* pages = engine->FindByPath("/Canvas/SafeArea/Pages");
    ASSERT_NE(pages, nullptr);
    platform::SpritePtr selectedSprite;
    auto selectedPage = [&] {
        std::vector<size_t> out;
        auto kids = pages->Children();
        for (size_t k = 0; k < kids.size(); ++k)
            if (kids[k]->GetComponent<platform::UiImage>()->GetSprite() == selectedSprite)
                out.push_back(k);
        return out;
    };
    // The selected group's look marks the open page too.
    selectedSprite = decorator->btnItemGroups[decorator->selectedItemGroupIndex]
                         ->GetComponent<platform::UiImage>()
                         ->GetSprite();
    EXPECT_EQ(selectedPage(), std::vector<size_t>{0});
    Click(Centre(*pages->Children()[2]));
    Steps();
    EXPECT_EQ(decorator->viewedItemGroupListIndex, 2);
    EXPECT_EQ(selectedPage(), std::vector<size_t>{2});

    const std::string strip = "/Canvas/SafeArea/Panels/ItemsPanel/Strip/";
    auto* left = engine->FindByPath(strip + "ScrollLeftItems")->GetComponent<platform::UiButton>();
    auto* right =
        engine->FindByPath(strip + "ScrollRightItems")->GetComponent<platform::UiButton>();
    // A page's first group: its start is in view, and it has more than five items or not.
    Steps();
    EXPECT_FALSE(left->Interactable()) << "at the start of the strip";
    bool more = decorator->itemsInSelectedGroup.size() > 5;
    EXPECT_EQ(right->Interactable(), more);
}

// Every group button names its group under the icon, so groups whose icons look alike at
// phone size (the face groups) are told apart; each name fits the label's width.
TEST_F(MainSceneUiTest, GroupButtonsCarryTheirGroupsNames) {
    Start();
    TTF_Font* font = platform::detail::UiFont(platform::UiText::DefaultFontPath(), 14);
    ASSERT_NE(font, nullptr);
    for (size_t list = 0; list < Pages(); ++list) {
        decorator->ViewItemGroupList(static_cast<int32_t>(list));
        Steps();
        std::set<std::string> seen;
        for (size_t g = 0; g < decorator->viewedItemGroups.size(); ++g) {
            SceneObject* button = decorator->btnItemGroups[g].Get();
            ASSERT_NE(button, nullptr);
            SceneObject* labelObject = button->FindChild("Label");
            ASSERT_NE(labelObject, nullptr) << button->Path();
            auto* label = labelObject->GetComponent<platform::UiText>();
            ASSERT_NE(label, nullptr);
            const std::string name = decorator->viewedItemGroups[g]->Object().Name();
            EXPECT_EQ(label->GetText(), name) << "page " << list << ", group " << g;
            EXPECT_TRUE(seen.insert(label->GetText()).second) << "two groups read " << name;
            ASSERT_FLOAT_EQ(label->FontSize(), 14);
            int w = 0, h = 0;
            ASSERT_EQ(TTF_SizeUTF8(font, name.c_str(), &w, &h), 0);
            EXPECT_LE(w, labelObject->GetComponent<platform::UiRect>()->Width()) << name;
        }
    }
}

// The music and sound switches in the top bar take effect at once and are kept for the next
// start in the "music" and "sound" preferences.
TEST_F(MainSceneUiTest, TheAudioSwitchesTurnMusicAndSoundOffAndOnAgain) {
    Quarn::Audio::Settings::Unload();
    Start();
    auto* music = engine->FindByPath("/Canvas/SafeArea/TopBar/MusicButton");
    auto* sound = engine->FindByPath("/Canvas/SafeArea/TopBar/SoundButton");
    ASSERT_TRUE(music && sound);
    auto sprite = [](SceneObject* o) {
        auto s = o->GetComponent<platform::UiImage>()->GetSprite();
        return s ? s->Path() : std::string();
    };
    EXPECT_NE(sprite(music).find("icon_music.svg"), std::string::npos);
    Click(Centre(*music));
    EXPECT_FALSE(Quarn::Audio::Settings::IsMusicOn());
    EXPECT_EQ(engine->Prefs().GetInt("music", 1), 0);
    EXPECT_NE(sprite(music).find("icon_music_off.svg"), std::string::npos);
    // An item press taps softly while sound is on, and not once it is off.
    auto* source = engine->FindByPath("/Music")->GetComponent<platform::AudioSource>();
    ASSERT_NE(source, nullptr);
    const int before = source->OneShotsPlaying();
    Click(Centre(*decorator->btnItems[1].Get()));
    EXPECT_EQ(source->OneShotsPlaying(), before + 1);
    Click(Centre(*sound));
    EXPECT_FALSE(Quarn::Audio::Settings::IsSoundOn());
    EXPECT_EQ(engine->Prefs().GetInt("sound", 1), 0);
    const int quiet = source->OneShotsPlaying();
    Click(Centre(*decorator->btnItems[2].Get()));
    EXPECT_LE(source->OneShotsPlaying(), quiet) << "no tap with sound off";
    Click(Centre(*music));
    EXPECT_TRUE(Quarn::Audio::Settings::IsMusicOn());
    EXPECT_EQ(engine->Prefs().GetInt("music", 0), 1);
    EXPECT_TRUE(Quarn::Audio::Settings::IsSoundOn() == false) << "each switch on its own";
    Quarn::Audio::Settings::Unload();
}

}  // namespace
