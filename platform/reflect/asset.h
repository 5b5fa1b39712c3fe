#pragma once
// AssetRef<T>: a field that names a file under the content folder. The scene loader checks that
// the file exists; the asset itself is made the first time it is used, so start-up does not
// grow with the number of assets a scene names.
#include <memory>
#include <string>

#include "platform/core/log.h"

namespace platform {

template <class T>
class AssetRef {
  public:
    AssetRef() = default;
    AssetRef(std::string path, std::string fullPath)
        : path_(std::move(path)), full_(std::move(fullPath)) {}
    explicit AssetRef(std::shared_ptr<T> loaded) : loaded_(std::move(loaded)), tried_(true) {}

    bool IsSet() const { return !path_.empty() || loaded_; }
    const std::string& Path() const { return path_; }
    const std::string& FullPath() const { return full_; }

    // The asset, loading it on first use; a file that fails to load logs one error and reads
    // as none.
    T* Get() const {
        if (!tried_) {
            tried_ = true;
            auto loaded = T::LoadAsset(full_);
            if (loaded)
                loaded_ = std::move(loaded).value();
            else
                Log::Error("[assets] cannot load " + path_ + ": " + loaded.error());
        }
        return loaded_.get();
    }
    std::shared_ptr<T> Shared() const {
        Get();
        return loaded_;
    }
    bool operator==(const AssetRef& o) const {
        return path_ == o.path_ && (!path_.empty() || loaded_ == o.loaded_);
    }

  private:
    std::string path_;
    std::string full_;
    mutable std::shared_ptr<T> loaded_;
    mutable bool tried_ = false;
};

}  // namespace platform
