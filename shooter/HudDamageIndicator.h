// shooter/HudDamageIndicator.h — the HUD's hit marker: a short flash that tells the player
// a shot of his did damage.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class Image;
class World;

class HudDamageIndicator : public Component {
public:
    Ref<Image> image;          ///< shown while the marker is up; may be empty (headless HUDs)
    float showTime = 0.25f;    ///< seconds of scaled time the marker stays up after a hit
    int shownCount = 0;        ///< hits marked so far (the HUD's own statistics)

    static void describe(TypeBuilder<HudDamageIndicator>& t);

    /// The first active indicator of the world, or nullptr.
    static HudDamageIndicator* find(World& world);
    /// Puts the marker up (again) for showTime seconds.
    void Show();
    bool showing() const { return m_left > 0; }

protected:
    void start() override;
    void update() override;

private:
    float m_left = 0;
};
