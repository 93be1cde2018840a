// platform/render/GlShaders.cpp — compiling and linking the renderer's GL programs.
#include "platform/render/GlShaders.h"

#include <GL/glew.h>
#include <fmt/format.h>

#include <cstring>

namespace gl_shaders {

// Builds GL programs from source text: link compiles a vertex and a fragment stage through
// compile, then joins them. Both need a current GL context, return 0 with `error` filled in on
// failure, and delete the GL objects they made on that path. The caller owns a nonzero result.
unsigned compile(unsigned kind, const char* source, const char* name, std::string& error, const std::string& prefix) {
    GLuint s = glCreateShader(kind);
    // The lit sources carry no #version line: it must come first, before the build's defines and
    // the shared shading chunk.
    const bool versioned = std::strncmp(source, "#version", 8) == 0;
    // A source with its own version line turns the first two parts into empty strings, so its
    // prefix is dropped as well.
    const char* parts[] = {versioned ? "" : "#version 330 core\n", versioned ? "" : prefix.c_str(), source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::string text = log;
        // Keeps the message to one line: the driver's log is cut at its first newline.
        if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
        error = fmt::format("the {} shader does not compile: {}", name, text);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned link(const char* vs, const char* fs, const char* name, std::string& error, const std::string& defines,
              const std::string& fragmentPrefix) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, name, error, defines);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, name, error, defines + fragmentPrefix);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The program keeps attached shaders alive; deleting them now lets GL free them along with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = fmt::format("the {} shader does not link: {}", name, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace gl_shaders
