// The OpenGL 3.3 core functions the front end uses, loaded through SDL once a context exists,
// and small RAII owners for GL objects. Only desktop/ includes this.
#pragma once

#include <GL/glcorearb.h>

#include <string>
#include <string_view>
#include <utility>

namespace vr::desktop {

/// Function pointers of the current context; all are set when load() returns true.
struct Gl {
    // Each pointer is null until load() has run, and calls through them are not checked. A
    // function added here also needs its line in load().
    PFNGLGETSTRINGPROC getString = nullptr;
    PFNGLGETINTEGERVPROC getIntegerv = nullptr;
    PFNGLGETERRORPROC getError = nullptr;
    PFNGLVIEWPORTPROC viewport = nullptr;
    PFNGLSCISSORPROC scissor = nullptr;
    PFNGLCLEARCOLORPROC clearColor = nullptr;
    PFNGLCLEARPROC clear = nullptr;
    PFNGLENABLEPROC enable = nullptr;
    PFNGLDISABLEPROC disable = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC blendFuncSeparate = nullptr;
    PFNGLDEPTHFUNCPROC depthFunc = nullptr;
    PFNGLDEPTHMASKPROC depthMask = nullptr;
    PFNGLCULLFACEPROC cullFace = nullptr;
    PFNGLFRONTFACEPROC frontFace = nullptr;
    PFNGLPOLYGONOFFSETPROC polygonOffset = nullptr;
    // Rows arrive bottom first, while Desktop::readPixels() promises the top row first, so they
    // have to be flipped in between.
    PFNGLREADPIXELSPROC readPixels = nullptr;
    // Rows are aligned to 4 bytes by default: a one-byte-per-pixel image 5 wide is taken to have 8
    // bytes per row unless the alignment is set to 1.
    PFNGLPIXELSTOREIPROC pixelStorei = nullptr;
    // Blocks until the GPU has completed all earlier commands, whereas flush only sends them on
    // their way.
    PFNGLFINISHPROC finish = nullptr;
    PFNGLFLUSHPROC flush = nullptr;
    PFNGLDRAWBUFFERPROC drawBuffer = nullptr;
    PFNGLREADBUFFERPROC readBuffer = nullptr;

    PFNGLGENTEXTURESPROC genTextures = nullptr;
    // The delete calls for textures, buffers, vertex arrays, framebuffers and renderbuffers share
    // the (count, names) shape that GlName's destructor relies on.
    PFNGLDELETETEXTURESPROC deleteTextures = nullptr;
    PFNGLBINDTEXTUREPROC bindTexture = nullptr;
    PFNGLTEXIMAGE2DPROC texImage2D = nullptr;
    PFNGLTEXSUBIMAGE2DPROC texSubImage2D = nullptr;
    PFNGLTEXPARAMETERIPROC texParameteri = nullptr;
    PFNGLTEXPARAMETERFVPROC texParameterfv = nullptr;
    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;

    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLBUFFERSUBDATAPROC bufferSubData = nullptr;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYPROC bindVertexArray = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer = nullptr;
    PFNGLVERTEXATTRIBDIVISORPROC vertexAttribDivisor = nullptr;

    PFNGLDRAWARRAYSPROC drawArrays = nullptr;
    PFNGLDRAWELEMENTSINSTANCEDPROC drawElementsInstanced = nullptr;
    PFNGLDRAWARRAYSINSTANCEDPROC drawArraysInstanced = nullptr;

    PFNGLGENQUERIESPROC genQueries = nullptr;
    // Queries have no owner type among the aliases below, so code that generates them must delete
    // them itself.
    PFNGLDELETEQUERIESPROC deleteQueries = nullptr;
    PFNGLBEGINQUERYPROC beginQuery = nullptr;
    PFNGLENDQUERYPROC endQuery = nullptr;
    // Asking for the result itself waits until the GPU has it; asking for availability first
    // avoids the stall.
    PFNGLGETQUERYOBJECTUIVPROC getQueryObjectuiv = nullptr;

    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog = nullptr;
    // Takes a single name rather than a count and an array, which is why programs have a class of
    // their own instead of a GlName alias.
    PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC useProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC uniform1i = nullptr;
    PFNGLUNIFORM1FPROC uniform1f = nullptr;
    PFNGLUNIFORM2FPROC uniform2f = nullptr;
    PFNGLUNIFORM3FPROC uniform3f = nullptr;
    PFNGLUNIFORM4FPROC uniform4f = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC uniformMatrix4fv = nullptr;

    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    // Resolving a multisampled framebuffer with this needs source and destination rectangles of
    // equal size.
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    /// Resolves every function from the current context; on failure names the first missing one.
    bool load(std::string* missing);
};

/// Owns one GL object name; `destroy` is the matching glDelete* call (count, names).
template <auto Gl::*Deleter>
class GlName {
public:
    // An empty owner: no table, name 0, and nothing to delete.
    GlName() = default;
    // Takes over `name`, which must not belong to another owner or it would be deleted twice. Only
    // the address of `gl` is kept, so the table must neither move nor die first.
    GlName(const Gl& gl, GLuint name) : gl_(&gl), name_(name) {}
    // Zeroing the source keeps its destructor from deleting the object that now lives here.
    // Declaring the moves also rules out copying.
    GlName(GlName&& o) noexcept : gl_(o.gl_), name_(std::exchange(o.name_, 0)) {}
    GlName& operator=(GlName&& o) noexcept {
        // Without this test, moving an owner onto itself would delete its own object in reset().
        if (this != &o) {
            // Releases the object held so far, whose name would otherwise be overwritten and
            // leaked.
            reset();
            gl_ = o.gl_;
            name_ = std::exchange(o.name_, 0);
        }
        return *this;
    }
    // Deletion is a GL call, so owners must be gone or reset before the context is destroyed.
    ~GlName() { reset(); }

    GLuint get() const { return name_; }
    // Explicit, so an owner cannot slip into integer arithmetic or be passed as a GL name by
    // mistake; get() is for that.
    explicit operator bool() const { return name_ != 0; }
    // Harmless on an empty owner and when repeated, because the name is zeroed afterwards. gl_ is
    // kept.
    void reset() {
        // Deleter selects a field of Gl, so the function is looked up in the table at run time
        // while the object kind is fixed at compile time.
        if (name_ && gl_) (gl_->*Deleter)(1, &name_);
        name_ = 0;
    }

private:
    const Gl* gl_ = nullptr;
    GLuint name_ = 0;
};

using GlTexture = GlName<&Gl::deleteTextures>;
using GlBuffer = GlName<&Gl::deleteBuffers>;
using GlVertexArray = GlName<&Gl::deleteVertexArrays>;
using GlFramebuffer = GlName<&Gl::deleteFramebuffers>;
using GlRenderbuffer = GlName<&Gl::deleteRenderbuffers>;

// These five need a loaded table and a current context. They only reserve a name; storage and
// parameters are still up to the caller.
GlTexture makeTexture(const Gl& gl);
GlBuffer makeBuffer(const Gl& gl);
GlVertexArray makeVertexArray(const Gl& gl);
GlFramebuffer makeFramebuffer(const Gl& gl);
GlRenderbuffer makeRenderbuffer(const Gl& gl);

/// A linked shader program.
class GlProgram {
public:
    GlProgram() = default;
    // Moves work as in GlName: the source is left with name 0 and deletes nothing.
    GlProgram(GlProgram&& o) noexcept : gl_(o.gl_), name_(std::exchange(o.name_, 0)) {}
    GlProgram& operator=(GlProgram&& o) noexcept {
        if (this != &o) {
            reset();
            gl_ = o.gl_;
            name_ = std::exchange(o.name_, 0);
        }
        return *this;
    }
    ~GlProgram() { reset(); }

    /// Compiles and links sources written without a #version line: each gets "#version 330
    /// core" and then `defines` ("#define FOG 3\n" ...) put in front. Vertex attributes are bound
    /// to the locations given in `attributes` ("position" at 0, ...). On failure returns an
    /// empty program and fills `error`.
    static GlProgram build(const Gl& gl, std::string_view name, std::string_view vertex,
                           std::string_view fragment,
                           std::initializer_list<const char*> attributes, std::string& error,
                           std::string_view defines = {});

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    // Call only on a program that was built, since an empty one has no table to call through.
    // Gives -1 for a name the linked program does not use, which the glUniform* calls ignore. Each
    // call asks the driver, so locations used every frame are better looked up once after build().
    GLint uniform(const char* name) const { return gl_->getUniformLocation(name_, name); }
    void reset();

private:
    // Not owned; set by build() on success and needed again by reset(), so the table must outlive
    // the program.
    const Gl* gl_ = nullptr;
    GLuint name_ = 0;
};

}  // namespace vr::desktop
