// shooter/IWeaponView.h — what the framework's weapons manager and base weapon need of the
// first-person weapon view that the kit layer supplies: its animations and its class-wide state.
#pragma once

class IWeaponView {
public:
    virtual ~IWeaponView() = default;
    virtual void PlayFireAnimation() = 0;
    virtual void DropinAnimation() = 0;
    virtual void DropoutAnimation() = 0;
    /// A zoom transition or a weapon change is under way (class-wide).
    virtual bool viewBusy() const = 0;
    /// The active view leaves the ironsight (class-wide; nothing unless zoomed and at rest).
    virtual void unzoomActive() = 0;
    /// Every weapon view back to rest (class-wide).
    virtual void resetAll() = 0;
};
