// platform/ui/Slider.h — a value between a minimum and a maximum shown as a filled bar (the
// experience bar, settings sliders).
//
// The value is always read within [minValue, maxValue]: setValue clamps, and a value read from a
// scene file or left behind by a change of the limits is clamped when read.
#pragma once
#include <functional>

#include "platform/core/Component.h"

template <class T>
class TypeBuilder;

class Slider : public Component {
public:
    static void describe(TypeBuilder<Slider>& t);

    float minValue = 0;
    float maxValue = 1;

    /// The value, within [minValue, maxValue] (minValue when the limits are crossed).
    float value() const;
    /// Sets the value, clamped to the limits; calls onValueChanged when the value read changes.
    void setValue(float v);
    /// Sets the value without calling onValueChanged.
    void setValueWithoutNotify(float v);
    /// Where the value lies between the limits, 0..1 (0 when the limits are equal).
    float normalizedValue() const;

    /// Called with the new value after setValue changed it. Code-only (not saved in scenes).
    std::function<void(float)> onValueChanged;

private:
    float clamped(float v) const;
    float m_value = 0;
};
