/*
 * Fills the Gl function table from the current context, then uses that table to create GL objects
 * and to build shader programs. load() has to succeed before anything else here is called, because
 * the other functions call through its pointers without checking them. The objects come back in
 * move-only owners that keep a pointer to the table, so the table must outlive them.
 */
#include "desktop/gl.hpp"

#include <SDL.h>

#include <vector>

namespace vr::desktop {
namespace {

// Keeps only the first failing name: once *missing holds text, later failures leave it alone. The
// caller therefore has to pass an empty string to learn anything from it.
template <class F>
bool resolve(F& f, const char* name, std::string* missing) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    if (!f && missing && missing->empty()) *missing = name;
    return f != nullptr;
}

}  // namespace

bool Gl::load(std::string* missing) {
    bool ok = true;
    // The &= does not short-circuit, so the remaining functions are still looked up after one has
    // failed. A new field in Gl needs its own line below; without one it stays null while load()
    // can still return true.
    auto r = [&](auto& f, const char* name) { ok &= resolve(f, name, missing); };
    r(getString, "glGetString");
    r(getIntegerv, "glGetIntegerv");
    r(getError, "glGetError");
    r(viewport, "glViewport");
    r(scissor, "glScissor");
    r(clearColor, "glClearColor");
    r(clear, "glClear");
    r(enable, "glEnable");
    r(disable, "glDisable");
    r(blendFuncSeparate, "glBlendFuncSeparate");
    r(depthFunc, "glDepthFunc");
    r(depthMask, "glDepthMask");
    r(cullFace, "glCullFace");
    r(frontFace, "glFrontFace");
    r(polygonOffset, "glPolygonOffset");
    r(readPixels, "glReadPixels");
    r(pixelStorei, "glPixelStorei");
    r(finish, "glFinish");
    r(flush, "glFlush");
    r(drawBuffer, "glDrawBuffer");
    r(readBuffer, "glReadBuffer");

    // The generic lambda deduces each field's pointer type, so the string is what ties a field to
    // its GL function. A wrong but existing name would compile, load and then be called with the
    // wrong signature.
    r(genTextures, "glGenTextures");
    r(deleteTextures, "glDeleteTextures");
    r(bindTexture, "glBindTexture");
    r(texImage2D, "glTexImage2D");
    r(texSubImage2D, "glTexSubImage2D");
    r(texParameteri, "glTexParameteri");
    r(texParameterfv, "glTexParameterfv");
    r(activeTexture, "glActiveTexture");

    r(genBuffers, "glGenBuffers");
    r(deleteBuffers, "glDeleteBuffers");
    r(bindBuffer, "glBindBuffer");
    r(bufferData, "glBufferData");
    r(bufferSubData, "glBufferSubData");
    r(genVertexArrays, "glGenVertexArrays");
    r(deleteVertexArrays, "glDeleteVertexArrays");
    r(bindVertexArray, "glBindVertexArray");
    r(enableVertexAttribArray, "glEnableVertexAttribArray");
    r(vertexAttribPointer, "glVertexAttribPointer");
    r(vertexAttribDivisor, "glVertexAttribDivisor");

    r(drawArrays, "glDrawArrays");
    r(drawElementsInstanced, "glDrawElementsInstanced");
    r(drawArraysInstanced, "glDrawArraysInstanced");

    r(genQueries, "glGenQueries");
    r(deleteQueries, "glDeleteQueries");
    r(beginQuery, "glBeginQuery");
    r(endQuery, "glEndQuery");
    r(getQueryObjectuiv, "glGetQueryObjectuiv");

    r(createShader, "glCreateShader");
    r(shaderSource, "glShaderSource");
    r(compileShader, "glCompileShader");
    r(getShaderiv, "glGetShaderiv");
    r(getShaderInfoLog, "glGetShaderInfoLog");
    r(deleteShader, "glDeleteShader");
    r(createProgram, "glCreateProgram");
    r(attachShader, "glAttachShader");
    r(bindAttribLocation, "glBindAttribLocation");
    r(linkProgram, "glLinkProgram");
    r(getProgramiv, "glGetProgramiv");
    r(getProgramInfoLog, "glGetProgramInfoLog");
    r(deleteProgram, "glDeleteProgram");
    r(useProgram, "glUseProgram");
    r(getUniformLocation, "glGetUniformLocation");
    r(uniform1i, "glUniform1i");
    r(uniform1f, "glUniform1f");
    r(uniform2f, "glUniform2f");
    r(uniform3f, "glUniform3f");
    r(uniform4f, "glUniform4f");
    r(uniformMatrix4fv, "glUniformMatrix4fv");

    r(genFramebuffers, "glGenFramebuffers");
    r(deleteFramebuffers, "glDeleteFramebuffers");
    r(bindFramebuffer, "glBindFramebuffer");
    r(framebufferTexture2D, "glFramebufferTexture2D");
    r(framebufferRenderbuffer, "glFramebufferRenderbuffer");
    r(checkFramebufferStatus, "glCheckFramebufferStatus");
    r(genRenderbuffers, "glGenRenderbuffers");
    r(deleteRenderbuffers, "glDeleteRenderbuffers");
    r(bindRenderbuffer, "glBindRenderbuffer");
    r(renderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    r(blitFramebuffer, "glBlitFramebuffer");
    return ok;
}

namespace {

// `gen` points to a member of Gl that is itself a function pointer, hence the (gl.*gen) call. If
// the call writes no name, n stays 0 and the owner comes back empty.
template <class Name, class Gen>
Name make(const Gl& gl, Gen gen) {
    GLuint n = 0;
    (gl.*gen)(1, &n);
    return Name(gl, n);
}

}  // namespace

GlTexture makeTexture(const Gl& gl) { return make<GlTexture>(gl, &Gl::genTextures); }
GlBuffer makeBuffer(const Gl& gl) { return make<GlBuffer>(gl, &Gl::genBuffers); }
GlVertexArray makeVertexArray(const Gl& gl) { return make<GlVertexArray>(gl, &Gl::genVertexArrays); }
GlFramebuffer makeFramebuffer(const Gl& gl) { return make<GlFramebuffer>(gl, &Gl::genFramebuffers); }
GlRenderbuffer makeRenderbuffer(const Gl& gl) {
    return make<GlRenderbuffer>(gl, &Gl::genRenderbuffers);
}

// Programs -----------------------------------------------------------------------------------

namespace {

// Returns 0 after filling `log` when compilation fails; otherwise the caller owns the shader and
// must delete it.
GLuint compile(const Gl& gl, GLenum kind, std::string_view defines, std::string_view source,
               std::string& log) {
    GLuint s = gl.createShader(kind);
    // GLSL wants #version ahead of any other code, so it goes in as the first of three pieces,
    // before the defines. The newline ends the directive; without it the next piece would run on
    // in the same line.
    static constexpr std::string_view kVersion = "#version 330 core\n";
    // A default string_view has a null data pointer, so an empty `defines` is replaced by a real
    // empty string.
    const GLchar* texts[] = {kVersion.data(), defines.empty() ? "" : defines.data(), source.data()};
    // Explicit lengths mean the views need not end in a null character.
    const GLint lengths[] = {static_cast<GLint>(kVersion.size()), static_cast<GLint>(defines.size()),
                             static_cast<GLint>(source.size())};
    gl.shaderSource(s, 3, texts, lengths);
    gl.compileShader(s);
    GLint ok = 0;
    gl.getShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        gl.getShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // The reported length includes the terminating null. At least one zeroed byte is
        // allocated, so buf.data() is a valid empty string even when the driver has no log.
        std::vector<char> buf(static_cast<std::size_t>(n > 1 ? n : 1));
        gl.getShaderInfoLog(s, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
        log = buf.data();
        gl.deleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram GlProgram::build(const Gl& gl, std::string_view name, std::string_view vertex,
                           std::string_view fragment,
                           std::initializer_list<const char*> attributes, std::string& error,
                           std::string_view defines) {
    // Stays empty until the very end, so each early return hands back a program that tests false.
    GlProgram p;
    std::string log;
    GLuint vs = compile(gl, GL_VERTEX_SHADER, defines, vertex, log);
    if (!vs) {
        error = std::string(name) + " vertex shader: " + log;
        return p;
    }
    GLuint fs = compile(gl, GL_FRAGMENT_SHADER, defines, fragment, log);
    if (!fs) {
        // The vertex shader has already compiled by now and would leak if only the fragment
        // failure were reported.
        gl.deleteShader(vs);
        error = std::string(name) + " fragment shader: " + log;
        return p;
    }
    GLuint prog = gl.createProgram();
    gl.attachShader(prog, vs);
    gl.attachShader(prog, fs);
    GLuint location = 0;
    // Locations follow the list order: {"position", "normal"} gives 0 and 1. This has to come
    // before linking, since a binding takes effect only at the next link.
    for (const char* a : attributes) gl.bindAttribLocation(prog, location++, a);
    gl.linkProgram(prog);
    // The program still holds the attached shaders, so GL only marks them here and frees them
    // along with the program. Doing it before the status check covers the failed link as well.
    gl.deleteShader(vs);
    gl.deleteShader(fs);
    GLint ok = 0;
    gl.getProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        gl.getProgramiv(prog, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> buf(static_cast<std::size_t>(n > 1 ? n : 1));
        gl.getProgramInfoLog(prog, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
        error = std::string(name) + " link: " + buf.data();
        gl.deleteProgram(prog);
        return p;
    }
    // Ownership passes to p only after a successful link; the failure path above deletes the
    // program itself.
    p.gl_ = &gl;
    p.name_ = prog;
    return p;
}

// Can be called repeatedly: the name is zeroed after deletion, and an empty or moved-from program
// does nothing. The context that made the program must still be current.
void GlProgram::reset() {
    if (name_ && gl_) gl_->deleteProgram(name_);
    name_ = 0;
}

}  // namespace vr::desktop
