// Tweens of an image's alpha and a slider's value, and the slider they drive.
#include "platform/tween/sequence.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class UiTweensTest : public UiFixture {};

std::string SliderScene() {
    return Scene(Box("Bar", {0, 0, 200, 20}, Image() + R"(,
                     {"component": "UiSlider", "fields": {"value": 0.25, "fillRect": "/Canvas/Bar/Fill"}})",
                     R"({"name": "Fill", "components": [{"component": "UiRect", "fields": {
                         "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}}, {"component": "UiImage"}]})"));
}

TEST_F(UiTweensTest, AlphaAndSliderValueReachTheirEnds) {
    ASSERT_TRUE(Load(SliderScene()));
    auto* image = Get<UiImage>("/Canvas/Bar");
    auto* slider = Get<UiSlider>("/Canvas/Bar");
    auto seq = Tweens::Of(*engine_).NewSequence();
    seq->Insert(0, TweenAlpha(image, 0.2f, 0.5));
    seq->Insert(0.5, TweenSliderValue(slider, 1, 0.5));
    Steps(16);  // 0.25 s in (the sequence counts from the frame after it was made)
    EXPECT_GT(image->Alpha(), 0.2f);
    EXPECT_LT(image->Alpha(), 1);
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    Steps(60);
    EXPECT_FLOAT_EQ(image->Alpha(), 0.2f);
    EXPECT_FLOAT_EQ(slider->Value(), 1);
    EXPECT_TRUE(seq->IsComplete());
    EXPECT_FLOAT_EQ(Get<UiRect>("/Canvas/Bar/Fill")->ScreenRect()->w, 200);
}

TEST_F(UiTweensTest, SliderClampsShowsItsFillAndTellsListeners) {
    ScopedLogCapture log;
    ASSERT_TRUE(Load(SliderScene()));
    auto* slider = Get<UiSlider>("/Canvas/Bar");
    auto* fill = Get<UiRect>("/Canvas/Bar/Fill");
    EXPECT_FLOAT_EQ(fill->ScreenRect()->w, 50) << "the loaded value shows at once";
    std::vector<float> heard;
    int id = slider->AddListener([&](float v) { heard.push_back(v); });
    slider->SetValue(1.5f);
    slider->SetValue(1.f);  // no change, no call
    slider->SetValue(-1);
    slider->SetValue(std::nanf(""));
    EXPECT_THAT(heard, ::testing::ElementsAre(1.f, 0.f));
    EXPECT_TRUE(log->Contains("is not a number"));
    slider->SetDirection(SliderDirection::RightToLeft);
    slider->SetValue(0.5f);
    EXPECT_EQ(*fill->ScreenRect(), (Rect{100, 0, 100, 20}));
    slider->RemoveListener(id);
    // A press on an interactable slider sets the value where it lands.
    Steps();
    Click({150, 10});
    EXPECT_NEAR(slider->Value(), 0.25f, 1e-3) << "right to left: three quarters along is 0.25";
}

}  // namespace
}  // namespace ui_test
