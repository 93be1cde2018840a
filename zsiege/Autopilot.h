// zsiege/Autopilot.h — the bot that plays headless runs (--autopilot) through the virtual input only,
// as a person would: it turns toward the nearest zombie it can see, aims and shoots when the
// zombie is under the crosshair, reloads an empty magazine, and walks away (along the navigation
// mesh) from zombies that come too close. It reads what a player sees: the scene, the labels and
// the weapon in hand. Between fights it shops: ammunition when the reserve runs low, a firearm and
// upgrades when it can pay; once the level's exit opens it walks into it.
//
// It is also cheap: a person glances at the scene a few times a second, and so does the bot. The
// scene-wide searches (zombies, shops, the exit, the player) and the sight lines run at the glance
// rate; each frame only follows the handles they found.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

class World;
class SceneObject;
class WeaponBase;
class FirstPersonController;
class Transform;
class WeaponManager;
class HealthManager;
class Collider;
class TextLabel;
class KitAutopilot;
class SceneChangerScript;
class BoxPicker;
class Shop;

class Autopilot {
public:
    /// Metres: zombies nearer than this make the bot walk away.
    float tooClose = 7;
    /// Degrees per second the bot turns at most (a quick thumb on a touch screen).
    float maxTurnRate = 300;
    /// Degrees off the target below which the bot aims down the sights.
    float aimCone = 10;

    /// Called before each frame; feeds the world's input.
    void beforeFrame(World& world);

    /// Kills made by the players the bot has played so far (their weapons' kill counts).
    int kills() const { return m_killsBanked + m_killsNow; }
    int shots() const { return m_shots; }
    int reloads() const { return m_reloads; }
    int purchases() const { return m_purchases; }
    /// One line for the end of a run.
    std::string summary() const;

private:
    struct Zombie {
        SceneObject* object;
        Vec3 aimPoint;
        float distance;
        bool visible;
    };
    /// A zombie seen at the last glance; positions are read again each frame.
    struct Seen {
        Ref<SceneObject> object;
        Ref<HealthManager> health;
        Ref<Collider> collider;
        bool visible = false;
    };
    /// An interface label found once per scene by its path.
    struct Label {
        const char* path;
        Ref<TextLabel> label;
    };

    void releaseAll(World& world);
    void adoptPlayer(World& world, SceneObject* player);
    /// The zombies in range this frame (a list the bot keeps, filled anew).
    const std::vector<Zombie>& findZombies(World& world, SceneObject& player, Vec3 eye, bool glance);
    /// The label's text; empty without the label.
    const std::string& labelText(World& world, Label& label);
    void turnToward(World& world, FirstPersonController& fpc, SceneObject& player, Transform& eye,
                    const Zombie* target);
    void fightWith(World& world, SceneObject& player, WeaponBase* weapon, Transform& eye, const Zombie* target);
    void walk(World& world, SceneObject& player, const std::vector<Zombie>& zombies);
    bool planRetreat(World& world, Vec3 feet, const std::vector<Zombie>& zombies);
    void reportHud(World& world);
    void reportScreen(World& world);
    /// Where the bot wants to be between fights: the open exit, or the shop point it means to buy
    /// from (empty when it has no errand).
    SceneObject* chooseErrand(World& world, SceneObject& player, WeaponBase* weapon, WeaponManager* slots);
    /// The spot in front of a shop point (along its forward axis) or the exit's centre.
    static Vec3 standSpot(SceneObject& errand);
    /// Walks along the navigation mesh toward `goal`; true once there.
    bool walkTo(World& world, SceneObject& player, Vec3 goal);

    /// Plays scenes of the shooter framework's player instead (the kit's range).
    std::shared_ptr<KitAutopilot> m_kit;
    Ref<SceneObject> m_player;
    int m_killsBanked = 0;
    int m_killsNow = 0;
    int m_shots = 0;
    int m_reloads = 0;
    int m_lastLoaded = -1;
    Ref<WeaponBase> m_lastWeapon;
    bool m_wasReloading = false;
    std::vector<Vec3> m_path;
    double m_replanAt = 0;
    bool m_retreating = false;
    int m_purchases = 0;
    Ref<SceneObject> m_errand;
    std::vector<Vec3> m_errandPath;
    double m_errandReplanAt = 0;
    double m_nextPurchaseAt = 0;
    int m_framesPlayed = 0;  ///< frames with the current player
    long long m_frame = 0;   ///< frames the bot has been called for
    bool m_glance = false;   ///< this frame looks at the whole scene
    std::vector<Seen> m_seen;
    std::vector<Zombie> m_zombies;                 ///< findZombies' answer, kept for its storage
    // The glances' scene-wide look-ups, kept for their storage.
    std::vector<HealthManager*> m_healthScratch;
    std::vector<SceneChangerScript*> m_changerScratch;
    std::vector<BoxPicker*> m_boxScratch;
    std::vector<Shop*> m_shopScratch;
    std::vector<Ref<WeaponBase>> m_weapons;  ///< the current player's, for his kill count
    Ref<SceneObject> m_chosenErrand;         ///< the errand of the last glance (may be empty)
    Label m_fundLabel{"UI/InGameUI/CharacterStatus/FundText", {}};
    Label m_levelLabel{"UI/InGameUI/CharacterStatus/LevelText", {}};
    Label m_expLabel{"UI/InGameUI/CharacterStatus/ExpText", {}};
    Label m_shopLabel{"UI/InGameUI/Info/ShopText", {}};
    Label m_countdownLabel{"UI/InGameUI/StartupText", {}};
    std::string m_fund, m_level, m_exp;
    std::string m_countdown, m_guiText;
    std::string m_guiScratch;  ///< this frame's screen text, written in place
};
