// shooter/GameSettings.cpp
#include "shooter/GameSettings.h"

#include <fmt/format.h>

#include "platform/app/AppServices.h"
#include "platform/app/StoredSettings.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

/// The stored integer under `key`, or `fallback`: absent quietly, with one warning naming the key
/// when the file holds something else there ("nan", 1.5, a number beyond an int).
int readInt(const StoredSettings& s, const char* key, int fallback) {
    if (!s.hasKey(key)) return fallback;
    if (s.holdsInt(key)) return s.getInt(key, fallback);
    Log::warning(fmt::format("settings: {}: expected an integer; using the default, {}", key, fallback));
    return fallback;
}

}  // namespace

GameSettings::GameSettings(World& world) : WorldSystem(world) {
    StoredSettings& s = world.system<AppServices>().storedSettings();
    m_difficulty = readInt(s, kDifficultyKey, 1);
    m_damageIndication = readInt(s, kDamageIndicationKey, 0);
    m_crosshair = readInt(s, kCrosshairKey, 1) != 0;
}

GameSettings& GameSettings::of(World& world) { return world.system<GameSettings>(); }

void GameSettings::store(const char* key, int value) {
    StoredSettings& s = world().system<AppServices>().storedSettings();
    s.setInt(key, value);
    s.save();
}

void GameSettings::setDifficultyLevel(int level) {
    m_difficulty = level;
    store(kDifficultyKey, level);
}

void GameSettings::setDamageIndication(int mode) {
    m_damageIndication = mode;
    store(kDamageIndicationKey, mode);
}

void GameSettings::setCrosshairShown(bool shown) {
    m_crosshair = shown;
    store(kCrosshairKey, shown ? 1 : 0);
}
