// platform/ui/UiSystem.cpp
#include "platform/ui/UiSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/JoystickBase.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

void UiSystem::setScreenSize(int width, int height) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
}

void UiSystem::render() {
    // A component enabled late in the frame starts before it is first asked to draw.
    world().flushStarts();
    performElementClicks();
    buildDrawList();
    runGuiPass();
}

void UiSystem::buildDrawList() {
    m_drawList.clear();
    m_controls.clear();
    std::vector<Canvas*> canvases;
    for (Canvas* c : world().findComponents<Canvas>())
        if (c->visible()) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    const Vec2 screen = screenSize();
    for (Canvas* canvas : canvases) {
        const int order = canvas->sortOrder;
        std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            Rect rect = UiRect::layoutOf(o, screen);
            for (auto& comp : o.components()) {
                Component* c = comp.get();
                if (!c->isActiveAndEnabled()) continue;
                if (auto* label = dynamic_cast<TextLabel*>(c)) {
                    DrawItem item;
                    item.kind = DrawItem::Kind::Label;
                    item.rect = rect;
                    item.canvasOrder = order;
                    item.color = label->color;
                    item.text = label->text;
                    item.fontSize = label->fontSize;
                    item.alignment = label->alignment;
                    item.source = Ref<Component>(c);
                    m_drawList.push_back(std::move(item));
                } else if (auto* image = dynamic_cast<Image*>(c)) {
                    DrawItem item;
                    item.kind = DrawItem::Kind::Image;
                    item.rect = rect;
                    item.canvasOrder = order;
                    item.color = image->color;
                    item.sprite = image->sprite;
                    item.fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
                    item.source = Ref<Component>(c);
                    m_drawList.push_back(std::move(item));
                } else if (auto* slider = dynamic_cast<Slider*>(c)) {
                    DrawItem item;
                    item.kind = DrawItem::Kind::Slider;
                    item.rect = rect;
                    item.canvasOrder = order;
                    item.fill = slider->normalizedValue();
                    item.source = Ref<Component>(c);
                    m_drawList.push_back(std::move(item));
                } else if (dynamic_cast<JoystickBase*>(c) || dynamic_cast<OnScreenButton*>(c) ||
                           dynamic_cast<Button*>(c)) {
                    m_controls.emplace_back(c);
                }
            }
            for (const SceneObject* k : o.children())
                if (!k->getComponent<Canvas>()) walk(*k);  // a nested canvas is drawn as its own
        };
        walk(canvas->object());
    }
}

void UiSystem::performElementClicks() {
    for (const std::string& path : world().input().elementClicks()) {
        SceneObject* o = world().findPath(path);
        Button* b = o ? o->getComponent<Button>() : nullptr;
        if (!b) {
            Log::error(fmt::format("input: no button at '{}' to click", path));
            continue;
        }
        if (!b->click()) Log::warning(fmt::format("input: the button '{}' is switched off; the click did nothing", path));
    }
}

void UiSystem::runGuiPass() {
    Input& input = world().input();
    if (input.getMouseButtonUp(0) && input.cursorLockState() != CursorLockMode::Locked) {
        Vec2 p = input.mousePosition();
        m_gui.queueClick({p.x, float(m_height) - p.y});
    }
    m_gui.beginPass(m_width, m_height);
    // The world keeps the components that override onGui in a list of their own.
    world().runGuiPass(m_gui);
    m_gui.endPass();
}

Component* UiSystem::controlAt(Vec2 screenPos) const {
    const Vec2 screen = screenSize();
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        Component* c = it->get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* b = dynamic_cast<Button*>(c); b && !b->interactable) continue;
        if (UiRect::layoutOf(c->object(), screen).contains(screenPos)) return c;
    }
    return nullptr;
}

bool UiSystem::pointerDown(int pointerId, Vec2 screenPos) {
    pointerUp(pointerId, screenPos);  // a pointer id that never came up lets go first
    Component* c = controlAt(screenPos);
    if (!c) return false;
    m_captured[pointerId] = Ref<Component>(c);
    if (auto* j = dynamic_cast<JoystickBase*>(c)) j->pointerDown(screenPos);
    if (auto* b = dynamic_cast<OnScreenButton*>(c)) b->press();
    return true;
}

void UiSystem::pointerMove(int pointerId, Vec2 screenPos) {
    auto it = m_captured.find(pointerId);
    if (it == m_captured.end()) return;
    if (auto* j = dynamic_cast<JoystickBase*>(it->second.get())) j->drag(screenPos);
}

void UiSystem::pointerUp(int pointerId, Vec2 screenPos) {
    auto it = m_captured.find(pointerId);
    if (it == m_captured.end()) return;
    Ref<Component> held = it->second;
    m_captured.erase(it);
    Component* c = held.get();
    if (!c) return;  // the control went away while held
    if (auto* j = dynamic_cast<JoystickBase*>(c)) j->pointerUp();
    if (auto* b = dynamic_cast<OnScreenButton*>(c)) b->release();
    if (auto* b = dynamic_cast<Button*>(c))
        if (UiRect::layoutOf(b->object(), screenSize()).contains(screenPos)) b->click();
}
