// platform/core/LoadContext.h — what a field reader needs while a scene or template file is read:
// the JSON path for error lines, the asset cache, and references to resolve once every object exists.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Assets;
class SceneObject;

/// A text shortened for an error line: at most `limit` characters, then "...(N characters)".
/// Error lines quote what the data said; a 100,000-character name must not make a 100 KB line.
std::string clipForError(std::string_view text, std::size_t limit = 48);

class LoadContext {
public:
    LoadContext(std::string file, Assets* assets) : m_file(std::move(file)), m_assets(assets) {}

    const std::string& file() const { return m_file; }
    Assets* assets() const { return m_assets; }

    void push(std::string_view key);
    void push(std::size_t index);
    void pop() { m_path.pop_back(); }
    /// The current path steps, to come back to a place later (a second pass over a file).
    const std::vector<std::string>& steps() const { return m_path; }
    void setSteps(std::vector<std::string> steps) { m_path = std::move(steps); }
    /// The JSON pointer of what is being read ("/objects/2/components/0/speed"; "/" for the root).
    std::string pointer() const;

    /// Records the first error as "file: json-path: message"; always returns false. Quoted
    /// values ('...') in the message and keys in the path are shortened (clipForError).
    bool fail(std::string_view message);
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    /// A reference to bind once every object of the file exists. `path` is as the data wrote it;
    /// `bind` receives the object it names and assigns the field (or calls fail and returns false).
    struct Deferred {
        std::string pointer;
        std::string path;
        std::string typeName;  ///< optional component type named by the data
        std::function<bool(SceneObject&, LoadContext&)> bind;
    };
    void defer(std::string path, std::string typeName, std::function<bool(SceneObject&, LoadContext&)> bind) {
        m_deferred.push_back({pointer(), std::move(path), std::move(typeName), std::move(bind)});
    }
    std::vector<Deferred>& deferred() { return m_deferred; }

    /// Scoped JSON path step.
    struct Step {
        Step(LoadContext& c, std::string_view key) : ctx(c) { ctx.push(key); }
        Step(LoadContext& c, std::size_t index) : ctx(c) { ctx.push(index); }
        ~Step() { ctx.pop(); }
        LoadContext& ctx;
    };

private:
    std::string m_file;
    Assets* m_assets;
    std::vector<std::string> m_path;
    std::string m_error;
    std::vector<Deferred> m_deferred;
};
