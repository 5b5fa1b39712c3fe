// Scene files: JSON with a tree of live objects and a list of stored templates. Loading is
// two passes (build every object, then set fields, so references may point anywhere in the
// file); any problem discards the whole file, and every problem is reported.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/storage/paths.h"

namespace platform {

using nlohmann::json;

// Builds a scene file's objects in lists of its own and hands them to the engine only in Commit,
// so a failed Parse leaves the engine's lists as they were and the half-built objects die with the
// loader. Parse runs once, Commit only after it returned true. The loader is also the LoadContext
// that field loading calls back to turn paths into objects, components and asset files.
class SceneLoader : public LoadContext {
public:
    SceneLoader(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

    bool Parse() {
        std::string text, readError;
        if (!ReadWholeFile(file_, text, &readError)) return Fail(file_ + ": cannot read the scene file: " + readError);
        json doc;
        try {
            doc = json::parse(text);
        } catch (const json::parse_error& e) {
            std::string what = e.what();
            if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
            return Fail(file_ + ": not valid JSON: " + what);
        }
        if (!doc.is_object()) return Fail(file_ + ": a scene file holds a JSON object with \"objects\" and \"templates\"");
        for (auto& [key, value] : doc.items())
            if (key != "objects" && key != "templates")
                Error(file_ + ": unknown top-level key \"" + key + "\" (expected \"objects\" and \"templates\")");
        BuildList(doc, "objects", SceneRole::Live, roots_);
        BuildList(doc, "templates", SceneRole::Template, templates_);
        // Fields are tried only when every object was built, so one bad object does not also cause
        // an error for each reference to it. Field problems therefore show up only once the
        // building errors are gone.
        if (!errors_.empty()) return false;
        for (auto& p : pendingFields_) SetFields(p);
        return errors_.empty();
    }

    // Moves what was built into the engine and runs the creation steps.
    void Commit(bool runCreation = true) {
        // Raw pointers to the new roots are kept because the owning pointers move into the
        // engine's list, which component code run by Activate may change. Everything is moved in
        // before the first Activate, so creation code can already find all new objects and
        // templates.
        std::vector<SceneObject*> added;
        for (auto& r : roots_) {
            added.push_back(r.get());
            engine_.roots_.push_back(std::move(r));
        }
        for (auto& t : templates_) engine_.templates_.push_back(std::move(t));
        engine_.MarkChanged();
        if (!runCreation) return;
        // An earlier root's creation step may have destroyed or switched off a later one, so both
        // are checked just before each call.
        for (SceneObject* o : added)
            if (!o->destroyed_ && o->ActiveInHierarchy()) engine_.Activate(o);
    }

    std::vector<std::string>& Errors() { return errors_; }

    // --- LoadContext ---
    SceneObject* ResolveObject(const std::string& path, std::string& error) override {
        SceneObject* o = nullptr;
        // Cuts the nine characters of "template:" and keeps the slash, as Walk expects a leading
        // one: "template:/Hat/Brim" is looked up as "/Hat/Brim" among the templates.
        if (path.starts_with("template:/")) o = Walk(templates_, path.substr(9));
        else if (path.starts_with("/")) o = Walk(roots_, path);
        else return error = "an object path starts with \"/\" or \"template:/\", got \"" + path + "\"", nullptr;
        if (!o) o = engine_.FindByPath(path);  // objects kept from an earlier scene
        if (!o) error = "no object at path \"" + path + "\"";
        return o;
    }

    Component* ResolveComponent(const json& value, const TypeInfo& kind, std::string& error) override {
        std::string path;
        const TypeInfo* wanted = &kind;
        // A plain path asks for the field's own kind. The object form may name a narrower one,
        // which picks between several components on the same object.
        if (value.is_string()) {
            path = value.get<std::string>();
        } else if (value.is_object() && value.contains("object") && value["object"].is_string()) {
            path = value["object"].get<std::string>();
            if (value.contains("component")) {
                if (!value["component"].is_string()) return error = "\"component\" must be a kind name", nullptr;
                wanted = TypeRegistry::Find(value["component"].get<std::string>());
                if (!wanted) return error = "unknown component kind \"" + value["component"].get<std::string>() + "\"", nullptr;
                // The named kind must be the field's kind or derive from it, or the field would be
                // given a component of the wrong type.
                if (!wanted->IsA(kind)) return error = wanted->name + " is not a " + kind.name, nullptr;
            }
        } else {
            return error = "expected a component reference (an object path, or {\"object\": path, \"component\": kind}), got " +
                           JsonShort(value),
                   nullptr;
        }
        // On failure `error` already holds the reason from ResolveObject, so it is passed on
        // unchanged.
        SceneObject* o = ResolveObject(path, error);
        if (!o) return nullptr;
        Component* c = o->GetComponent(*wanted);
        if (!c) error = "no " + wanted->name + " on \"" + path + "\"";
        return c;
    }

    bool ResolveAsset(const std::string& path, std::string& fullPath, std::string& error) override {
        namespace fs = std::filesystem;
        fs::path p(path);
        if (path.empty()) return error = "an asset path is empty", false;
        // Joining an absolute path onto contentDir would discard contentDir altogether, so it is
        // refused before the join below.
        if (p.is_absolute()) return error = "asset path \"" + path + "\" must be relative to the content folder", false;
        // Compares whole path parts: "hats/../red.png" is refused even though it would stay inside
        // the folder, while a file called "a..b.png" passes.
        for (auto& part : p)
            if (part == "..") return error = "asset path \"" + path + "\" climbs out of the content folder", false;
        fs::path full = fs::path(engine_.Config().contentDir) / p;
        // With an error code the check does not throw; a path that cannot be examined is reported
        // as missing.
        std::error_code ec;
        if (!fs::is_regular_file(full, ec)) return error = "asset file \"" + path + "\" is missing (looked in " + full.string() + ")", false;
        fullPath = full.string();
        return true;
    }

private:
    // A component's "fields" object, put aside until every object exists. `fields` points into the
    // JSON document local to Parse, so entries may be used only before Parse returns. `component`
    // stays valid because the component is on the heap and its object is kept once it has
    // components.
    struct PendingFields {
        Component* component;
        std::string where;  // for messages
        const json* fields;
    };

    bool Fail(std::string message) {
        errors_.push_back(std::move(message));
        return false;
    }
    void Error(std::string message) { errors_.push_back(std::move(message)); }

    // Finds a path in the objects being built. Each list of siblings gets a name index on first
    // use, so a file with thousands of references stays linear; the first of equal names wins.
    SceneObject* Walk(std::vector<std::unique_ptr<SceneObject>>& list, std::string_view path) {
        // Takes one name per round. For "/Hat/Brim" the first round drops the slash, finds "Hat"
        // and leaves "/Brim"; the second finds "Brim" among the children of Hat and leaves
        // nothing, which ends the loop. An empty path gives null.
        SceneObject* found = nullptr;
        auto* current = &list;
        while (!path.empty()) {
            path.remove_prefix(1);
            size_t end = path.find('/');
            std::string_view name = path.substr(0, end);
            // The index is keyed by the list's address and its names are views into the objects'
            // own strings. Both hold only while the lists and names no longer change, so Walk must
            // not run before building is complete.
            auto& index = nameIndex_[current];
            if (index.empty())
                for (auto& o : *current) index.emplace(o->name_, o.get());
            auto it = index.find(name);
            if (it == index.end()) return nullptr;
            found = it->second;
            current = &found->children_;
            path = end == std::string_view::npos ? std::string_view() : path.substr(end);
        }
        return found;
    }

    void BuildList(const json& doc, const char* key, SceneRole role, std::vector<std::unique_ptr<SceneObject>>& out) {
        if (!doc.contains(key)) return;
        const json& list = doc[key];
        if (!list.is_array()) return Error(file_ + ": \"" + key + "\" must be a list of objects");
        // Makes template paths in messages read "template:/Name", the same form a reference in the
        // file uses.
        std::string prefix = role == SceneRole::Template ? "template:" : "";
        for (size_t i = 0; i < list.size(); ++i)
            if (auto o = BuildObject(list[i], role, nullptr, prefix, true)) out.push_back(std::move(o));
    }

    // Returns null only when the name is missing, before any component is built. Any other problem
    // is recorded and building goes on, so one pass gathers as many errors as it can; Parse then
    // rejects the whole file.
    std::unique_ptr<SceneObject> BuildObject(const json& j, SceneRole role, SceneObject* parent, const std::string& parentPath, bool isRoot) {
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
            Error(file_ + ": an object under \"" + (parentPath.empty() || parentPath == "template:" ? parentPath + "/" : parentPath) +
                  "\" needs a \"name\" text");
            return nullptr;
        }
        std::string name = j["name"].get<std::string>();
        std::string path = parentPath + "/" + name;
        auto where = [&] { return file_ + ": object \"" + path + "\": "; };
        // Walk splits paths at each slash, so such an object could never be found by its path.
        if (name.find('/') != std::string::npos) Error(where() + "a name cannot contain \"/\"");
        auto obj = std::unique_ptr<SceneObject>(new SceneObject(engine_, name, role));
        obj->parent_ = parent;
        std::string e;
        // nlohmann::json iterates keys in sorted order, so "children" are built before
        // "components" whatever the file's order. Nothing depends on it, as fields are set later.
        for (auto& [key, value] : j.items()) {
            if (key == "name") continue;
            if (key == "active") {
                if (value.is_boolean()) obj->activeSelf_ = value.get<bool>();
                else Error(where() + "\"active\" must be true or false");
            } else if (key == "position") {
                // Writes three floats starting at x, so x, y and z must stay adjacent in that
                // order.
                if (!LoadFloats(&obj->position_.x, 3, value, e)) Error(where() + "\"position\": " + e);
            } else if (key == "rotation") {
                if (value.is_number()) obj->rotation_ = value.get<float>();
                else Error(where() + "\"rotation\" must be a number of degrees");
            } else if (key == "scale") {
                // A single number scales x and y and leaves z at 1: 2 gives {2, 2, 1}.
                if (value.is_number()) obj->scale_ = {value.get<float>(), value.get<float>(), 1};
                else if (!LoadFloats(&obj->scale_.x, 3, value, e)) Error(where() + "\"scale\": " + e);
            } else if (key == "keepAcrossLoads") {
                // The place is checked before the value, so even false is an error on a child or a
                // template. SwapScene reads the flag on roots only.
                if (!value.is_boolean()) Error(where() + "\"keepAcrossLoads\" must be true or false");
                else if (!isRoot || role != SceneRole::Live) Error(where() + "only a live root object can be kept across loads");
                else obj->keepAcrossLoads_ = value.get<bool>();
            } else if (key == "components") {
                if (!value.is_array()) {
                    Error(where() + "\"components\" must be a list");
                    continue;
                }
                for (auto& cj : value) BuildComponent(cj, *obj, path);
            } else if (key == "children") {
                if (!value.is_array()) {
                    Error(where() + "\"children\" must be a list");
                    continue;
                }
                for (auto& child : value)
                    if (auto c = BuildObject(child, role, obj.get(), path, false)) obj->children_.push_back(std::move(c));
            } else {
                Error(where() + "unknown key \"" + key + "\"");
            }
        }
        return obj;
    }

    void BuildComponent(const json& cj, SceneObject& obj, const std::string& path) {
        std::string where = file_ + ": object \"" + path + "\": ";
        if (!cj.is_object() || !cj.contains("component") || !cj["component"].is_string())
            return Error(where + "a component entry needs a \"component\" kind name");
        std::string kind = cj["component"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(kind);
        if (!type) return Error(where + "unknown component kind \"" + kind + "\"");
        // A kind without a factory can still serve as the type of a reference, but no instance of
        // it can be made.
        if (!type->factory) return Error(where + "component kind \"" + kind + "\" is abstract and cannot be placed");
        auto c = type->factory();
        // Set directly, as is enabled_ below: no lifecycle hook may run while the file can still
        // be rejected.
        c->object_ = &obj;
        where += "component " + type->name + ": ";
        for (auto& [key, value] : cj.items()) {
            if (key == "component") continue;
            if (key == "enabled") {
                if (value.is_boolean()) c->enabled_ = value.get<bool>();
                else Error(where + "\"enabled\" must be true or false");
            } else if (key == "fields") {
                if (!value.is_object()) Error(where + "\"fields\" must be an object of field names and values");
                else pendingFields_.push_back({c.get(), where, &value});
            } else {
                Error(where + "unknown key \"" + key + "\" (expected \"component\", \"enabled\" and \"fields\")");
            }
        }
        // Moving the pointer does not move the component, so the address stored in pendingFields_
        // stays good.
        obj.components_.push_back(std::move(c));
    }

    void SetFields(const PendingFields& p) {
        const TypeInfo& type = p.component->Type();
        for (auto& [name, value] : p.fields->items()) {
            const FieldInfo* f = type.FindField(name);
            // A field marked notSerialized is reported like one that does not exist.
            if (!f || f->notSerialized) {
                Error(p.where + "unknown field \"" + name + "\"");
                continue;
            }
            std::string e;
            // The loader passes itself as the context, so references and asset paths come back to
            // the Resolve methods above.
            if (!f->access->Load(*p.component, value, *this, e)) Error(p.where + "field \"" + name + "\": " + e);
        }
    }

    Engine& engine_;
    std::string file_;
    std::vector<std::string> errors_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<std::unique_ptr<SceneObject>> templates_;
    std::vector<PendingFields> pendingFields_;
    std::unordered_map<const void*, std::unordered_map<std::string_view, SceneObject*>> nameIndex_;
};

// Adds the file's objects to whatever the engine already holds; nothing is removed. With
// runCreation false they join the scene without being activated.
SceneLoadResult Engine::LoadScene(const std::string& path, bool runCreation) {
    SceneLoader loader(*this, path);
    SceneLoadResult result;
    result.ok = loader.Parse();
    if (result.ok) loader.Commit(runCreation);
    result.errors = std::move(loader.Errors());
    return result;
}

// Runs the same two passes as a load but never commits, so the objects it built are freed with the
// loader on return.
SceneLoadResult Engine::CheckScene(const std::string& path) {
    SceneLoader loader(*this, path);
    SceneLoadResult result;
    result.ok = loader.Parse();
    result.errors = std::move(loader.Errors());
    return result;
}

void Engine::SwapScene(const std::string& path) {
    SceneLoader loader(*this, path);
    // Parsed in full before anything is destroyed, so a bad file costs only the log lines.
    if (!loader.Parse()) {
        for (auto& e : loader.Errors()) Log::Error("[scene] " + e);
        Log::Error("[scene] " + path + " was not loaded; the current scene stays");
        return;
    }
    for (auto& r : roots_)
        if (!r->destroyed_ && !r->keepAcrossLoads_) Destroy(r.get());
    for (auto& t : templates_)
        if (!t->destroyed_) Destroy(t.get());
    // The old objects are freed before Commit, so creation code of the new scene runs with only
    // the kept roots beside it.
    FreeDestroyed();
    loader.Commit();
}

}  // namespace platform
