// platform/input/DesktopInput.cpp — placeholder until the desktop mapping lands: maps nothing.
#include "platform/input/DesktopInput.h"

struct DesktopInput::Impl {};

DesktopInput::DesktopInput() = default;
DesktopInput::~DesktopInput() = default;
void DesktopInput::beginFrame(World&) {}
void DesktopInput::handleEvent(const void*, World&) {}
void DesktopInput::applyCursor(void*, World&) {}
