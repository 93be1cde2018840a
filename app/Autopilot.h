// app/Autopilot.h — the bot that plays headless runs (--autopilot) through the virtual input only,
// as a person would. Until the game has something to play it only watches.
#pragma once

class World;

class Autopilot {
public:
    /// Called before each frame; feeds the world's input.
    void beforeFrame(World& world);
};
