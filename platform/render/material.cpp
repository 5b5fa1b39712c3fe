/*
 * Loads materials from JSON and hands out one shared object per full path. A field's value goes
 * through ValueTraits<MaterialPtr>::Load, which resolves the path and calls Material::Load; that
 * returns a living cached material, or parses the file and loads each texture through the sprite
 * traits. The cache holds weak pointers, so whoever holds a material decides how long it lives. It
 * has no lock, so loads must not overlap.
 */
#include "platform/render/material.h"

#include <unordered_map>

#include "platform/loop/engine.h"
#include "platform/storage/paths.h"

namespace platform {

namespace {
std::unordered_map<std::string, std::weak_ptr<Material>>& MaterialCache() {
    static std::unordered_map<std::string, std::weak_ptr<Material>> cache;
    return cache;
}
}  // namespace

Result<MaterialPtr> Material::Load(const std::string& fullPath, const std::string& displayPath,
                                   LoadContext& ctx) {
    auto& cache = MaterialCache();
    // An entry whose material has died stays in the map; lock() then gives null and the file is
    // read again.
    if (auto it = cache.find(fullPath); it != cache.end())
        if (auto alive = it->second.lock()) return alive;
    std::string where = "material \"" + displayPath + "\": ";
    Result<std::string> text = ReadWholeFile(fullPath);
    if (!text) return Fail(where + text.error());
    JsonDoc doc;
    if (Result<> parsed = doc.Parse(std::move(text).value()); !parsed)
        return Fail(where + "not valid JSON: " + parsed.error());
    JsonValue root = doc.Root();
    if (!root.IsObject() || !root.Find("textures").IsObject())
        return Fail(where + "expected {\"textures\": {\"name\": \"art/file.svg\", ...}}");
    for (JsonValue value : root)
        if (value.Key() != "textures")
            return Fail(where + "unknown key \"" + std::string(value.Key()) + "\"");
    auto material = std::make_shared<Material>(displayPath);
    for (JsonValue value : root.Find("textures")) {
        std::string name(value.Key());
        SpritePtr sprite;
        if (Result<> loaded = ValueTraits<SpritePtr>::Load(sprite, value, ctx); !loaded)
            return Fail(where + "texture \"" + name + "\": " + loaded.error());
        material->textures_[name] = std::move(sprite);
    }
    // Reached only once every texture has loaded, so a failed load is not cached and the next call
    // tries again.
    cache[fullPath] = material;
    return material;
}

void Material::SetTexture(Engine& engine, const std::string& name, SpritePtr sprite) {
    auto it = textures_.find(name);
    // Setting the sprite already there leaves the frame unmarked. A null for a new name is still
    // stored, and HasTexture is then true for it.
    if (it != textures_.end() && it->second == sprite) return;
    textures_[name] = std::move(sprite);
    engine.MarkChanged();
}

SpritePtr Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

std::vector<std::string> Material::TextureNames() const {
    std::vector<std::string> names;
    for (auto& [name, sprite] : textures_) names.push_back(name);
    return names;
}

Result<> ValueTraits<MaterialPtr>::Load(MaterialPtr& out, const JsonValue& j, LoadContext& ctx) {
    // JSON null is a valid value that clears the field; on a failure `out` keeps what it had.
    if (j.IsNull()) return out = nullptr, Ok();
    if (!j.IsString())
        return Fail("expected a material file path (\"materials/name.json\"), got " + JsonShort(j));
    std::string path(j.AsString());
    Result<std::string> full = ctx.ResolveAsset(path);
    if (!full) return std::move(full).TakeFailure();
    Result<MaterialPtr> material = Material::Load(*full, path, ctx);
    if (!material) return std::move(material).TakeFailure();
    out = std::move(material).value();
    return Ok();
}

}  // namespace platform
