// platform/ui/OnScreenButton.h — a touch button that holds a virtual input button ("Jump", "Shoot",
// "Ammo") for as long as it is pressed, as a key would. Game code reads the virtual button and never
// knows the difference between this and a keyboard.
#pragma once
#include <string>

#include "platform/core/Component.h"

template <class T>
class TypeBuilder;

class OnScreenButton : public Component {
public:
    static void describe(TypeBuilder<OnScreenButton>& t);

    /// The virtual input button fed ("Jump").
    std::string buttonName;

    /// Holds the virtual button (seen as down from the next frame). Ignored when not active and
    /// enabled, or when already pressed.
    void press();
    /// Releases it (seen as up the next frame). Ignored when not pressed.
    void release();
    bool pressed() const { return m_pressed; }

protected:
    /// A button switched off while held lets go, so the virtual button never sticks.
    void onDisable() override;

private:
    bool m_pressed = false;
    std::string m_fedName;  ///< the name pressed, in case buttonName changes while held
};
