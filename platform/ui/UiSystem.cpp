// platform/ui/UiSystem.cpp
#include "platform/ui/UiSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/core/LoadContext.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/JoystickBase.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

// Flattens the visible canvases into a draw list on each render() and routes pointer presses and
// gamepad focus to the controls met on that walk. render() performs the queued clicks before it
// builds the list, so what a click changes is already in that frame's picture. The walk also fills
// m_controls, which hit testing and focus read afterwards, so a control that has not been through
// a render cannot be pressed or focused. Between pointerDown and pointerUp a control is held per
// pointer id in m_captured. Positions are y-up here; the GUI pass alone gets them flipped.
void UiSystem::setScreenSize(int width, int height) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
}

float UiSystem::windowScale(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    return std::min(float(width) / float(kReferenceWidth), float(height) / float(kReferenceHeight));
}

void UiSystem::fitToWindow(int width, int height) {
    const float scale = windowScale(width, height);
    // Dividing both sides by one scale keeps the window's proportions, and before rounding the
    // layout's area equals the reference area. An empty window has scale 1 and ends up clamped to
    // at least one pixel a side.
    setScreenSize(int(std::lround(float(width) / scale)), int(std::lround(float(height) / scale)));
}

void UiSystem::render() {
    // A component enabled late in the frame starts before it is first asked to draw.
    world().flushStarts();
    performElementClicks();
    buildDrawList();
    runGuiPass();
}

// Hands out the next slot and grows the list only when the slots of earlier frames are used up.
// The reference holds only until the next call, since emplace_back may move the whole list.
UiSystem::DrawItem& UiSystem::nextItem() {
    if (m_drawCount == m_drawList.size()) {
        ++m_drawCount;
        return m_drawList.emplace_back();
    }
    DrawItem& item = m_drawList[m_drawCount++];
    std::string text = std::move(item.text);  // keeps its buffer for this frame's text
    text.clear();
    // Resets every field, because callers set only those their kind needs; a label must not
    // inherit the sprite or fill of the item that had this slot before.
    item = DrawItem{};
    item.text = std::move(text);
    return item;
}

void UiSystem::buildDrawList() {
    m_drawCount = 0;
    m_controls.clear();
    m_canvases.clear();
    for (const Ref<Canvas>& c : m_allCanvases)
        if (!c.get()) m_canvasListStale = true;  // destroyed since the list was read
    if (m_canvasListStale) {
        m_allCanvases.clear();
        for (Canvas* c : world().findComponents<Canvas>(/*includeInactive=*/true)) m_allCanvases.emplace_back(c);
        m_canvasListStale = false;
    }
    // visible() asks for an active object too, as the scene search without inactive objects did.
    for (const Ref<Canvas>& ref : m_allCanvases)
        if (Canvas* c = ref.get(); c && c->visible()) m_canvases.push_back(c);
    // Stable by sort order, in place: an insertion sort over the handful of canvases a scene has
    // (std::stable_sort takes a buffer from the heap).
    for (std::size_t i = 1; i < m_canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && m_canvases[j]->sortOrder < m_canvases[j - 1]->sortOrder; --j)
            std::swap(m_canvases[j], m_canvases[j - 1]);
    // A menu over the game hides what lies under it (the crosshair, the HUD, on-screen controls):
    // the player sees the menu over the dimmed scene, and no pointer reaches the game's controls.
    m_modalShown = false;
    int modalOrder = 0;
    for (const Canvas* c : m_canvases)
        if (c->modal) {
            modalOrder = m_modalShown ? std::max(modalOrder, c->sortOrder) : c->sortOrder;
            m_modalShown = true;
        }
    if (m_modalShown)
        std::erase_if(m_canvases, [&](const Canvas* c) { return c->sortOrder < modalOrder; });
    const Vec2 screen = screenSize();
    for (Canvas* canvas : m_canvases) {
        // An open dropdown's option list lies over everything else of its canvas.
        m_openLists.clear();
        if (canvas->backdrop.a > 0) {
            DrawItem& item = nextItem();
            item.kind = DrawItem::Kind::Image;
            item.rect = {0, 0, screen.x, screen.y};
            item.canvasOrder = canvas->sortOrder;
            item.color = canvas->backdrop;
            item.source = Ref<Component>(canvas);
        }
        listObject(canvas->object(), canvas->sortOrder, screen, UiRect::layoutOf(canvas->object(), screen));
        for (const DrawItem& option : m_openLists) {
            DrawItem& item = nextItem();
            std::string text = std::move(item.text);
            item = option;
            text.assign(option.text);
            item.text = std::move(text);
        }
    }
    // Spare slots keep no sprite or component alive (their text buffers stay for reuse).
    for (std::size_t i = m_drawCount; i < m_drawList.size(); ++i) {
        m_drawList[i].sprite.reset();
        m_drawList[i].source.reset();
    }
}

// Depth first, an object's own components before its children, so children paint over their
// parent. `rect` is the object's rectangle already worked out by the caller, which saves a climb
// to the root for each element.
void UiSystem::listObject(const SceneObject& o, int order, Vec2 screen, const Rect& rect) {
    if (!o.activeInHierarchy()) return;
    // Returning here drops the whole branch, so the images and labels beneath a touch control
    // vanish with it.
    if (!m_touchControlsShown && (o.getComponent<JoystickBase>() || o.getComponent<OnScreenButton>())) return;
    for (auto& comp : o.components()) {
        Component* c = comp.get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* label = componentCast<TextLabel>(c)) {
            DrawItem& item = nextItem();
            item.kind = DrawItem::Kind::Label;
            item.rect = rect;
            item.canvasOrder = order;
            item.color = label->color;
            item.text.assign(label->text);
            item.fontSize = label->fontSize;
            item.alignment = label->alignment;
            item.source = Ref<Component>(c);
        } else if (auto* image = componentCast<Image>(c)) {
            DrawItem& item = nextItem();
            item.kind = DrawItem::Kind::Image;
            item.rect = rect;
            item.canvasOrder = order;
            item.color = image->color;
            item.sprite = image->sprite;
            item.fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            item.source = Ref<Component>(c);
        } else if (auto* slider = componentCast<Slider>(c)) {
            // A slider is only drawn: it never enters m_controls, so controlAt cannot return it.
            DrawItem& item = nextItem();
            item.kind = DrawItem::Kind::Slider;
            item.rect = rect;
            item.canvasOrder = order;
            item.fill = slider->normalizedValue();
            item.source = Ref<Component>(c);
        } else if (componentCast<JoystickBase>(c) || componentCast<OnScreenButton>(c) || componentCast<Button>(c)) {
            m_controls.emplace_back(c);
        } else if (auto* dropdown = componentCast<Dropdown>(c)) {
            m_controls.emplace_back(c);
            if (dropdown->expanded()) listOptions(*dropdown, rect, order, m_openLists);
        }
    }
    // A nested canvas is skipped because m_canvases holds it in its own right when visible;
    // following it here would list its elements twice and under the wrong sort order.
    for (const SceneObject* k : o.children())
        if (!k->getComponent<Canvas>()) listObject(*k, order, screen, UiRect::layoutIn(*k, rect, screen));
}

Rect UiSystem::optionRect(const Rect& dropdownRect, int index) {
    // Rows hang below the box, y being up: for a box at y 200 and 20 high, option 0 sits at 180
    // and option 1 at 160.
    return {dropdownRect.x, dropdownRect.y - float(index + 1) * dropdownRect.height, dropdownRect.width,
            dropdownRect.height};
}

void UiSystem::listOptions(const Dropdown& dropdown, const Rect& rect, int order, std::vector<DrawItem>& out) const {
    // Half the row's height, but at least 10: a row of 40 gives 20, a row of 16 gives 10 rather
    // than 8.
    const int fontSize = std::max(10, int(rect.height * 0.5f));
    for (int i = 0; i < int(dropdown.options.size()); ++i) {
        DrawItem row;
        row.kind = DrawItem::Kind::Image;
        row.rect = optionRect(rect, i);
        row.canvasOrder = order;
        // The chosen option stands out from the rest of the list.
        row.color = i == dropdown.value() ? Color{0.25f, 0.32f, 0.45f, 0.95f} : Color{0.12f, 0.12f, 0.14f, 0.95f};
        row.source = Ref<Component>(const_cast<Dropdown*>(&dropdown));
        out.push_back(row);
        DrawItem label = row;
        label.kind = DrawItem::Kind::Label;
        label.rect = {row.rect.x + 8, row.rect.y, row.rect.width - 16, row.rect.height};
        label.color = Color{0.92f, 0.92f, 0.92f, 1};
        label.text = dropdown.options[std::size_t(i)];
        label.fontSize = fontSize;
        label.alignment = TextAlignment::MiddleLeft;
        out.push_back(std::move(label));
    }
}

int UiSystem::optionAt(const Dropdown& dropdown, Vec2 screenPos) const {
    if (!dropdown.expanded()) return -1;
    const Rect rect = UiRect::layoutOf(dropdown.object(), screenSize());
    for (int i = 0; i < int(dropdown.options.size()); ++i)
        if (optionRect(rect, i).contains(screenPos)) return i;
    return -1;
}

void UiSystem::performElementClicks() {
    for (const ElementClick& click : world().input().elementClicks()) {
        const std::string& path = click.path;
        SceneObject* o = world().findPath(path);
        if (Dropdown* d = o ? o->getComponent<Dropdown>() : nullptr) {
            if (!d->isActiveAndEnabled()) {
                Log::warning(fmt::format("input: the dropdown '{}' is switched off; the click did nothing", path));
            } else if (click.option >= 0) {
                if (click.option < int(d->options.size())) d->select(click.option);
                else Log::error(fmt::format("input: the dropdown '{}' has no option {}", path, click.option));
            } else if (click.option == ElementClick::kCloseList) {
                d->hide();
            } else {
                d->expanded() ? d->hide() : d->show();
            }
            continue;
        }
        Button* b = o ? o->getComponent<Button>() : nullptr;
        if (!b) {
            Log::error(fmt::format("input: no button at '{}' to click", clipForError(path)));
            continue;
        }
        if (!b->click()) Log::warning(
                fmt::format("input: the button '{}' is switched off; the click did nothing", clipForError(path)));
    }
}

bool UiSystem::act(Component& element, int option) {
    // A path that names another object first (a namesake earlier in the scene) could not be
    // replayed; such an element is worked at once.
    if (clicksThroughInput) {
        std::string path = element.object().path();
        if (world().findPath(path) == &element.object()) {
            world().input().clickElement(path, option);
            return true;
        }
    }
    if (auto* d = dynamic_cast<Dropdown*>(&element)) {
        if (option >= 0) d->select(option);
        else if (option == ElementClick::kCloseList) d->hide();
        else d->expanded() ? d->hide() : d->show();
        return true;
    }
    auto* b = dynamic_cast<Button*>(&element);
    return b && b->click();
}

void UiSystem::runGuiPass() {
    Input& input = world().input();
    // Under a menu the pointer is free whatever the game asked (the window host frees it).
    if (input.getMouseButtonUp(0) && (input.cursorLockState() != CursorLockMode::Locked || m_modalShown)) {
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
    // Walks backwards so that of two overlapping controls the one listed later gets the press.
    // Destroyed, disabled and non-interactable ones are passed over, which lets the press reach a
    // control beneath them.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        Component* c = it->get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* b = dynamic_cast<Button*>(c); b && !b->interactable) continue;
        // Hidden since the list was made: the change counts from the moment it is made.
        if (!m_touchControlsShown && (dynamic_cast<JoystickBase*>(c) || dynamic_cast<OnScreenButton*>(c))) continue;
        if (UiRect::layoutOf(c->object(), screen).contains(screenPos)) return c;
        // The option rows lie outside the dropdown's own rectangle, so the test above misses them.
        if (auto* d = dynamic_cast<Dropdown*>(c); d && optionAt(*d, screenPos) >= 0) return c;
    }
    return nullptr;
}

bool UiSystem::pointerDown(int pointerId, Vec2 screenPos) {
    pointerUp(pointerId, screenPos);  // a pointer id that never came up lets go first
    Component* c = controlAt(screenPos);
    // A press anywhere but on an open list closes it, as a click beside a menu does.
    for (const Ref<Component>& ref : m_controls)
        if (auto* d = dynamic_cast<Dropdown*>(ref.get()); d && d != c && d->expanded()) act(*d, ElementClick::kCloseList);
    if (!c) return false;
    m_captured[pointerId] = Ref<Component>(c);
    m_pointerAt[pointerId] = screenPos;
    if (auto* j = dynamic_cast<JoystickBase*>(c)) j->pointerDown(screenPos);
    if (auto* b = dynamic_cast<OnScreenButton*>(c)) b->press();
    return true;
}

void UiSystem::pointerMove(int pointerId, Vec2 screenPos) {
    auto it = m_captured.find(pointerId);
    if (it == m_captured.end()) return;
    m_pointerAt[pointerId] = screenPos;
    if (auto* j = dynamic_cast<JoystickBase*>(it->second.get())) j->drag(screenPos);
}

void UiSystem::pointerUp(int pointerId, Vec2 screenPos) {
    auto it = m_captured.find(pointerId);
    if (it == m_captured.end()) return;
    Ref<Component> held = it->second;
    m_captured.erase(it);
    m_pointerAt.erase(pointerId);
    Component* c = held.get();
    if (!c) return;  // the control went away while held
    if (auto* j = dynamic_cast<JoystickBase*>(c)) j->pointerUp();
    if (auto* b = dynamic_cast<OnScreenButton*>(c)) b->release();
    if (auto* b = dynamic_cast<Button*>(c))
        if (UiRect::layoutOf(b->object(), screenSize()).contains(screenPos)) act(*b, ElementClick::kClick);
    if (auto* d = dynamic_cast<Dropdown*>(c); d && d->isActiveAndEnabled()) {
        // Released on an option: pick it; on the box itself: open or close the list.
        if (const int option = optionAt(*d, screenPos); option >= 0)
            act(*d, option);
        else if (UiRect::layoutOf(d->object(), screenSize()).contains(screenPos))
            act(*d, ElementClick::kClick);
    }
}

Button* UiSystem::menuButton(Component* c) const {
    auto* b = dynamic_cast<Button*>(c);
    if (!b || !b->interactable || !b->isActiveAndEnabled()) return nullptr;
    // A panel slid out of view keeps its buttons switched on; they are not there to be driven.
    const Rect r = UiRect::layoutOf(b->object(), screenSize());
    const bool onScreen = r.x < float(m_width) && r.x + r.width > 0 && r.y < float(m_height) && r.y + r.height > 0;
    return onScreen ? b : nullptr;
}

Button* UiSystem::focusedButton() const {
    Button* b = menuButton(m_focus.get());
    if (!b) return nullptr;
    for (const Ref<Component>& c : m_controls)
        if (c.get() == b) return b;
    return nullptr;  // not on a visible canvas any more
}

void UiSystem::setFocus(Button* button) { m_focus = Ref<Component>(button); }

void UiSystem::moveFocus(Vec2 direction) {
    const Vec2 screen = screenSize();
    std::vector<std::pair<Button*, Vec2>> buttons;
    for (const Ref<Component>& c : m_controls)
        if (Button* b = menuButton(c.get())) buttons.emplace_back(b, UiRect::layoutOf(b->object(), screen).center());
    if (buttons.empty()) return;
    Button* current = focusedButton();
    if (!current) {
        // The top-left one: the first a reader's eye lands on.
        auto best = std::min_element(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
            return std::tie(b.second.y, a.second.x) < std::tie(a.second.y, b.second.x);
        });
        m_focus = Ref<Component>(best->first);
        return;
    }
    const Vec2 from = UiRect::layoutOf(current->object(), screen).center();
    Button* best = nullptr;
    float bestScore = 0;
    for (const auto& [b, at] : buttons) {
        if (b == current) continue;
        const Vec2 d = at - from;
        const float along = d.x * direction.x + d.y * direction.y;
        if (along <= 1) continue;  // not in that direction
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        // Straight ahead beats a nearer button off to the side.
        const float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    if (best) m_focus = Ref<Component>(best);
}

bool UiSystem::buttonsShown() const {
    for (const Ref<Component>& c : m_controls)
        if (menuButton(c.get())) return true;
    return false;
}

Button* UiSystem::hoveredButton() const {
    if (!m_hover) return nullptr;
    auto* b = dynamic_cast<Button*>(controlAt(*m_hover));
    return b && b->interactable ? b : nullptr;
}

Button* UiSystem::pressedButton() const {
    for (const auto& [id, ref] : m_captured) {
        auto* b = dynamic_cast<Button*>(ref.get());
        if (!b || !b->interactable || !b->isActiveAndEnabled()) continue;
        const auto at = m_pointerAt.find(id);
        if (at != m_pointerAt.end() && UiRect::layoutOf(b->object(), screenSize()).contains(at->second)) return b;
    }
    return m_focusHeld ? focusedButton() : nullptr;
}

bool UiSystem::cancel() {
    bool closed = false;
    for (const Ref<Component>& ref : m_controls)
        if (auto* d = dynamic_cast<Dropdown*>(ref.get()); d && d->expanded()) {
            act(*d, ElementClick::kCloseList);
            closed = true;
        }
    if (closed) return true;
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if (Button* b = menuButton(it->get()); b && b->cancel) return act(*b, ElementClick::kClick);
    return false;
}

void UiSystem::focusNext(int step) {
    const Vec2 screen = screenSize();
    std::vector<std::pair<Button*, Vec2>> buttons;
    for (const Ref<Component>& c : m_controls)
        if (Button* b = menuButton(c.get())) buttons.emplace_back(b, UiRect::layoutOf(b->object(), screen).center());
    if (buttons.empty() || step == 0) return;
    // Reading order: rows from the top (y up here), left to right within a row; buttons whose
    // centres lie within a few pixels of each other share a row.
    std::stable_sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
        if (std::abs(a.second.y - b.second.y) > 4) return a.second.y > b.second.y;
        return a.second.x < b.second.x;
    });
    const int n = int(buttons.size());
    Button* current = focusedButton();
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (buttons[std::size_t(i)].first == current) at = i;
    const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    m_focus = Ref<Component>(buttons[std::size_t(next)].first);
}

bool UiSystem::pressFocused() {
    Button* b = focusedButton();
    return b && act(*b, ElementClick::kClick);
}
