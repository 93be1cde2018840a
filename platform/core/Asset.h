// platform/core/Asset.h — files the data refers to by name (templates, sounds, sprites, animator
// controllers), loaded once per run and shared.
//
// A data file names an asset by a relative path ("sounds/glock_shot.wav"); it is looked up in each
// asset root in turn (the data folder, then the generated-assets folder). Paths that are absolute or
// climb out of the roots with ".." are refused.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

class Asset {
public:
    virtual ~Asset() = default;
    std::string path;  ///< as the data names it
};

class Assets {
public:
    Assets() = default;
    explicit Assets(std::vector<std::filesystem::path> roots) : m_roots(std::move(roots)) {}

    const std::vector<std::filesystem::path>& roots() const { return m_roots; }
    void setRoots(std::vector<std::filesystem::path> roots) { m_roots = std::move(roots); }

    /// The file a relative asset path names, or an empty path with `error` set.
    std::filesystem::path resolve(std::string_view relativePath, std::string& error) const;

    /// Loads (or returns the cached) asset of type A. A provides
    ///   static std::shared_ptr<A> loadAsset(Assets&, const std::string& path,
    ///                                       const std::filesystem::path& file, std::string& error);
    template <class A>
    std::shared_ptr<A> load(std::string_view relativePath, std::string& error) {
        auto key = std::make_pair(std::type_index(typeid(A)), std::string(relativePath));
        if (auto it = m_cache.find(key); it != m_cache.end()) return std::static_pointer_cast<A>(it->second);
        if (m_loading.count(key)) {
            // Appended piece by piece: a chain of operator+ trips GCC 12's -Wrestrict false positive.
            error.assign(1, '\'').append(relativePath).append("' refers to itself");
            return nullptr;
        }
        auto file = resolve(relativePath, error);
        if (file.empty()) return nullptr;
        m_loading.insert({key, true});
        std::shared_ptr<A> asset = A::loadAsset(*this, std::string(relativePath), file, error);
        m_loading.erase(key);
        if (!asset) return nullptr;
        asset->path = std::string(relativePath);
        m_cache[key] = asset;
        return asset;
    }

    /// Registers an asset made in code (tests, generated content) under a path.
    template <class A>
    void put(const std::string& relativePath, std::shared_ptr<A> asset) {
        asset->path = relativePath;
        m_cache[{std::type_index(typeid(A)), relativePath}] = std::move(asset);
    }

    void clear() { m_cache.clear(); }

private:
    std::vector<std::filesystem::path> m_roots;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> m_cache;
    std::map<std::pair<std::type_index, std::string>, bool> m_loading;
};
