// platform/app/OptionsPanel.h — the player's options as interface rows, built from PlayerOptions
// when the panel starts: steppers ("<" value ">") for sensitivities, field of view and volumes,
// switches for invert look, display mode and vsync, and one press-to-bind button per control with
// conflicts shown in red and a reset to the default key map.
//
// The rows are made in code under the panel's object (its layout rectangle is the area they
// fill, top-left first), so the scenes hold one line per panel and every panel shows the same
// options the same way. Each frame the rows' texts are refreshed from the options, so a change
// made elsewhere (a key captured by the input layer, another panel) shows at once.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;
class PlayerOptions;
class SceneObject;
class TextLabel;

class OptionsPanel : public Component {
public:
    static void describe(TypeBuilder<OptionsPanel>& t);

    /// Which options: "Game" (look, aiming, invert, gamepad look speed, volumes), "Controls" (the
    /// key bindings), "Graphics" (field of view, display mode, vsync, quality), or "All" (the three behind
    /// tab buttons: the pause menu).
    std::string page = "All";
    /// Pixels per row and of the rows' text.
    float rowHeight = 40;
    int fontSize = 20;

    /// The page shown ("All" panels switch between their three).
    const std::string& shownPage() const { return m_shown; }
    void showPage(const std::string& name);

protected:
    void start() override;
    void update() override;

private:
    struct Row {
        Ref<TextLabel> label;
        std::function<std::string(const PlayerOptions&)> text;
        std::function<bool(const PlayerOptions&)> warn;  ///< shown in red (a conflict); may be empty
    };
    struct Page {
        std::string name;
        Ref<SceneObject> root;
    };

    void buildPage(SceneObject& root, const std::string& name);
    SceneObject& element(SceneObject& parent, const std::string& name, Vec2 topLeft, Vec2 size);
    TextLabel& text(SceneObject& parent, const std::string& name, Vec2 topLeft, Vec2 size, const std::string& value,
                    bool centred);
    /// A button with a dark face and a caption; returns its caption label.
    TextLabel& button(SceneObject& parent, const std::string& name, Vec2 topLeft, Vec2 size, const std::string& caption,
                      std::function<void(PlayerOptions&)> onClick);
    void stepper(SceneObject& root, int row, const std::string& name, const std::string& label, float step,
                 std::function<float(const PlayerOptions&)> get, std::function<void(PlayerOptions&, float)> set,
                 std::function<std::string(float)> format);
    void toggle(SceneObject& root, int row, const std::string& name, const std::string& label,
                std::function<std::string(const PlayerOptions&)> shown, std::function<void(PlayerOptions&)> flip);

    std::vector<Row> m_rows;
    std::vector<Page> m_pages;
    std::string m_shown;
};
