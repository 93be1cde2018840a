// platform/shooter/GameSettings.cpp
#include "platform/shooter/GameSettings.h"

#include "platform/app/AppServices.h"
#include "platform/app/StoredSettings.h"
#include "platform/core/World.h"

// Holds the player's settings in memory and writes changes through to the stored settings. The
// constructor reads each key once, with a default for a missing one; afterwards the getters use
// the members, and each setter updates its member before store writes and saves.
GameSettings::GameSettings(World& world) : WorldSystem(world) {
    StoredSettings& s = world.system<AppServices>().storedSettings();
    m_difficulty = s.getInt(kDifficultyKey, 1);
    m_damageIndication = s.getInt(kDamageIndicationKey, 0);
    // Any stored value other than 0 counts as shown; the setter writes only 1 or 0.
    m_crosshair = s.getInt(kCrosshairKey, 1) != 0;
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
