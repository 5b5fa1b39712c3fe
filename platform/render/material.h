#pragma once
// Materials: named texture properties, kept in JSON files under the content folder:
//   materials/sky.json = {"textures": {"_FrontTex": "art/sky.svg"}}
// Texture values are written as sprite fields are, with paths relative to the content folder.
// A material is cached by its file, so every field naming the same file shares one Material,
// and a change made through one of them shows through all.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/reflect/field_table.h"
#include "platform/render/sprite.h"

namespace platform {

class Engine;

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
  public:
    // The shared material of a file; a bad file is a failure naming what is wrong.
    // Texture paths resolve through `ctx`, so they get the same checks as a scene's.
    static Result<MaterialPtr> Load(const std::string& fullPath, const std::string& displayPath,
                                    LoadContext& ctx);

    Material() = default;
    explicit Material(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    // Setting a texture marks the frame of `engine`, which draws it, changed.
    void SetTexture(Engine& engine, const std::string& name, SpritePtr sprite);
    // The texture of a property; null when it has none.
    SpritePtr GetTexture(const std::string& name) const;
    bool HasTexture(const std::string& name) const { return textures_.count(name) > 0; }
    std::vector<std::string> TextureNames() const;

  private:
    std::string path_;
    std::map<std::string, SpritePtr> textures_;
};

template <>
struct ValueTraits<MaterialPtr> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Reference;
    static Result<> Load(MaterialPtr& out, const JsonValue& j, LoadContext& ctx);
    static bool IsUnset(const MaterialPtr& v) { return !v; }
};

}  // namespace platform
