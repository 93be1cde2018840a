// tools/assetgen/WeaponModels.h — the first-person firearms with their arms and clips.
//
// Every weapon is modelled in its weapon object's own space (the player template's Glock, AKM,
// MP5K and M870 objects; the kit range's Pivot/Model objects): origin where that object sits,
// barrel along +z, the shoot point where the template puts it. Moving parts are nodes of their
// own — "Gun" (the whole firearm, for recoil and the reload's tilt), "Slide" or "Bolt",
// "Magazine", "Trigger", "Pump", "Shell" — and the arms are skinned to ArmRig's skeleton.
//
// The clips are named as the weapon's animator states ("FPSHand|Reload" …) or the kit's
// animation clips ("fire", "reload") with the same lengths, and what they show happens at the
// controller's event times: the magazine leaves the well at OnMagOut, seats at OnMagIn, the slide
// or bolt goes home at OnBoltPulled, the pump runs back at OnPump, a shell goes in at
// OnAmmoInsertion.
#pragma once
#include "tools/assetgen/ModelKit.h"

#include <string>
#include <vector>

struct ClipPlan {
    std::string name;
    float length = 0.0f;
};

struct WeaponModel {
    std::string file;  ///< e.g. "models/glock.glb"
    Model model;
};

/// The weapon models in file order: glock, akm, mp5k, m870, kit_rifle, kit_shotgun, kit_pistol.
std::vector<WeaponModel> buildWeaponModels();

/// The clips each weapon file carries (name and length), as its controller or kit data lists them.
const std::vector<ClipPlan>& weaponClips(const std::string& file);
