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
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        return error = where + "not valid JSON: " + what, nullptr;
    }
    if (!doc.is_object() || !doc.contains("textures") || !doc["textures"].is_object())
        return error = where + "expected {\"textures\": {\"name\": \"art/file.svg\", ...}}",
               nullptr;
    for (auto& [key, value] : doc.items())
        if (key != "textures") return error = where + "unknown key \"" + key + "\"", nullptr;
    auto material = std::make_shared<Material>(displayPath);
    for (auto& [name, value] : doc["textures"].items()) {
        SpritePtr sprite;
        std::string e;
        if (!ValueTraits<SpritePtr>::Load(sprite, value, ctx, e))
            return error = where + "texture \"" + name + "\": " + e, nullptr;
        material->textures_[name] = std::move(sprite);
    }
    cache[fullPath] = material;
    return material;
}

void Material::SetTexture(const std::string& name, SpritePtr sprite) {
    auto it = textures_.find(name);
    if (it != textures_.end() && it->second == sprite) return;
    textures_[name] = std::move(sprite);
    if (Engine* e = Engine::Current()) e->MarkChanged();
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

bool ValueTraits<MaterialPtr>::Load(MaterialPtr& out, const nlohmann::json& j, LoadContext& ctx,
                                    std::string& e) {
    if (j.is_null()) return out = nullptr, true;
    if (!j.is_string())
        return e = "expected a material file path (\"materials/name.json\"), got " + JsonShort(j),
               false;
    std::string path = j.get<std::string>(), full;
    if (!ctx.ResolveAsset(path, full, e)) return false;
    out = Material::Load(full, path, ctx, e);
    return out != nullptr;
}

}  // namespace platform
