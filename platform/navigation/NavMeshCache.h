// platform/navigation/NavMeshCache.h — private to platform/navigation: baked navigation meshes kept
// in the user's cache folder, so that a level loads without building its mesh again.
//
// A baked mesh is Detour's tile data as built, stored under a key that hashes everything the build
// depends on: the builder's input (triangles, their pieces and fills), the build settings, this
// file format and Detour's data version. A changed level or changed settings give another key, so
// the old file is simply not found; a file under the right key that is damaged, cut short, of
// another format or another key is refused with a reason, and the caller builds afresh (and says
// so once). Files go to $XDG_CACHE_HOME/zsiege/navmesh (else ~/.cache/zsiege/navmesh), written to
// a temporary name and renamed, so a reader never sees half a file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/navigation/NavMeshBuilder.h"

namespace nav_cache {

/// The key of a build: the builder's input and the settings (see the file comment).
std::uint64_t keyOf(const NavMeshBuilder& builder, const NavMeshBuildSettings& settings);

/// Where the mesh of `key` is kept; empty when the user has no cache folder.
std::string pathFor(std::uint64_t key);

/// What a baked mesh must agree with besides its key: the settings it was built with and the
/// bounds of the builder's input.
struct Expected {
    const NavMeshBuildSettings* settings = nullptr;
    Vec3 boundsMin, boundsMax;
};

/// The baked mesh of `key` from `path`. Null when there is no file (`problem` empty) or when the
/// entry is unusable (`problem` says why). Every count, offset and index of the file is checked
/// before Detour sees it (NavTileCheck.h). `blocked` is set when the entry is no file or cannot be
/// read (a folder, no permission): a new bake could not replace it.
NavMeshBuilder::MeshPtr load(const std::string& path, std::uint64_t key, const Expected& expected,
                             NavMeshBuilder::Stats& stats, std::string& problem, bool& blocked);

/// Bakes `mesh` to `path`; false (with `problem`) when the file cannot be written.
bool store(const std::string& path, std::uint64_t key, const dtNavMesh& mesh, const NavMeshBuilder::Stats& stats,
           std::string& problem);

/// Removes the temporary files of writers killed before their rename from `folder` (only those of
/// processes that are gone).
void sweepTemporaries(const std::filesystem::path& folder);

}  // namespace nav_cache
