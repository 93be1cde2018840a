// platform/ui/UiDrawer.cpp — the interface drawn with Dear ImGui's draw lists.
//
// ImGui is used as a 2D batcher only: no ImGui window or widget takes input (clicks reach buttons
// through UiSystem and the GUI pass, as headless runs do), so the game's interface behaves the same
// with and without a window.
//
// Sprites share one texture with the font: each is a custom rectangle of ImGui's font atlas, filled
// with the sprite's pixels after the atlas is built, so the OpenGL3 backend uploads them with the
// glyphs and this folder needs no GL call of its own. A sprite seen for the first time rebuilds the
// atlas between two frames (a scene load); a small one that arrives later (the aiming crosshair)
// takes one of a few spare cells kept free for it, which costs only the texture's upload.
#include "platform/ui/UiDrawer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/MapMarks.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace {

// The sizes the font is baked at, pixels; text is drawn from the nearest bake at or above its size
// (scaled down), so the common label sizes at 1280 × 720 come out exact.
constexpr std::array kBakedSizes = {14, 18, 22, 26, 32, 40, 48, 60, 76};
// Spare atlas cells for sprites seen after the build: as many as a weapon's crosshair variants.
constexpr int kSpareCells = 4;
constexpr int kSpareCellSize = 64;

ImU32 toImColor(const Color& c, float alphaFactor = 1) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaFactor));
}

Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

int horizontalPart(TextAlignment a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int verticalPart(TextAlignment a) { return static_cast<int>(a) / 3; }    // 0 upper, 1 middle, 2 lower

}  // namespace

struct UiDrawer::Impl {
    struct SpriteSlot {
        std::weak_ptr<Sprite> sprite;
        int rectId = -1;
        ImVec2 uv0, uv1;
    };

    SDL_Window* window = nullptr;
    ImGuiContext* context = nullptr;
    bool sdlBackend = false;
    bool glBackend = false;
    std::vector<unsigned char> fontFile;  ///< the TTF bytes; the atlas reads them on every rebuild
    std::vector<std::pair<int, ImFont*>> fonts;  ///< by baked size, ascending
    std::map<const Sprite*, SpriteSlot> sprites;
    std::vector<int> spareCells;  ///< custom rectangle ids not yet given to a sprite
    bool atlasDirty = true;

    void buildAtlas(World* world);
    bool knows(const std::shared_ptr<Sprite>& sprite) const;
    /// Writes the sprite into a rectangle of the built atlas and sets its coordinates; false when
    /// the rectangle was not packed.
    bool place(const Sprite& sprite, SpriteSlot& slot, unsigned char* pixels, int width, int height);
    void noteSprites(World& world);
    const SpriteSlot* slotFor(const Sprite* sprite) const;

    ImFont* fontFor(float pixels, float& drawSize) const;
    void drawText(ImDrawList& dl, const Rect& box, std::string_view text, float pixels, TextAlignment alignment,
                  bool wrap, ImU32 color) const;
    void drawItems(ImDrawList& dl, const UiSystem& ui, float sx, float sy, float height);
    void drawGui(ImDrawList& dl, const Gui& gui, float sx, float sy);
};

UiDrawer::UiDrawer() : m_impl(std::make_unique<Impl>()) {}
UiDrawer::~UiDrawer() { shutdown(); }

bool UiDrawer::init(void* sdlWindow, void* glContext, std::string& error) {
    shutdown();
    Impl& s = *m_impl;
    s.window = static_cast<SDL_Window*>(sdlWindow);
    IMGUI_CHECKVERSION();
    s.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the player's working folder
    io.LogFilename = nullptr;
    // The cursor's look is the game's (DesktopInput applies it); ImGui must not reset it each frame.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    if (!ImGui_ImplSDL2_InitForOpenGL(s.window, glContext)) {
        error = "interface: the ImGui SDL backend refused the window";
        shutdown();
        return false;
    }
    s.sdlBackend = true;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "interface: the ImGui OpenGL 3 backend could not start (no OpenGL 3.3?)";
        shutdown();
        return false;
    }

    std::ifstream in(fontPath, std::ios::binary);
    s.fontFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (s.fontFile.empty())
        Log::warning(fmt::format("interface: no font at {} (package fonts-dejavu-core): drawing text with "
                                 "ImGui's built-in bitmap font",
                                 fontPath));
    s.atlasDirty = true;
    s.buildAtlas(nullptr);  // built only: the backend uploads it with its shader, just below
    s.glBackend = true;
    if (!ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        error = "interface: the ImGui OpenGL 3 backend could not build its shader";
        shutdown();
        return false;
    }
    return true;
}

void UiDrawer::shutdown() {
    Impl& s = *m_impl;
    if (!s.context) return;
    ImGui::SetCurrentContext(s.context);
    if (s.glBackend) ImGui_ImplOpenGL3_Shutdown();
    if (s.sdlBackend) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(s.context);
    s.context = nullptr;
    s.glBackend = s.sdlBackend = false;
    s.fonts.clear();
    s.sprites.clear();
    s.atlasDirty = true;
}

void UiDrawer::processEvent(const void* sdlEvent) {
    Impl& s = *m_impl;
    if (!s.context || !sdlEvent) return;
    ImGui::SetCurrentContext(s.context);
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
}

// ---- atlas ------------------------------------------------------------------------------------

bool UiDrawer::Impl::knows(const std::shared_ptr<Sprite>& sprite) const {
    auto it = sprites.find(sprite.get());
    // An address reused by a new sprite after the old one died is a different picture.
    return it != sprites.end() && it->second.sprite.lock() == sprite;
}

void UiDrawer::Impl::noteSprites(World& world) {
    const UiSystem* ui = world.findSystem<UiSystem>();
    if (!ui) return;
    bool placed = false;
    for (const UiSystem::DrawItem& item : ui->drawList()) {
        const std::shared_ptr<Sprite>& sp = item.sprite;
        if (!sp || sp->width <= 0 || sp->height <= 0 || knows(sp)) continue;
        if (atlasDirty || spareCells.empty() || sp->width > kSpareCellSize || sp->height > kSpareCellSize ||
            sp->pixels.size() != std::size_t(sp->width) * std::size_t(sp->height) * 4) {
            atlasDirty = true;
            return;
        }
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);  // the built atlas, kept
        SpriteSlot slot;
        slot.sprite = sp;
        slot.rectId = spareCells.back();
        spareCells.pop_back();
        if (!place(*sp, slot, pixels, width, height)) {
            atlasDirty = true;
            return;
        }
        sprites[sp.get()] = slot;
        placed = true;
    }
    if (placed && glBackend) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

bool UiDrawer::Impl::place(const Sprite& sprite, SpriteSlot& slot, unsigned char* pixels, int width, int height) {
    const ImFontAtlasCustomRect* r = ImGui::GetIO().Fonts->GetCustomRectByIndex(slot.rectId);
    if (!r || !r->IsPacked() || r->Width < sprite.width || r->Height < sprite.height) return false;
    const std::size_t rowBytes = std::size_t(sprite.width) * 4;
    for (int y = 0; y < sprite.height; ++y)
        std::memcpy(pixels + (std::size_t(r->Y + y) * std::size_t(width) + r->X) * 4,
                    sprite.pixels.data() + std::size_t(y) * rowBytes, rowBytes);
    // Half a texel in from the edges: a stretched sprite (the full-screen overlays) must not pick up
    // its atlas neighbours through the linear filter.
    slot.uv0 = ImVec2((float(r->X) + 0.5f) / float(width), (float(r->Y) + 0.5f) / float(height));
    slot.uv1 = ImVec2((float(r->X + sprite.width) - 0.5f) / float(width),
                      (float(r->Y + sprite.height) - 0.5f) / float(height));
    return true;
}

void UiDrawer::Impl::buildAtlas(World* world) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (glBackend) ImGui_ImplOpenGL3_DestroyFontsTexture();
    atlas.Clear();
    fonts.clear();

    if (!fontFile.empty()) {
        for (int size : kBakedSizes) {
            ImFontConfig cfg;
            cfg.FontDataOwnedByAtlas = false;  // the same bytes serve every bake and every rebuild
            // Large text needs no horizontal oversampling; it keeps the atlas small.
            cfg.OversampleH = size >= 30 ? 1 : 2;
            cfg.OversampleV = 1;
            ImFont* f = atlas.AddFontFromMemoryTTF(fontFile.data(), int(fontFile.size()), float(size), &cfg);
            if (f) fonts.emplace_back(size, f);
        }
    }
    if (fonts.empty()) {
        ImFont* f = atlas.AddFontDefault();
        fonts.emplace_back(int(f->FontSize), f);
    }

    // Every sprite on an image of the world (shown or not, so that switching to it later needs no
    // rebuild), and every one the draw list showed so far.
    std::map<const Sprite*, SpriteSlot> wanted;
    auto want = [&](const std::shared_ptr<Sprite>& sp) {
        if (!sp || sp->width <= 0 || sp->height <= 0 ||
            sp->pixels.size() != std::size_t(sp->width) * std::size_t(sp->height) * 4)
            return;
        wanted[sp.get()].sprite = sp;
    };
    for (auto& [ptr, slot] : sprites) want(slot.sprite.lock());
    if (world) {
        for (Image* image : world->findComponents<Image>(true)) want(image->sprite);
        if (const UiSystem* ui = world->findSystem<UiSystem>())
            for (const UiSystem::DrawItem& item : ui->drawList()) want(item.sprite);
    }
    for (auto& [ptr, slot] : wanted) slot.rectId = atlas.AddCustomRectRegular(ptr->width, ptr->height);
    spareCells.clear();
    for (int i = 0; i < kSpareCells; ++i) spareCells.push_back(atlas.AddCustomRectRegular(kSpareCellSize, kSpareCellSize));

    atlas.Build();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    for (auto& [ptr, slot] : wanted)
        if (!place(*ptr, slot, pixels, width, height)) slot.rectId = -1;
    sprites = std::move(wanted);
    if (glBackend) ImGui_ImplOpenGL3_CreateFontsTexture();
    atlasDirty = false;
}

const UiDrawer::Impl::SpriteSlot* UiDrawer::Impl::slotFor(const Sprite* sprite) const {
    auto it = sprites.find(sprite);
    if (it == sprites.end() || it->second.rectId < 0 || it->second.sprite.lock().get() != sprite) return nullptr;
    return &it->second;
}

// ---- text -------------------------------------------------------------------------------------

ImFont* UiDrawer::Impl::fontFor(float pixels, float& drawSize) const {
    drawSize = std::max(1.0f, pixels);
    for (const auto& [size, font] : fonts)
        if (float(size) >= drawSize - 0.5f) return font;
    return fonts.back().second;
}

void UiDrawer::Impl::drawText(ImDrawList& dl, const Rect& box, std::string_view text, float pixels,
                              TextAlignment alignment, bool wrap, ImU32 color) const {
    if (text.empty() || fonts.empty() || ((color >> IM_COL32_A_SHIFT) & 0xFF) == 0) return;
    float size = 0;
    ImFont* font = fontFor(pixels, size);
    const float scale = size / font->FontSize;

    // Break into lines at "\n" and, when wrapping, at the box's width.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const char* b = text.data() + start;
        const char* e = text.data() + end;
        if (wrap && box.width > 0) {
            while (b < e) {
                const char* cut = font->CalcWordWrapPositionA(scale, b, e, box.width);
                if (cut <= b) cut = b + 1;  // a box narrower than one letter still advances
                lines.emplace_back(b, std::size_t(cut - b));
                b = cut;
                while (b < e && *b == ' ') ++b;
            }
            if (start == end) lines.emplace_back();
        } else {
            lines.emplace_back(b, std::size_t(e - b));
        }
        start = end + 1;
    }

    const float lineHeight = size;
    const float blockHeight = lineHeight * float(lines.size());
    float y = box.y;  // top-left origin here
    if (verticalPart(alignment) == 1) y = box.y + (box.height - blockHeight) * 0.5f;
    if (verticalPart(alignment) == 2) y = box.y + box.height - blockHeight;
    // A dark rim and a drop shadow keep light text readable over a bright sky or a lit wall.
    const float alpha = float((color >> IM_COL32_A_SHIFT) & 0xFF);
    const float shadow = std::max(1.0f, std::round(size / 20.0f));
    const ImU32 shadowColor = IM_COL32(0, 0, 0, int(alpha * 0.7f));
    const ImU32 rimColor = IM_COL32(0, 0, 0, int(alpha * 0.45f));
    for (std::string_view line : lines) {
        if (!line.empty()) {
            const char* b = line.data();
            const char* e = line.data() + line.size();
            const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, b, e);
            float x = box.x;
            if (horizontalPart(alignment) == 1) x = box.x + (box.width - extent.x) * 0.5f;
            if (horizontalPart(alignment) == 2) x = box.x + box.width - extent.x;
            const ImVec2 at(std::round(x), std::round(y));
            for (const ImVec2 d : {ImVec2(-1, 0), ImVec2(1, 0), ImVec2(0, -1), ImVec2(0, 1)})
                dl.AddText(font, size, ImVec2(at.x + d.x, at.y + d.y), rimColor, b, e);
            dl.AddText(font, size, ImVec2(at.x + shadow, at.y + shadow), shadowColor, b, e);
            dl.AddText(font, size, at, color, b, e);
        }
        y += lineHeight;
    }
}

// ---- the canvases and the GUI pass ------------------------------------------------------------

void UiDrawer::Impl::drawItems(ImDrawList& dl, const UiSystem& ui, float sx, float sy, float height) {
    const float textScale = std::min(sx, sy);
    for (const UiSystem::DrawItem& item : ui.drawList()) {
        // The draw list is y-up from the bottom; ImGui is y-down from the top.
        const Rect r = item.rect;
        const ImVec2 p0(r.x * sx, height - (r.y + r.height) * sy);
        const ImVec2 p1((r.x + r.width) * sx, height - r.y * sy);
        if (r.width <= 0 || r.height <= 0) continue;
        switch (item.kind) {
            case UiSystem::DrawItem::Kind::Image: {
                if (item.color.a <= 0 || item.fill <= 0) break;
                const float fillX = p0.x + (p1.x - p0.x) * item.fill;
                const ImU32 col = toImColor(item.color);
                if (item.sprite) {
                    const SpriteSlot* slot = slotFor(item.sprite.get());
                    if (!slot) break;  // an unreadable picture shows nothing rather than a block
                    const ImVec2 uv1(slot->uv0.x + (slot->uv1.x - slot->uv0.x) * item.fill, slot->uv1.y);
                    dl.AddImage(ImGui::GetIO().Fonts->TexID, p0, ImVec2(fillX, p1.y), slot->uv0, uv1, col);
                } else {
                    dl.AddRectFilled(p0, ImVec2(fillX, p1.y), col);
                }
                break;
            }
            case UiSystem::DrawItem::Kind::Label: {
                const Rect box{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
                drawText(dl, box, item.text, float(item.fontSize) * textScale, item.alignment, true,
                         toImColor(item.color));
                break;
            }
            case UiSystem::DrawItem::Kind::Slider: {
                // A track and a filled part: the experience bar and the settings sliders.
                dl.AddRectFilled(p0, p1, IM_COL32(0, 0, 0, 140));
                const float fillX = p0.x + (p1.x - p0.x) * std::clamp(item.fill, 0.0f, 1.0f);
                if (fillX > p0.x) dl.AddRectFilled(p0, ImVec2(fillX, p1.y), toImColor(multiply(item.color, {1.0f, 0.82f, 0.29f, 1})));
                dl.AddRect(p0, p1, IM_COL32(255, 255, 255, 110));
                break;
            }
        }
    }
}

void UiDrawer::Impl::drawGui(ImDrawList& dl, const Gui& gui, float sx, float sy) {
    const float textScale = std::min(sx, sy);
    for (const Gui::DrawCommand& cmd : gui.lastFrameRecord()) {
        const Rect box{cmd.rect.x * sx, cmd.rect.y * sy, cmd.rect.width * sx, cmd.rect.height * sy};
        const Color color = multiply(cmd.style.textColor, cmd.color);
        if (cmd.kind == Gui::DrawCommand::Kind::Button) {
            const ImVec2 p0(box.x, box.y), p1(box.x + box.width, box.y + box.height);
            dl.AddRectFilled(p0, p1, IM_COL32(30, 30, 34, 210), 4 * textScale);
            dl.AddRect(p0, p1, IM_COL32(200, 200, 200, 180), 4 * textScale);
        }
        drawText(dl, box, cmd.text, float(cmd.style.fontSize) * textScale, cmd.style.alignment, cmd.style.wordWrap,
                 toImColor(color));
    }
}

void UiDrawer::draw(World& world, int width, int height) {
    Impl& s = *m_impl;
    if (!s.context || width <= 0 || height <= 0) return;
    ImGui::SetCurrentContext(s.context);
    s.noteSprites(world);
    if (s.atlasDirty) s.buildAtlas(&world);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // Draw in the drawable's pixels whatever the window's point size (high-density screens).
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width), float(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    if (const UiSystem* ui = world.findSystem<UiSystem>()) {
        // The interface is laid out for UiSystem's screen; it is stretched onto the drawable.
        const float sx = float(width) / float(ui->screenWidth());
        const float sy = float(height) / float(ui->screenHeight());
        // Map marks lie on their camera's view, under every canvas (a dead screen covers them).
        if (const MapMarks* marks = world.findSystem<MapMarks>()) drawMapMarks(dl, *marks, sx, sy, float(height));
        s.drawItems(dl, *ui, sx, sy, float(height));
        const auto screenRect = [&](const Button& b) {
            const Rect r = UiRect::layoutOf(b.object(), ui->screenSize());
            return std::pair{ImVec2(r.x * sx, float(height) - (r.y + r.height) * sy),
                             ImVec2((r.x + r.width) * sx, float(height) - r.y * sy)};
        };
        // Under the pointer a button lights up; held down it darkens, so a press shows before the
        // release that clicks it.
        const Button* pressed = ui->pressedButton();
        if (const Button* hovered = ui->hoveredButton(); hovered && hovered != pressed) {
            const auto [p0, p1] = screenRect(*hovered);
            dl.AddRectFilled(p0, p1, IM_COL32(255, 255, 255, 40), 4);
            dl.AddRect(p0, p1, IM_COL32(255, 255, 255, 150), 4, 0, 1.5f * std::min(sx, sy));
        }
        if (pressed) {
            const auto [p0, p1] = screenRect(*pressed);
            dl.AddRectFilled(p0, p1, IM_COL32(0, 0, 0, 110), 4);
            dl.AddRect(p0, p1, IM_COL32(255, 255, 255, 90), 4, 0, 1.5f * std::min(sx, sy));
        }
        // The button a gamepad would press: a bright frame around it.
        if (const Button* focused = ui->focusedButton()) {
            const Rect r = UiRect::layoutOf(focused->object(), ui->screenSize());
            const ImVec2 p0(r.x * sx - 3, float(height) - (r.y + r.height) * sy - 3);
            const ImVec2 p1((r.x + r.width) * sx + 3, float(height) - r.y * sy + 3);
            dl.AddRect(p0, p1, IM_COL32(255, 214, 74, 255), 4, 0, 3 * std::min(sx, sy));
        }
        s.drawGui(dl, ui->gui(), sx, sy);
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}
