#pragma once
// Colours chosen per item: kept by item name in "colours.json" beside the save file, shown on
// every displayed layer of a worn item and on its item button's icon, and chosen on the colour
// strip, which offers the palette of the selected worn item.
//
// ItemPalette, on an item's template, lists the colours it can be worn in. The art marks what
// takes the colour (class "tint"); the layers are the item's own pictures recoloured.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/dressup/item.h"
#include "game/dressup/outfit.h"
#include "game/looks/look_catalogue.h"
#include "game/looks/look_files.h"
#include "game/screen/panels.h"
#include "platform/core/ref.h"
#include "platform/reflect/field_table.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"

namespace platform {

// {"name": "Rose", "colour": "#f4a6c6"}
template <>
struct ValueTraits<Quarn::Looks::PaletteColour> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Record;
    static constexpr bool loadsAlone = true;  // reads its two texts only
    static Result<> Load(Quarn::Looks::PaletteColour& out, const JsonValue& j, LoadContext&);
};

}  // namespace platform

namespace Quarn::SlotDecorator {

class ItemPalette : public platform::Component {
    PLATFORM_COMPONENT(ItemPalette, platform::Component)
    static void Describe(platform::FieldTable<ItemPalette>& t);

    // In the order the colour strip shows them; by convention the first is the art's own.
    std::vector<Looks::PaletteColour> colours;
};

// "#rrggbb" as a colour; none for anything else.
std::optional<platform::Color> ParseHexColour(const std::string& text);

class ItemColours {
  public:
    using ColourMap = std::map<std::string, std::string>;

    ItemColours(platform::Component& host, Outfit& outfit, Panels& panels)
        : host_(host), outfit_(outfit), panels_(panels) {}

    /// Item name to colour name, for every item with a colour chosen (worn or not).
    const ColourMap& Colours() const { return colours_; }
    /// Sets (empty: clears, back to the art's own colours) an item's colour, shows it and
    /// writes the file. An unknown item, or a colour not in its palette, is refused with a log
    /// line naming both.
    void SetColour(const std::string& item, const std::string& colour);
    /// Called after the player chose a colour on the strip (not for SetColour).
    std::function<void(const ColourMap& before, const ColourMap& after)> onChanged;

    /// Reads the colours file (a damaged one is kept aside, and the game starts with none);
    /// colours of items or names the catalogue no longer has are dropped and said so. Runs
    /// before the outfit is put on at start.
    void Load();
    /// The layers of a displayed copy just made, in its item's colour.
    void ShowOnDisplayed(const Item& itemTemplate, Item& displayed);
    /// An item button's icon in the item's colour.
    platform::SpritePtr IconFor(const Item& item, platform::SpritePtr icon) const;
    /// Remembers the item on a pressed item button: the strip offers its colours while worn.
    void OnItemPressed(platform::SceneObject* btnItem);
    /// A swatch of the strip pressed: the selected item takes its colour.
    void OnSwatchPressed(platform::SceneObject* swatch);
    /// Every frame: the strip follows the selected item and its colour.
    void Update();

    /// The worn item whose colours the strip offers: the last item pressed on while it is worn
    /// and in the shown group, else the shown group's first worn item; null for none.
    const Item* SelectedItem() const;
    /// The palette of an item template; empty when it has none.
    static const std::vector<Looks::PaletteColour>& PaletteOf(const Item* item);

    // Set by the scene's author: the strip, whose descendants ColourSwatch0, ColourSwatch1...
    // are its buttons, each with a child "Chosen" marking the chosen colour. None: no strip.
    platform::Ref<platform::SceneObject> colourStrip;

  private:
    Item* FindTemplate(const std::string& name);
    const Looks::PaletteColour* ChosenColour(const Item& itemTemplate) const;
    void Apply(const std::string& itemName);
    void Save();
    void FindSwatches();
    void ShowStrip(const Item* item);

    platform::Component& host_;
    Outfit& outfit_;
    Panels& panels_;
    std::optional<Looks::ColourFile> file_;
    ColourMap colours_;
    std::unordered_map<std::string, platform::Ref<Item>> templates_;
    platform::Ref<Item> lastPressed_;
    // The strip as shown: for which item, in which colour.
    bool swatchesFound_ = false;
    std::vector<platform::Ref<platform::SceneObject>> swatches_;
    std::vector<platform::SpritePtr> swatchSprites_;  // each swatch's own picture
    platform::Ref<Item> shownItem_;
    std::string shownColour_;
    bool shown_ = false;
};

}  // namespace Quarn::SlotDecorator
