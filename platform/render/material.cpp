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

MaterialPtr Material::Load(const std::string& fullPath, const std::string& displayPath,
                           LoadContext& ctx, std::string& error) {
    auto& cache = MaterialCache();
    if (auto it = cache.find(fullPath); it != cache.end())
        if (auto alive = it->second.lock()) return alive;
    std::string where = "material \"" + displayPath + "\": ";
    std::string text, readError;
    if (!ReadWholeFile(fullPath, text, &readError)) return error = where + readError, nullptr;
    JsonDoc doc;
    std::string parseError;
    if (!doc.Parse(text, parseError))
        return error = where + "not valid JSON: " + parseError, nullptr;
    JsonValue root = doc.Root();
    if (!root.IsObject() || !root.Find("textures").IsObject())
        return error = where + "expected {\"textures\": {\"name\": \"art/file.svg\", ...}}",
               nullptr;
    for (JsonValue value : root)
        if (value.Key() != "textures")
            return error = where + "unknown key \"" + std::string(value.Key()) + "\"", nullptr;
    auto material = std::make_shared<Material>(displayPath);
    for (JsonValue value : root.Find("textures")) {
        std::string name(value.Key());
        SpritePtr sprite;
        std::string e;
        if (!ValueTraits<SpritePtr>::Load(sprite, value, ctx, e))
            return error = where + "texture \"" + name + "\": " + e, nullptr;
        material->textures_[name] = std::move(sprite);
    }
    cache[fullPath] = material;
    return material;
}

void Material::SetTexture(Engine& engine, const std::string& name, SpritePtr sprite) {
    auto it = textures_.find(name);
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

bool ValueTraits<MaterialPtr>::Load(MaterialPtr& out, const JsonValue& j, LoadContext& ctx,
                                    std::string& e) {
    if (j.IsNull()) return out = nullptr, true;
    if (!j.IsString())
        return e = "expected a material file path (\"materials/name.json\"), got " + JsonShort(j),
               false;
    std::string path(j.AsString()), full;
    if (!ctx.ResolveAsset(path, full, e)) return false;
    out = Material::Load(full, path, ctx, e);
    return out != nullptr;
}

}  // namespace platform
