// Scene files: JSON with a tree of live objects and a list of stored templates. Loading is
// two passes (build every object, then set fields, so references may point anywhere in the
// file); any problem discards the whole file, and every problem is reported. The loader is the
// engine's own: it builds detached trees of objects and hands them to the engine at commit.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/parts.h"
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/storage/paths.h"
#include "platform/web/web.h"

namespace platform {

class Engine::SceneLoader : public LoadContext {
  public:
    SceneLoader(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

    bool Parse() {
        Result<std::string> text = ReadWholeFile(file_);
        if (!text) return Fail(file_ + ": cannot read the scene file: " + text.error());
        if (Result<> parsed = doc_.Parse(std::move(text).value(), LoaderThreads()); !parsed)
            return Fail(file_ + ": not valid JSON: " + parsed.error());
        JsonValue doc = doc_.Root();
        if (!doc.IsObject())
            return Fail(file_ +
                        ": a scene file holds a JSON object with \"objects\" and \"templates\"");
        for (JsonValue value : doc)
            if (value.Key() != "objects" && value.Key() != "templates")
                Error(file_ + ": unknown top-level key \"" + std::string(value.Key()) +
                      "\" (expected \"objects\" and \"templates\")");
        if (errors_.empty() && BuildInParallel(doc)) return true;
        Sink sink{errors_, pendingFields_};
        BuildList(doc, "objects", SceneRole::Live, roots_, sink);
        BuildList(doc, "templates", SceneRole::Template, templates_, sink);
        if (!errors_.empty()) return false;
        for (auto& p : pendingFields_) SetFields(p);
        return errors_.empty();
    }

    // Threads a large file is read and built on: none of its own in a browser, whose threads
    // come from a fixed pool (a thread beyond it would wait for this one, which waits for it).
    static size_t LoaderThreads() {
        if (kWebBuild || !HaveWorkerThreads()) return 1;
        return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    }

    // Moves what was built into the engine and runs the creation steps.
    void Commit(bool runCreation = true) {
        std::vector<SceneObject*> added;
        for (auto& r : roots_) {
            added.push_back(r.get());
            engine_.roots_.push_back(std::move(r));
        }
        for (auto& t : templates_) engine_.templates_.push_back(std::move(t));
        engine_.MarkChanged();
        if (!runCreation) return;
        for (SceneObject* o : added)
            if (!o->destroyed_ && o->ActiveInHierarchy()) engine_.Activate(o);
    }

    std::vector<std::string>& Errors() { return errors_; }

    // --- LoadContext ---
    Result<SceneObject*> ResolveObject(const std::string& path) override {
        SceneObject* o = nullptr;
        if (path.starts_with("template:/"))
            o = Walk(templates_, std::string_view(path).substr(9));
        else if (path.starts_with("/"))
            o = Walk(roots_, path);
        else
            return platform::Fail("an object path starts with \"/\" or \"template:/\", got \"" +
                                  path + "\"");
        if (!o) o = engine_.FindByPath(path);  // objects kept from an earlier scene
        if (!o) return platform::Fail("no object at path \"" + path + "\"");
        return o;
    }

    Result<Component*> ResolveComponent(const JsonValue& value, const TypeInfo& kind) override {
        std::string path;
        const TypeInfo* wanted = &kind;
        if (value.IsString()) {
            path = value.AsString();
        } else if (value.IsObject() && value.Find("object").IsString()) {
            path = value.Find("object").AsString();
            if (JsonValue component = value.Find("component")) {
                if (!component.IsString())
                    return platform::Fail("\"component\" must be a kind name");
                std::string name(component.AsString());
                wanted = TypeRegistry::Find(name);
                if (!wanted) return platform::Fail("unknown component kind \"" + name + "\"");
                if (!wanted->IsA(kind))
                    return platform::Fail(wanted->name + " is not a " + kind.name);
            }
        } else {
            return platform::Fail(
                "expected a component reference (an object path, or {\"object\": path, "
                "\"component\": kind}), got " +
                JsonShort(value));
        }
        Result<SceneObject*> o = ResolveObject(path);
        if (!o) return std::move(o).TakeFailure();
        Component* c = (*o)->GetComponent(*wanted);
        if (!c) return platform::Fail("no " + wanted->name + " on \"" + path + "\"");
        return c;
    }

    // Many objects share a file: each path is checked once per load.
    Result<std::string> ResolveAsset(const std::string& path) override {
        std::lock_guard hold(assetLock_);
        if (auto it = checkedAssets_.find(path); it != checkedAssets_.end()) return it->second;
        Result<std::string> full = CheckAsset(path);
        if (full) checkedAssets_.emplace(path, *full);
        return full;
    }

    bool InspectingAssets() const override { return inspectAssets_; }
    void InspectAssets() { inspectAssets_ = true; }

  private:
    Result<std::string> CheckAsset(const std::string& path) {
        namespace fs = std::filesystem;
        if (path.empty()) return platform::Fail("an asset path is empty");
        // A NUL would cut the name short where the file is opened; a line break would split the
        // log.
        for (char c : path)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return platform::Fail("asset path " + JsonQuote(path) +
                                      " holds a control character");
        fs::path p(path);
        if (p.is_absolute())
            return platform::Fail("asset path \"" + path +
                                  "\" must be relative to the content folder");
        for (auto& part : p)
            if (part == "..")
                return platform::Fail("asset path \"" + path +
                                      "\" climbs out of the content folder");
        fs::path full = fs::path(engine_.Config().contentDir) / p;
        std::error_code ec;
        if (!fs::is_regular_file(full, ec))
            return platform::Fail("asset file \"" + path + "\" is missing (looked in " +
                                  full.string() + ")");
        // The name stays inside; a link may still lead out (to /etc/passwd, /proc/self/mem).
        // A plain file is inside when its folder is, so only links and each folder once (a
        // catalogue names thousands of files in a few folders) are resolved.
        struct stat st;
        const bool link = ::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        fs::path resolved = link ? fs::canonical(full, ec) : full.parent_path();
        if (!link) {
            auto [it, fresh] = resolvedFolders_.try_emplace(resolved.string());
            if (fresh) it->second = fs::canonical(resolved, ec);
            resolved = it->second;
        }
        if (contentRoot_.empty()) contentRoot_ = fs::canonical(engine_.Config().contentDir, ec);
        if (ec || contentRoot_.empty() || resolved.empty())
            return platform::Fail("asset file \"" + path +
                                  "\" cannot be resolved: " + ec.message());
        auto [rootEnd, at] = std::mismatch(contentRoot_.begin(), contentRoot_.end(),
                                           resolved.begin(), resolved.end());
        if (rootEnd != contentRoot_.end())
            return platform::Fail("asset path \"" + path +
                                  "\" leads out of the content folder (to " +
                                  (link ? resolved : resolved / full.filename()).string() + ")");
        return full.string();
    }

    static std::string JsonQuote(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", u);
                out += b;
            } else {
                out += c;
            }
        }
        return out + "\"";
    }

    bool inspectAssets_ = false;
    std::filesystem::path contentRoot_;
    std::unordered_map<std::string, std::filesystem::path> resolvedFolders_;

    struct PendingFields {
        Component* component;
        JsonValue fields;
    };
    // Where building writes its problems and the fields it leaves for later.
    struct Sink {
        std::vector<std::string>& errors;
        std::vector<PendingFields>& pending;
        void Error(std::string message) { errors.push_back(std::move(message)); }
    };
    // One field left for the main thread: its value reaches beyond itself (an asset, a sprite,
    // another object), and those look-ups share caches.
    struct DeferredField {
        Component* component;
        const FieldInfo* field;
        JsonValue value;
    };
    // One worker's share of the templates: contiguous, so joining the shares in order gives the
    // file's order.
    struct Share {
        std::vector<std::unique_ptr<SceneObject>> objects;
        std::vector<PendingFields> pending;
        std::vector<DeferredField> deferred;
        std::vector<std::string> errors;
    };

    // A catalogue of thousands of item templates is most of a large scene: its templates are
    // built on worker threads, each with the fields that need nothing but their own value, and
    // the rest is set on this thread. This path only serves files without problems: at the
    // first one everything it built is dropped and the file is built again in one pass, which
    // reports every problem in the order it always has.
    bool BuildInParallel(JsonValue doc) {
        constexpr size_t kParallelFrom = 1024;  // templates; the shipped scene stays serial
        JsonValue list = doc.Find("templates");
        // Not in a browser: a page's threads come from a fixed pool, and a thread beyond it would
        // wait for this thread, which waits for it.
        if (kWebBuild || !list.IsArray() || list.Size() < kParallelFrom || !HaveWorkerThreads() ||
            inspectAssets_)
            return false;
        const size_t threads = std::min<size_t>(std::thread::hardware_concurrency(), 8);
        if (threads < 2) return false;
        std::vector<JsonValue> entries;
        entries.reserve(list.Size());
        for (JsonValue j : list) entries.push_back(j);
        std::vector<Share> shares(threads);
        auto build = [&](size_t t, bool onWorker) {
            if (onWorker) ReserveThreadHeap();
            Share& share = shares[t];
            Sink sink{share.errors, share.pending};
            const size_t from = entries.size() * t / threads;
            const size_t to = entries.size() * (t + 1) / threads;
            for (size_t i = from; i < to; ++i)
                if (auto o = BuildObject(entries[i], SceneRole::Template, nullptr, true, sink))
                    share.objects.push_back(std::move(o));
            if (share.errors.empty())
                for (const PendingFields& p : share.pending) SetOwnFields(p, share);
        };
        RunInParts(threads, [&](size_t t, bool onWorker) {
            if (t == 0) {
                // The live objects are few: this thread builds them beside its own share.
                Sink sink{errors_, pendingFields_};
                BuildList(doc, "objects", SceneRole::Live, roots_, sink);
            }
            build(t, onWorker);
        });
        bool clean = errors_.empty();
        for (Share& share : shares) {
            clean = clean && share.errors.empty();
            for (auto& o : share.objects) templates_.push_back(std::move(o));
        }
        if (clean) clean = SetFieldsInParallel(shares, threads);
        if (clean) return true;
        errors_.clear();
        pendingFields_.clear();
        rootsIndex_ = templatesIndex_ = nullptr;
        nameIndex_.clear();
        roots_.clear();
        templates_.clear();
        return false;
    }

    // The fields left once every object exists, the live objects' among them (the catalogue's
    // groups name every item): those that load on a worker are set on the threads, the rest
    // (materials, press bindings) here afterwards, in file order.
    bool SetFieldsInParallel(std::vector<Share>& shares, size_t threads) {
        struct Task {
            const PendingFields* whole = nullptr;  // a live object's component: all its fields
            const DeferredField* from = nullptr;   // or a run of a share's deferred fields
            const DeferredField* to = nullptr;
            std::vector<DeferredField> rest;
            bool failed = false;
        };
        std::vector<Task> tasks;
        for (const PendingFields& p : pendingFields_) tasks.emplace_back().whole = &p;
        constexpr size_t kRun = 1024;
        for (const Share& share : shares)
            for (size_t i = 0; i < share.deferred.size(); i += kRun) {
                Task& task = tasks.emplace_back();
                task.from = share.deferred.data() + i;
                task.to = task.from + std::min(kRun, share.deferred.size() - i);
            }
        auto field = [](Task& task, Component& c, const FieldInfo* f, JsonValue value,
                        LoadContext& context) {
            if (!f || f->notSerialized) return void(task.failed = true);
            if (!f->loadsOnWorker) return task.rest.push_back({&c, f, value});
            if (!f->access->Load(c, value, context)) task.failed = true;
        };
        rootsIndex_ = &IndexOf(roots_);
        templatesIndex_ = &IndexOf(templates_);
        std::atomic<size_t> next{0};
        RunInParts(threads, [&](size_t, bool onWorker) {
            if (onWorker) ReserveThreadHeap();
            WorkerContext context(*this);
            for (size_t i; (i = next++) < tasks.size();) {
                Task& task = tasks[i];
                if (task.whole)
                    for (JsonValue value : task.whole->fields)
                        field(task, *task.whole->component,
                              task.whole->component->Type().FindField(value.Key()), value, context);
                for (const DeferredField* d = task.from; d != task.to; ++d)
                    field(task, *d->component, d->field, d->value, context);
            }
        });
        for (const Task& task : tasks)
            if (task.failed) return false;
        for (const Task& task : tasks)
            for (const DeferredField& d : task.rest)
                if (!d.field->access->Load(*d.component, d.value, *this)) return false;
        return true;
    }

    // A worker's allocator grows its heap a page at a time, each step a change of the process's
    // memory map that stalls every other thread's page faults; thousands of objects a thread
    // make that most of a build. Growing it once in large steps up front spares them (the
    // pages stay unused until the objects take them).
    static void ReserveThreadHeap() {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
        constexpr size_t kBlock = 96 * 1024;  // below the size the allocator maps alone
        constexpr size_t kBlocks = 96;        // 9 MB
        std::array<void*, kBlocks> blocks{};
        for (void*& b : blocks) b = std::malloc(kBlock);
        for (void* b : blocks) std::free(b);
#endif
    }

    // What fields set on a worker ask through: the loader's look-ups, with the assets it has
    // checked remembered on the thread (so the threads seldom meet at the loader's lock).
    struct WorkerContext final : LoadContext {
        explicit WorkerContext(SceneLoader& l) : loader(l) {}
        Result<SceneObject*> ResolveObject(const std::string& path) override {
            return loader.ResolveObject(path);
        }
        Result<Component*> ResolveComponent(const JsonValue& value, const TypeInfo& kind) override {
            return loader.ResolveComponent(value, kind);
        }
        Result<std::string> ResolveAsset(const std::string& path) override {
            if (auto it = checked.find(path); it != checked.end()) return it->second;
            Result<std::string> full = loader.ResolveAsset(path);
            if (full) checked.emplace(path, *full);
            return full;
        }
        SceneLoader& loader;
        std::unordered_map<std::string, std::string> checked;
    };

    // On a worker: sets the fields that load alone and defers the others; an unknown field or a
    // bad value is noted (the serial pass words it).
    static void SetOwnFields(const PendingFields& p, Share& share) {
        const TypeInfo& type = p.component->Type();
        for (JsonValue value : p.fields) {
            const FieldInfo* f = type.FindField(value.Key());
            if (!f || f->notSerialized) {
                share.errors.emplace_back("unknown field");
                return;
            }
            if (!f->loadsAlone) {
                share.deferred.push_back({p.component, f, value});
                continue;
            }
            if (Result<> loaded = f->access->Load(*p.component, value, NoContext()); !loaded) {
                share.errors.emplace_back("bad value");
                return;
            }
        }
    }

    // Fields that load alone never ask their context; this one answers nothing.
    static LoadContext& NoContext() {
        struct None final : LoadContext {
            Result<SceneObject*> ResolveObject(const std::string&) override {
                return platform::Fail("no objects here");
            }
            Result<Component*> ResolveComponent(const JsonValue&, const TypeInfo&) override {
                return platform::Fail("no components here");
            }
            Result<std::string> ResolveAsset(const std::string&) override {
                return platform::Fail("no assets here");
            }
        };
        static None none;
        return none;
    }

    bool Fail(std::string message) {
        errors_.push_back(std::move(message));
        return false;
    }
    void Error(std::string message) {
        errors_.push_back(std::move(message));
    }

    using NameIndex = std::unordered_map<std::string_view, SceneObject*>;
    // The name index of a list of siblings, made on first use; safe from several threads.
    const NameIndex& IndexOf(const std::vector<std::unique_ptr<SceneObject>>& list) {
        // The two top lists, which most paths start in, are indexed before the threads start.
        if (&list == &roots_ && rootsIndex_) return *rootsIndex_;
        if (&list == &templates_ && templatesIndex_) return *templatesIndex_;
        {
            std::shared_lock read(indexLock_);
            if (auto it = nameIndex_.find(&list); it != nameIndex_.end()) return it->second;
        }
        std::unique_lock write(indexLock_);
        auto [it, fresh] = nameIndex_.try_emplace(&list);
        if (fresh)
            for (auto& o : list) it->second.emplace(o->name_, o.get());
        return it->second;
    }

    // Finds a path in the objects being built. Each list of siblings gets a name index on first
    // use, so a file with thousands of references stays linear; the first of equal names wins.
    SceneObject* Walk(std::vector<std::unique_ptr<SceneObject>>& list, std::string_view path) {
        SceneObject* found = nullptr;
        auto* current = &list;
        while (!path.empty()) {
            path.remove_prefix(1);
            size_t end = path.find('/');
            std::string_view name = path.substr(0, end);
            const auto& index = IndexOf(*current);
            auto it = index.find(name);
            if (it == index.end()) return nullptr;
            found = it->second;
            current = &found->children_;
            path = end == std::string_view::npos ? std::string_view() : path.substr(end);
        }
        return found;
    }

    void BuildList(JsonValue doc, const char* key, SceneRole role,
                   std::vector<std::unique_ptr<SceneObject>>& out, Sink& sink) {
        JsonValue list = doc.Find(key);
        if (!list) return;
        if (!list.IsArray())
            return sink.Error(file_ + ": \"" + key + "\" must be a list of objects");
        for (JsonValue j : list)
            if (auto o = BuildObject(j, role, nullptr, true, sink)) out.push_back(std::move(o));
    }

    // Paths for messages come from the parent chain, which is in place while an object is
    // built; nothing is spent on them while all is well.
    // Runs on worker threads too: it reads the file's values and the kinds' tables and writes
    // only to what it builds and to `sink`.
    std::unique_ptr<SceneObject> BuildObject(JsonValue j, SceneRole role, SceneObject* parent,
                                             bool isRoot, Sink& sink) {
        JsonValue nameValue = j.Find("name");
        if (!nameValue.IsString()) {
            std::string under = parent                        ? parent->Path()
                                : role == SceneRole::Template ? "template:/"
                                                              : "/";
            sink.Error(file_ + ": an object under \"" + under + "\" needs a \"name\" text");
            return nullptr;
        }
        std::string_view name = nameValue.AsString();
        auto obj = std::unique_ptr<SceneObject>(new SceneObject(engine_, std::string(name), role));
        obj->parent_ = parent;
        auto where = [&] { return file_ + ": object \"" + obj->Path() + "\": "; };
        if (name.find('/') != std::string::npos)
            sink.Error(where() + "a name cannot contain \"/\"");
        for (JsonValue value : j) {
            std::string_view key = value.Key();
            if (key == "name") continue;
            if (key == "active") {
                if (value.IsBool())
                    obj->activeSelf_ = value.AsBool();
                else
                    sink.Error(where() + "\"active\" must be true or false");
            } else if (key == "position") {
                if (Result<> loaded = LoadFloats(&obj->position_.x, 3, value); !loaded)
                    sink.Error(where() + "\"position\": " + loaded.error());
            } else if (key == "rotation") {
                if (value.IsNumber())
                    obj->rotation_ = static_cast<float>(value.AsDouble());
                else
                    sink.Error(where() + "\"rotation\" must be a number of degrees");
            } else if (key == "scale") {
                float s = static_cast<float>(value.AsDouble());
                if (value.IsNumber())
                    obj->scale_ = {s, s, 1};
                else if (Result<> loaded = LoadFloats(&obj->scale_.x, 3, value); !loaded)
                    sink.Error(where() + "\"scale\": " + loaded.error());
            } else if (key == "keepAcrossLoads") {
                if (!value.IsBool())
                    sink.Error(where() + "\"keepAcrossLoads\" must be true or false");
                else if (!isRoot || role != SceneRole::Live)
                    sink.Error(where() + "only a live root object can be kept across loads");
                else
                    obj->keepAcrossLoads_ = value.AsBool();
            } else if (key == "components") {
                if (!value.IsArray()) {
                    sink.Error(where() + "\"components\" must be a list");
                    continue;
                }
                for (JsonValue cj : value) BuildComponent(cj, *obj, sink);
            } else if (key == "children") {
                if (!value.IsArray()) {
                    sink.Error(where() + "\"children\" must be a list");
                    continue;
                }
                for (JsonValue child : value)
                    if (auto c = BuildObject(child, role, obj.get(), false, sink))
                        obj->children_.push_back(std::move(c));
            } else {
                sink.Error(where() + "unknown key \"" + std::string(key) + "\"");
            }
        }
        return obj;
    }

    // The start of a message about a component: file, object path and kind.
    std::string ComponentWhere(const SceneObject& obj, const std::string* kind) const {
        std::string where = file_ + ": object \"" + obj.Path() + "\": ";
        if (kind) where += "component " + *kind + ": ";
        return where;
    }

    void BuildComponent(JsonValue cj, SceneObject& obj, Sink& sink) {
        JsonValue kindValue = cj.Find("component");
        if (!kindValue.IsString())
            return sink.Error(ComponentWhere(obj, nullptr) +
                              "a component entry needs a \"component\" kind name");
        std::string kind(kindValue.AsString());
        const TypeInfo* type = TypeRegistry::Find(kind);
        if (!type)
            return sink.Error(ComponentWhere(obj, nullptr) + "unknown component kind \"" + kind +
                              "\"");
        if (!type->factory)
            return sink.Error(ComponentWhere(obj, nullptr) + "component kind \"" + kind +
                              "\" is abstract and cannot be placed");
        auto c = type->factory();
        c->object_ = &obj;
        for (JsonValue value : cj) {
            std::string_view key = value.Key();
            if (key == "component") continue;
            if (key == "enabled") {
                if (value.IsBool())
                    c->enabled_ = value.AsBool();
                else
                    sink.Error(ComponentWhere(obj, &type->name) +
                               "\"enabled\" must be true or false");
            } else if (key == "fields") {
                if (!value.IsObject())
                    sink.Error(ComponentWhere(obj, &type->name) +
                               "\"fields\" must be an object of field names and values");
                else
                    sink.pending.push_back({c.get(), value});
            } else {
                sink.Error(ComponentWhere(obj, &type->name) + "unknown key \"" + std::string(key) +
                           "\" (expected \"component\", \"enabled\" and \"fields\")");
            }
        }
        obj.components_.push_back(std::move(c));
    }

    void SetFields(const PendingFields& p) {
        const TypeInfo& type = p.component->Type();
        for (JsonValue value : p.fields) {
            std::string_view name = value.Key();
            const FieldInfo* f = type.FindField(name);
            if (!f || f->notSerialized) {
                Error(ComponentWhere(p.component->Object(), &type.name) + "unknown field \"" +
                      std::string(name) + "\"");
                continue;
            }
            if (Result<> loaded = f->access->Load(*p.component, value, *this); !loaded)
                Error(ComponentWhere(p.component->Object(), &type.name) + "field \"" +
                      std::string(name) + "\": " + loaded.error());
        }
    }

    Engine& engine_;
    std::string file_;
    JsonDoc doc_;  // the values that pendingFields_ points at live here
    std::unordered_map<std::string, std::string> checkedAssets_;
    std::vector<std::string> errors_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<std::unique_ptr<SceneObject>> templates_;
    std::vector<PendingFields> pendingFields_;
    // Look-ups a large scene makes from several threads at once.
    std::unordered_map<const void*, NameIndex> nameIndex_;
    std::shared_mutex indexLock_;
    const NameIndex* rootsIndex_ = nullptr;
    const NameIndex* templatesIndex_ = nullptr;
    std::mutex assetLock_;
};

Result<> Engine::LoadScene(const std::string& path, bool runCreation) {
    SceneLoader loader(*this, path);
    if (!loader.Parse()) return Fail(std::move(loader.Errors()));
    loader.Commit(runCreation);
    return {};
}

Result<> Engine::CheckScene(const std::string& path) {
    SceneLoader loader(*this, path);
    loader.InspectAssets();
    if (!loader.Parse()) return Fail(std::move(loader.Errors()));
    return {};
}

void Engine::SwapScene(const std::string& path) {
    SceneLoader loader(*this, path);
    if (!loader.Parse()) {
        for (auto& e : loader.Errors()) Log::Error("[scene] " + e);
        Log::Error("[scene] " + path + " was not loaded; the current scene stays");
        return;
    }
    for (auto& r : roots_)
        if (!r->destroyed_ && !r->keepAcrossLoads_) Destroy(r.get());
    for (auto& t : templates_)
        if (!t->destroyed_) Destroy(t.get());
    FreeDestroyed();
    loader.Commit();
}

}  // namespace platform
