// shooter/GameSettings.h — the shooter framework's player settings: difficulty level,
// damage indication and whether the crosshair is shown. They live in the stored settings, so a
// choice made in the options menu holds for the next run too.
#pragma once
#include "platform/core/WorldSystem.h"

class World;

class GameSettings : public WorldSystem {
public:
    explicit GameSettings(World& world);

    /// The world's settings (read from the stored settings on first use).
    static GameSettings& of(World& world);

    /// 0 Easy, 1 Normal, 2 Hard, 3 Delta, 4 Extreme; other stored values are kept as they are.
    int difficultyLevel() const { return m_difficulty; }
    /// 0 only when the player damages a non-player character, 1 whenever the player damages
    /// anything, any other value never.
    int damageIndication() const { return m_damageIndication; }
    bool crosshairShown() const { return m_crosshair; }

    /// Each setter changes the value and saves the stored settings.
    void setDifficultyLevel(int level);
    void setDamageIndication(int mode);
    void setCrosshairShown(bool shown);

    static constexpr const char* kDifficultyKey = "difficultyLevel";
    static constexpr const char* kDamageIndicationKey = "damageIndication";
    static constexpr const char* kCrosshairKey = "crosshairShown";

private:
    void store(const char* key, int value);
    int m_difficulty = 1;
    int m_damageIndication = 0;
    bool m_crosshair = true;
};
