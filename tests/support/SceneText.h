// tests/support/SceneText.h — a scene written in a test as JSON text, built into a world the way a
// scene load builds it.
#pragma once
#include <string>
#include <string_view>

class Assets;
class World;

/// Builds the scene file `text` (named `fileName` in error lines) into `world` with `assets`: staged,
/// made live, and the world's systems told a scene was loaded, as a scene load does. False with
/// `error` set ("file: json-path: what is wrong", or the parser's line for text that is not JSON)
/// when refused; a refused scene leaves nothing behind.
bool loadSceneText(World& world, Assets& assets, std::string_view text, const std::string& fileName,
                   std::string& error);
