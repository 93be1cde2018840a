// platform/ui/UiDrawer.cpp — placeholder until the ImGui drawer lands: draws nothing.
#include "platform/ui/UiDrawer.h"

struct UiDrawer::Impl {};

UiDrawer::UiDrawer() = default;
UiDrawer::~UiDrawer() = default;
bool UiDrawer::init(void*, void*, std::string&) { return true; }
void UiDrawer::shutdown() {}
void UiDrawer::processEvent(const void*) {}
void UiDrawer::draw(World&, int, int) {}
