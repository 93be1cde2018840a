// kit/IHealth.h — what a hit zone and the interface need of a health: its bounds, its state and the
// two ways of changing it.
#pragma once

namespace Fieldcraft {

class IHealth {
public:
    virtual ~IHealth() = default;
    virtual bool Immortal() const = 0;
    virtual void setImmortal(bool value) = 0;
    virtual int MaxHealth() const = 0;
    virtual void setMaxHealth(int value) = 0;
    virtual int CurrentHealth() const = 0;
    virtual bool Regeneration() const = 0;
    virtual void setRegeneration(bool value) = 0;
    virtual int RegAmount() const = 0;
    virtual void setRegAmount(int value) = 0;
    virtual float RegDelay() const = 0;
    virtual void setRegDelay(float value) = 0;
    virtual float RegInterval() const = 0;
    virtual void setRegInterval(float value) = 0;
    virtual int HealthInPercent() const = 0;
    virtual bool isFull() const = 0;
    virtual bool IncrementHealth(int amount) = 0;
    virtual bool DecrementHealth(int damage) = 0;
};

}  // namespace Fieldcraft
