/*
 * Recolours worn items and their icons with the palette colour chosen for each item, and runs the
 * strip of swatches that offers the choice. The map from item name to colour name is the shared
 * state: Load fills it from the data folder, while SetColour and OnSwatchPressed change it, save
 * it and call Apply to redraw. Update works out which item the strip belongs to and rebuilds the
 * strip only when that item or its colour differs from what was last shown. Choices are kept by
 * name and turned into RGB when a sprite is recoloured, starting from the original sprite.
 */
#include "game/looks_screen/item_colours.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/visual.h"

namespace platform {

Result<> ValueTraits<Quarn::Looks::PaletteColour>::Load(Quarn::Looks::PaletteColour& out,
                                                        const JsonValue& j, LoadContext&) {
    if (!j.IsObject())
        return Fail("expected a colour {\"name\": ..., \"colour\": \"#rrggbb\"}, got " +
                    JsonShort(j));
    Quarn::Looks::PaletteColour c;
    for (JsonValue value : j) {
        std::string_view key = value.Key();
        if (key != "name" && key != "colour")
            return Fail("unknown key \"" + std::string(key) +
                        "\" in a colour (expected \"name\" and \"colour\")");
        if (!value.IsString())
            return Fail("a colour's \"" + std::string(key) + "\" must be a text, got " +
                        JsonShort(value));
        (key == "name" ? c.name : c.colour) = std::string(value.AsString());
    }
    if (c.name.empty()) return Fail("a colour needs a \"name\"");
    if (!Quarn::SlotDecorator::ParseHexColour(c.colour))
        return Fail("colour \"" + c.name + "\": \"colour\" must be \"#rrggbb\", got \"" + c.colour +
                    "\"");
    out = std::move(c);
    return Ok();
}

}  // namespace platform

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

constexpr const char* kSwatchName = "ColourSwatch";

std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

}  // namespace

void ItemPalette::Describe(FieldTable<ItemPalette>& t) {
    t.Field("colours", &ItemPalette::colours);
}

// Needs a hash and exactly six hex digits of either case. "#ff8000" gives 15 * 16 + 15 = 255, 8 *
// 16 + 0 = 128 and 0, so about 1, 0.502 and 0, with alpha 1.
std::optional<Color> ParseHexColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        for (char ch : text.substr(1 + 2 * i, 2)) {
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        channels[i] = v / 255.f;
    }
    return Color{channels[0], channels[1], channels[2], 1};
}

const std::vector<Looks::PaletteColour>& ItemColours::PaletteOf(const Item* item) {
    // Lives as long as the program, so a null item or one without the component can also be
    // answered with a reference, and callers need no null test.
    static const std::vector<Looks::PaletteColour> none;
    const ItemPalette* p = item ? item->Object().GetComponent<ItemPalette>() : nullptr;
    return p ? p->colours : none;
}

Item* ItemColours::FindTemplate(const std::string& name) {
    // Built on first use; while it is empty, each call looks again. emplace keeps the first entry,
    // so of two templates with one name the default one wins.
    if (templates_.empty()) {
        // The catalogue's templates by object name, defaults first as the outfit looks them up.
        for (const Ref<Item>& i : outfit_.itemsEquippedByDefault)
            if (Item* item = i.Get()) templates_.emplace(item->Object().Name(), item);
        for (const Ref<ItemGroupList>& list : outfit_.itemGroupsLists)
            if (list)
                for (const Ref<ItemGroup>& group : list->groups)
                    if (group)
                        for (const Ref<Item>& i : group->items)
                            if (Item* item = i.Get())
                                templates_.emplace(item->Object().Name(), item);
    }
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.Get();
}

// Null when nothing was chosen or when the palette lacks the chosen name. The pointer goes into
// the item's own palette, so it holds only as long as that list is unchanged.
const Looks::PaletteColour* ItemColours::ChosenColour(const Item& itemTemplate) const {
    auto it = colours_.find(itemTemplate.Object().Name());
    if (it == colours_.end()) return nullptr;
    for (const Looks::PaletteColour& c : PaletteOf(&itemTemplate))
        if (c.name == it->second) return &c;
    return nullptr;
}

void ItemColours::Load() {
    colours_.clear();
    const std::string& dir = host_.GetEngine().Config().dataDir;
    if (dir.empty()) return;  // no data folder: nothing kept between runs
    // Without this object Save does nothing, so Load has to come before any change that is to be
    // kept.
    file_.emplace(dir);
    auto loaded = file_->Load();
    if (!loaded) {
        Log::Warning("[ItemColours] " + loaded.error() + "; starting in the art's own colours");
        return;
    }
    std::vector<std::string> dropped;
    for (const auto& entry : loaded.value()) {
        // Plain names: not every compiler lets a lambda capture a structured binding.
        const std::string& item = entry.first;
        const std::string& colour = entry.second;
        const Item* t = FindTemplate(item);
        const auto& palette = PaletteOf(t);
        if (t && std::any_of(palette.begin(), palette.end(),
                             [&](const Looks::PaletteColour& c) { return c.name == colour; }))
            colours_.emplace(item, colour);
        else
            dropped.push_back(item + ": " + colour);
    }
    if (!dropped.empty())
        Log::Warning("[ItemColours] " + file_->Path() +
                     ": colours the catalogue no longer has are dropped: " + Joined(dropped));
}

void ItemColours::Save() {
    if (!file_) return;
    if (auto saved = file_->Save(colours_); !saved)
        Log::Error("[ItemColours] cannot write " + file_->Path() + ": " + saved.error());
}

// Refuses an unknown item or colour with a warning and leaves everything as it was; an empty
// colour clears the choice. Unlike OnSwatchPressed it does not call onChanged.
void ItemColours::SetColour(const std::string& item, const std::string& colour) {
    const Item* t = FindTemplate(item);
    if (!t) {
        Log::Warning("[SetColour] unknown item \"" + item + "\" (colour \"" + colour +
                     "\"): refused");
        return;
    }
    if (!colour.empty()) {
        const auto& palette = PaletteOf(t);
        if (std::none_of(palette.begin(), palette.end(),
                         [&](const Looks::PaletteColour& c) { return c.name == colour; })) {
            Log::Warning("[SetColour] item \"" + item + "\" has no colour \"" + colour +
                         "\": refused");
            return;
        }
    }
    // Nothing to do when the state is already the wanted one. This also guards the erase below:
    // with an empty colour, `it` is a real entry from here on.
    auto it = colours_.find(item);
    if (colour.empty() ? it == colours_.end() : (it != colours_.end() && it->second == colour))
        return;
    if (colour.empty())
        colours_.erase(it);
    else
        colours_[item] = colour;
    Save();
    Apply(item);
}

void ItemColours::Apply(const std::string& itemName) {
    Item* t = FindTemplate(itemName);
    if (!t) return;
    if (const DisplayedItemMap::Entry* e = outfit_.displayedItemsForTemplates.Find(t))
        if (Item* shown = e->displayed.Get()) ShowOnDisplayed(*t, *shown);
    panels_.RefreshItemIcons();
}

void ItemColours::ShowOnDisplayed(const Item& itemTemplate, Item& displayed) {
    // The copy's renderers mirror the template's, whose sprites are the art's own.
    std::vector<SpriteRenderer*> own, shown;
    itemTemplate.Object().GetComponentsInTree<SpriteRenderer>(true, own);
    displayed.Object().GetComponentsInTree<SpriteRenderer>(true, shown);
    // Renderers are paired by position, so with unequal counts the copy is left alone.
    if (own.size() != shown.size()) return;
    const Looks::PaletteColour* chosen = ChosenColour(itemTemplate);
    std::optional<Color> rgb = chosen ? ParseHexColour(chosen->colour) : std::nullopt;
    // Starts from the template's sprite each time; starting from the shown one would tint a tinted
    // sprite, and clearing the colour could not bring the art back.
    for (size_t i = 0; i < own.size(); ++i)
        shown[i]->SetSprite(rgb ? Recoloured(own[i]->GetSprite(), *rgb) : own[i]->GetSprite());
}

SpritePtr ItemColours::IconFor(const Item& item, SpritePtr icon) const {
    const Looks::PaletteColour* chosen = ChosenColour(item);
    std::optional<Color> rgb = chosen ? ParseHexColour(chosen->colour) : std::nullopt;
    return rgb ? Recoloured(icon, *rgb) : icon;
}

void ItemColours::OnItemPressed(SceneObject* btnItem) {
    const auto& buttons = panels_.btnItems;
    // Button k stands for item k of the selected group; the lists may differ in length, so the
    // loop stops at the shorter.
    for (size_t k = 0; k < buttons.size() && k < panels_.itemsInSelectedGroup.size(); ++k)
        if (btnItem && buttons[k].Get() == btnItem) lastPressed_ = panels_.itemsInSelectedGroup[k];
}

// Prefers the item pressed last if it is worn and in the open group, then the first worn item of
// the group. With A and B both worn and B pressed last, the strip belongs to B.
const Item* ItemColours::SelectedItem() const {
    const auto& group = panels_.itemsInSelectedGroup;
    const Item* last = lastPressed_.Get();
    if (last && outfit_.HasItemTemplateEquipped(last))
        for (const Ref<Item>& i : group)
            if (i.Get() == last) return last;
    for (const Ref<Item>& i : group)
        if (i.Get() && outfit_.HasItemTemplateEquipped(i.Get())) return i.Get();
    return nullptr;
}

void ItemColours::FindSwatches() {
    if (swatchesFound_ || !colourStrip) return;
    // Set before the search, so the tree is walked once and a strip without swatches is reported
    // once.
    swatchesFound_ = true;
    std::vector<UiImage*> images;
    colourStrip->GetComponentsInTree<UiImage>(true, images);
    // Goes by number, not tree order, and ends at the first gap: with ColourSwatch0, 1 and 3, two
    // swatches are found. The sprites are kept because ShowStrip replaces them.
    for (int k = 0;; ++k) {
        auto it = std::find_if(images.begin(), images.end(), [&](UiImage* image) {
            return image->Object().Name() == kSwatchName + std::to_string(k);
        });
        if (it == images.end()) break;
        swatches_.push_back(&(*it)->Object());
        swatchSprites_.push_back((*it)->GetSprite());
    }
    if (swatches_.empty())
        Log::Error("[ItemColours] the colour strip " + colourStrip->Path() +
                   " has no swatches (images named ColourSwatch0, ColourSwatch1...)");
}

void ItemColours::Update() {
    if (!colourStrip) return;
    const Item* item = SelectedItem();
    if (PaletteOf(item).empty()) item = nullptr;
    const Looks::PaletteColour* chosen = item ? ChosenColour(*item) : nullptr;
    std::string colour = chosen ? chosen->name : "";
    // shown_ forces the first pass: with no item and no colour the remembered values could already
    // match, and the strip would not be set.
    if (shown_ && item == shownItem_.Get() && colour == shownColour_) return;
    shown_ = true;
    shownItem_ = const_cast<Item*>(item);
    shownColour_ = colour;
    ShowStrip(item);
}

void ItemColours::ShowStrip(const Item* item) {
    FindSwatches();
    colourStrip->SetActive(item != nullptr);
    if (!item) return;
    const auto& palette = PaletteOf(item);
    if (palette.size() > swatches_.size())
        Log::Warning("[ItemColours] " + item->Object().Name() + " has " +
                     std::to_string(palette.size()) + " colours, the strip shows " +
                     std::to_string(swatches_.size()));
    for (size_t k = 0; k < swatches_.size(); ++k) {
        SceneObject* swatch = swatches_[k].Get();
        if (!swatch) continue;
        // Swatches beyond the palette are hidden: three colours on five swatches leave 3 and 4
        // off.
        swatch->SetActive(k < palette.size());
        if (k >= palette.size()) continue;
        if (auto rgb = ParseHexColour(palette[k].colour))
            swatch->GetComponent<UiImage>()->SetSprite(Recoloured(swatchSprites_[k], *rgb));
        for (SceneObject* child : swatch->Children())
            if (child->Name() == "Chosen") child->SetActive(palette[k].name == shownColour_);
    }
}

void ItemColours::OnSwatchPressed(SceneObject* swatch) {
    Item* item = shownItem_.Get();
    if (!item || !swatch) return;
    const auto& palette = PaletteOf(item);
    for (size_t k = 0; k < swatches_.size() && k < palette.size(); ++k) {
        if (swatches_[k].Get() != swatch) continue;
        const std::string& name = item->Object().Name();
        auto it = colours_.find(name);
        if (it != colours_.end() && it->second == palette[k].name) return;
        // Copied before the change, so onChanged gets both states. That call comes last, after the
        // save, the redraw and the update of the strip.
        ColourMap before = colours_;
        colours_[name] = palette[k].name;
        Save();
        Apply(name);
        Update();
        if (onChanged) onChanged(before, colours_);
        return;
    }
}

}  // namespace Quarn::SlotDecorator
