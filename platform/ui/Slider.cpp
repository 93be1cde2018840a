// platform/ui/Slider.cpp
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TypeRegistry.h"

// Keeps a number within two limits and reports its changes. The limits are public and can move
// after the value was stored, so clamped() runs on writing and again on reading.
void Slider::describe(TypeBuilder<Slider>& t) {
    t.name("Slider")
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::m_value);
}
ZS_COMPONENT(Slider);

float Slider::clamped(float v) const {
    // std::clamp is undefined for crossed limits and would let NaN through, so both cases give
    // minValue.
    if (maxValue < minValue || std::isnan(v)) return minValue;
    return std::clamp(v, minValue, maxValue);
}

float Slider::value() const { return clamped(m_value); }

void Slider::setValue(float v) {
    float before = value();
    m_value = clamped(v);
    if (m_value != before && onValueChanged) onValueChanged(m_value);
}

void Slider::setValueWithoutNotify(float v) { m_value = clamped(v); }

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. With limits 10 and 30, a value of 15 gives 0.25.
    if (maxValue <= minValue) return 0;
    return (value() - minValue) / (maxValue - minValue);
}
