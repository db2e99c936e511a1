// Sections: set-up (programs, sky dome, shadow map), meshes, program variants, gathering
// (culling, interpolated poses, batches), passes (shadow map, sky, particles), the frame.
#include "desktop/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "desktop/draw_pose.hpp"
#include "desktop/shaders.hpp"
#include "engine/mesh.hpp"
#include "engine/scene_object.hpp"

namespace vr::desktop {
namespace {

// Capped by the camera's far clip in draw(). The shadowed square is centred 0.6 of this ahead of
// the camera, so at 35 its centre lies 21 m in front and more of it falls before the eye than
// behind.
constexpr float kShadowRadius = 35.0f;  // metres around the view that are shadowed
// The still casters' map reaches this much further, so the view drives a while before the map
// must be drawn again round a new centre ahead.
constexpr float kStillReach = 45.0f;
// Much smaller than the still map, so its texels are finer: 36 m over 512 texels is 0.07 m each,
// where 160 m over 1024 is about 0.16 m.
constexpr float kMoverRadius = 18.0f;   // metres: the moving casters' map, round the view's near part
// lightView() uses this as both ends of the depth range, so what lies further than 100 m from the
// centre along the light is clipped out of the map.
constexpr float kShadowDepth = 100.0f;  // metres before and behind a map's centre, along the light
// A software rasteriser pays for every texel of a map it clears and every one a caster covers.
constexpr int kSoftwareStillResolution = 1024;
constexpr int kSoftwareMoverResolution = 512;
// The limit is inclusive: a preset of 512 gets blobs, one of 1024 gets maps.
constexpr int kFinestMapForBlobs = 512;  // a map this coarse is too jagged to read: blobs
constexpr float kBlobStrength = 0.5f;
// Compared with the full width of the group's wider side, before the half metre of soft edge is
// added.
constexpr float kBlobGroupMax = 8.0f;   // metres: a root wider than this is scenery, not a thing
constexpr float kBlobReach = 60.0f;     // metres from the camera
// Casters below this go to the movers' map even when they stand still, so they do not enter the
// still map or its fingerprint.
constexpr float kSmallCaster = 3.0f;    // metres of bounding radius
// An index into kRoundDetails, where a higher one is coarser: a sphere shown at level 0 casts with
// level 2's 10 segments and 6 rings, while one already at level 3 keeps it.
constexpr int kCasterDetail = 2;        // round casters are cut no finer than this in a map
constexpr float kMinExtent = 1e-4f;     // metres; keeps normals finite on flattened shapes
// The sky dome's rings, bottom to top (degrees of elevation): closer together near the horizon,
// where the gradient changes most.
constexpr float kSkyRings[] = {-90, -30, -10, -3, 0, 3, 8, 16, 28, 45, 65, 90};
// Quads round the dome. Each ring has one vertex more, 25, because the seam needs both u = 0 and u
// = 1 at the same direction.
constexpr int kSkySegments = 24;

// The values are used as attribute locations and follow the order of the names in kMeshAttributes;
// change both together. The per-instance ones must stay contiguous, since upload() loops from
// kInstPos to kInstEmissive.
enum Attribute : GLuint { kPosition, kNormal, kUv, kInstPos, kInstRot, kInstScale, kInstColor, kInstEmissive };

// A slab (road, pavement, square) looks its shadows up per pixel; anything taller per vertex. A
// made mesh says itself whether it lies on the ground: its bounds would take a block of low
// buildings for a slab.
bool flatReceiver(Vec3 extent) { return extent.y < 0.2f * std::min(extent.x, extent.z); }

// Keeps the sign, so a mirrored shape stays mirrored: -0.00002 becomes -0.0001, and zero becomes
// +0.0001.
float atLeast(float v) { return std::abs(v) < kMinExtent ? (v < 0 ? -kMinExtent : kMinExtent) : v; }

// The share of its own colour that something keeps at distance `d`: 1 is clear, 0 is all fog.
// Linear fog reaches 0 at the far clip; exponential fog of density 0.01 leaves exp(-3), about
// 0.05, at 300 m.
float fogFactor(const RenderSettings& s, float d, float farClip) {
    if (!s.fog) return 1.0f;
    switch (s.fogMode) {
        case FogMode::Linear: return std::clamp(1.0f - d / farClip, 0.0f, 1.0f);
        case FogMode::Exponential: return std::exp(-s.fogDensity * d);
        case FogMode::ExponentialSquared: {
            float k = s.fogDensity * d;
            return std::exp(-k * k);
        }
    }
    // Reached when fogMode holds none of the three values above; it then counts as clear.
    return 1.0f;
}

/// The light's view of a square `radius` round `centre`, snapped to whole texels so shadows
/// do not crawl as the centre moves.
Mat4 lightView(Quat light, Vec3 centre, float radius, int resolution) {
    // Metres covered by one texel: a radius of 80 at 1024 texels gives 160 / 1024 = 0.156.
    const float texel = 2 * radius / static_cast<float>(resolution);
    const Vec3 r = light.right(), u = light.up(), f = light.forward();
    // The centre is measured along the light's own axes and rounded down to a texel edge. With
    // texels of 0.15625 m, 10.1 is 64.6 texels, which becomes 64, so 10.0 m; the map then moves in
    // whole texels.
    const float lx = std::floor(dot(centre, r) / texel) * texel;
    const float ly = std::floor(dot(centre, u) / texel) * texel;
    // The part along the light is left unrounded, as it shifts depths and not where a texel falls.
    const Vec3 snapped = r * lx + u * ly + f * dot(centre, f);
    return orthographic(radius, radius, -kShadowDepth, kShadowDepth) * viewFrom(snapped, light);
}

/// Fresh storage for the bound array buffer: rewriting the old would wait for the draws of the
/// frame before, which may still read it.
void orphan(const Gl& gl, std::size_t bytes) {
    // Passing no data gives storage of this size with undefined contents, so the caller must fill
    // what it draws from. The buffer has to be bound to GL_ARRAY_BUFFER first.
    gl.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
}

// The heading on the ground, of unit length. Looking straight up or down leaves nothing to
// normalise, so it falls back to +z instead of dividing by about zero.
Vec3 flat(Vec3 v) {
    const Vec3 f{v.x, 0, v.z};
    return f.length() > 1e-4f ? f.normalized() : Vec3{0, 0, 1};
}

}  // namespace

// Any style but None implies a sun that is not null; draw() relies on this when it reads the
// light's rotation for a Maps plan.
ShadowStyle shadowStyle(const QualityPreset& q, const Light* sun) {
    if (!sun || sun->shadows == LightShadows::None || !q.shadows || q.shadowResolution <= 0)
        return ShadowStyle::None;
    return q.shadowResolution <= kFinestMapForBlobs ? ShadowStyle::Blobs : ShadowStyle::Maps;
}

// Makes no GL objects; init() has to succeed before draw() is called.
SceneRenderer::SceneRenderer(const Gl& gl, PictureTextures& textures) : gl_(gl), textures_(textures) {}
SceneRenderer::~SceneRenderer() {
    // The query is a bare GL name without an owning wrapper, so it is deleted by hand; zero means
    // none was made.
    if (coverageQuery_) gl_.deleteQueries(1, &coverageQuery_);
}

namespace {

// Shared by the mesh and depth programs, so a mesh's one vertex array serves both the shadow
// passes and the visible ones.
const std::initializer_list<const char*> kMeshAttributes = {"position", "normal", "uv", "iPos",
                                                            "iRot", "iScale", "iColor", "iEmissive"};

// Turns {"TEXTURED", 1} into the line "#define TEXTURED 1". Each line ends in a newline, so the
// pieces can be joined with no further separator.
std::string defines(std::initializer_list<std::pair<const char*, int>> values) {
    std::string out;
    for (auto [name, value] : values) out += std::string("#define ") + name + " " + std::to_string(value) + "\n";
    return out;
}

}  // namespace

// Stops at the first program that does not build and returns false with `error` set. The log is
// kept by address and used by later builds, so it must outlive the renderer.
bool SceneRenderer::init(std::string& error, Log& log) {
    log_ = &log;
    // The plainest variants are built now, so a context that cannot run them fails here.
    if (!variant(false, false) || !skyVariant(false)) {
        // The compiler's own message has already gone to the log from variant() or skyVariant(),
        // which is why log_ is set before they are called.
        error = "the mesh and sky programs do not build on this OpenGL";
        return false;
    }
    depthProgram_ = GlProgram::build(gl_, "shadow", shaders::kDepthVertex, shaders::kDepthFragment,
                                     kMeshAttributes, error);
    if (!depthProgram_) return false;
    lineProgram_ = GlProgram::build(gl_, "particles", shaders::kLineVertex, shaders::kLineFragment,
                                    {"position", "color"}, error);
    if (!lineProgram_) return false;
    blobProgram_ = GlProgram::build(gl_, "blobs", shaders::kBlobVertex, shaders::kBlobFragment,
                                    {"corner", "iBlob", "iAxes"}, error);
    if (!blobProgram_) return false;

    // One buffer holds the instances of all mesh passes in a frame; each batch knows where its own
    // start.
    instanceBuffer_ = makeBuffer(gl_);
    // Spheres are left out because they come in levels of detail below, and capsules because they
    // are built per size: stretching a unit capsule would distort its round ends.
    for (int k = 0; k < static_cast<int>(unitMeshes_.size()); ++k) {
        auto kind = static_cast<MeshKind>(k);
        if (kind != MeshKind::Capsule && kind != MeshKind::Sphere)
            unitMeshes_[static_cast<std::size_t>(k)] = upload(kind, {1, 1, 1});
    }
    for (int d = 0; d < kRoundDetailLevels; ++d)
        spheres_[static_cast<std::size_t>(d)] = upload(MeshKind::Sphere, {1, 1, 1}, d);

    {
        // Two triangles covering the square from -1 to 1. Each blob's two half axes place and
        // stretch it, so these six corners serve every blob.
        const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        blobVao_ = makeVertexArray(gl_);
        blobCorners_ = makeBuffer(gl_);
        blobBuffer_ = makeBuffer(gl_);
        gl_.bindVertexArray(blobVao_.get());
        gl_.bindBuffer(GL_ARRAY_BUFFER, blobCorners_.get());
        gl_.bufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        gl_.enableVertexAttribArray(0);
        gl_.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        gl_.bindBuffer(GL_ARRAY_BUFFER, blobBuffer_.get());
        // Attributes 1 and 2 are the two groups of four floats in a Blob, at byte offsets 0 and
        // 16. Blob must keep that layout with no gap between them.
        for (GLuint a = 1; a <= 2; ++a) {
            gl_.enableVertexAttribArray(a);
            gl_.vertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Blob),
                                    reinterpret_cast<const void*>((a - 1) * 4 * sizeof(float)));
            // Advances once per instance, not per vertex, so all six corners of a blob read the
            // same values.
            gl_.vertexAttribDivisor(a, 1);
        }
        gl_.bindVertexArray(0);
    }

    {  // the sky dome
        // Five floats a vertex: the unit direction, then the picture coordinates. The attribute
        // offsets below depend on this order.
        std::vector<float> v;
        std::vector<std::uint32_t> idx;
        const int rings = static_cast<int>(std::size(kSkyRings));
        for (int r = 0; r < rings; ++r)
            for (int j = 0; j <= kSkySegments; ++j) {
                const float el = kSkyRings[r] * kDegToRad, az = 2 * kPi * static_cast<float>(j) / kSkySegments;
                // The last value runs down the picture: elevation 90 gives 0, the horizon 0.5 and
                // -90 gives 1.
                v.insert(v.end(), {std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az),
                                   static_cast<float>(j) / kSkySegments, 0.5f - kSkyRings[r] / 180.0f});
            }
        // Indices are written ring by ring from the bottom, 24 * 6 = 144 for each band. drawSky()
        // counts on this order to leave out the lowest bands by starting further into the buffer.
        for (int r = 0; r + 1 < rings; ++r)
            for (int j = 0; j < kSkySegments; ++j) {
                const auto a = static_cast<std::uint32_t>(r * (kSkySegments + 1) + j), b = a + 1;
                const auto c = a + kSkySegments + 1, d = c + 1;
                idx.insert(idx.end(), {a, c, b, b, c, d});
            }
        // Twelve rings make eleven bands, so 11 * 144 = 1584 indices.
        skyIndexCount_ = static_cast<GLsizei>(idx.size());
        skyVao_ = makeVertexArray(gl_);
        skyBuffer_ = makeBuffer(gl_);
        skyIndices_ = makeBuffer(gl_);
        gl_.bindVertexArray(skyVao_.get());
        gl_.bindBuffer(GL_ARRAY_BUFFER, skyBuffer_.get());
        gl_.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        // The element buffer binding is stored in the vertex array, so this has to happen while
        // skyVao_ is bound.
        gl_.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIndices_.get());
        gl_.bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                       idx.data(), GL_STATIC_DRAW);
        gl_.enableVertexAttribArray(0);
        gl_.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        gl_.enableVertexAttribArray(1);
        gl_.vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                                reinterpret_cast<const void*>(3 * sizeof(float)));
    }

    lineVao_ = makeVertexArray(gl_);
    lineBuffer_ = makeBuffer(gl_);
    gl_.bindVertexArray(lineVao_.get());
    gl_.bindBuffer(GL_ARRAY_BUFFER, lineBuffer_.get());
    gl_.enableVertexAttribArray(0);
    gl_.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    gl_.enableVertexAttribArray(1);
    // Reads four floats starting at `r`, so the colour's components must stay adjacent in
    // LineVertex.
    gl_.vertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                            reinterpret_cast<const void*>(offsetof(LineVertex, r)));
    gl_.bindVertexArray(0);

    // Makes a depth texture with its framebuffer at a size of 1 by 1. renderShadowMap() gives it
    // its real size on first use, so a quality that draws no maps does not pay for them.
    auto depthMap = [&](GlFramebuffer& framebuffer, GlTexture& texture, int& size) {
        framebuffer = makeFramebuffer(gl_);
        texture = makeTexture(gl_);
        gl_.bindTexture(GL_TEXTURE_2D, texture.get());
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float farDepth[4] = {1, 1, 1, 1};  // outside the map nothing casts
        gl_.texParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farDepth);
        // Lookups return the result of the comparison instead of the depth: 1 where the receiver
        // is no further from the light than what the map stored.
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // The farthest depth: until a map is drawn, a lookup in this single texel finds nothing in
        // the light's way.
        const float cleared = 1.0f;
        gl_.texImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &cleared);
        size = 1;
        gl_.bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        gl_.framebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture.get(), 0);
        // There is no colour attachment, so drawing and reading colour are switched off for this
        // framebuffer.
        gl_.drawBuffer(GL_NONE);
        gl_.readBuffer(GL_NONE);
    };
    depthMap(shadowFramebuffer_, shadowTexture_, shadowResolution_);
    depthMap(moverFramebuffer_, moverTexture_, moverResolution_);
    gl_.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.genQueries(1, &coverageQuery_);
    return true;
}

// Meshes -------------------------------------------------------------------------------------

SceneRenderer::Mesh SceneRenderer::upload(MeshKind kind, Vec3 size, int detail) {
    const RoundDetail& d = kRoundDetails[std::clamp(detail, 0, kRoundDetailLevels - 1)];
    return upload(makeMesh(kind, size, d.segments, d.rings));
}

// Uploads the mesh with `shift` taken from every position, so a mesh can be placed by its bounds'
// centre. Vertices are copied only when there is a shift; the caller's data is left as it was.
SceneRenderer::Mesh SceneRenderer::upload(const MeshData& source, Vec3 shift) {
    MeshData shifted;
    if (shift.x != 0 || shift.y != 0 || shift.z != 0) {
        shifted = source;
        for (MeshVertex& v : shifted.vertices) v.position = v.position - shift;
    }
    // `shifted` is empty when there was no shift. A source without vertices ends here too, and
    // either choice is then equally empty.
    const MeshData& data = shifted.vertices.empty() ? source : shifted;
    Mesh m;
    m.vao = makeVertexArray(gl_);
    m.vertices = makeBuffer(gl_);
    m.indices = makeBuffer(gl_);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    gl_.bindVertexArray(m.vao.get());
    gl_.bindBuffer(GL_ARRAY_BUFFER, m.vertices.get());
    gl_.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    gl_.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices.get());
    gl_.bufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    gl_.enableVertexAttribArray(kPosition);
    gl_.vertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    gl_.enableVertexAttribArray(kNormal);
    gl_.vertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    gl_.enableVertexAttribArray(kUv);
    gl_.vertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    // Only the switches are set here. Where the instance data lies differs from batch to batch, so
    // pointInstances() sets those pointers just before each draw.
    for (GLuint a = kInstPos; a <= kInstEmissive; ++a) {
        gl_.enableVertexAttribArray(a);
        gl_.vertexAttribDivisor(a, 1);
    }
    gl_.bindVertexArray(0);
    return m;
}

// Null only for a custom renderer without a mesh, which gather() skips beforehand. Items and
// batches hold the returned pointer until the frame is drawn, so the containers here must not move
// their elements when another is added.
const SceneRenderer::Mesh* SceneRenderer::meshFor(const MeshRenderer& r, Vec3 size, int detail) {
    const MeshKind kind = r.kind;
    if (kind == MeshKind::Custom) {
        if (!r.mesh) return nullptr;
        // Looked up by the mesh's address, so renderers that share a mesh share one upload.
        auto it = customMeshes_.find(r.mesh.get());
        // Made and uploaded the first time it is drawn; drawn about its bounds' centre, as the
        // instance is placed there.
        if (it == customMeshes_.end())
            it = customMeshes_.emplace(r.mesh.get(), CustomMesh{r.mesh, upload(r.mesh->data(), r.mesh->center)}).first;
        return &it->second.mesh;
    }
    // The level indexes the spheres' array and is part of the capsules' key, so it is kept within
    // 0 to 3.
    detail = std::clamp(detail, 0, kRoundDetailLevels - 1);
    if (kind == MeshKind::Sphere) return &spheres_[static_cast<std::size_t>(detail)];
    if (kind != MeshKind::Capsule) return &unitMeshes_[static_cast<std::size_t>(kind)];
    // Sizes are keyed in whole millimetres, which avoids comparing floats: capsules 0.5 m and
    // 0.5004 m wide both give 500 and share the mesh built for whichever came first.
    auto mm = [](float v) { return static_cast<int>(std::lround(v * 1000.0f)); };
    auto key = std::make_tuple(mm(size.x), mm(size.y), mm(size.z), detail);
    auto it = capsules_.find(key);
    if (it == capsules_.end()) it = capsules_.emplace(key, upload(kind, size, detail)).first;
    return &it->second;
}

// Programs -----------------------------------------------------------------------------------

const SceneRenderer::Variant* SceneRenderer::variant(bool textured, bool pixelShadow) {
    // Without shadow taps there is nothing to look up per pixel, so flat and other receivers fall
    // back to the same program instead of building two alike.
    pixelShadow = pixelShadow && lighting_.shadowTaps > 0;
    // Bit 0 is the texture, bits 1 to 3 the taps, bits 4 and 5 the fog mode, bit 6 the per-pixel
    // shadow. Textured, 4 taps, fog 2 and per pixel gives 1 + 8 + 32 + 64 = 105. A value
    // outgrowing its bits would collide with its neighbour.
    const int key = (textured ? 1 : 0) | lighting_.shadowTaps << 1 | lighting_.fogMode << 4 | (pixelShadow ? 1 << 6 : 0);
    // Failed builds are remembered too, with an empty program, so a variant that does not compile
    // is not tried again on each frame.
    if (auto it = variants_.find(key); it != variants_.end())
        return it->second.program ? &it->second : nullptr;
    std::string error;
    Variant v;
    v.program = GlProgram::build(gl_, "mesh", shaders::kMeshVertex, shaders::kMeshFragment, kMeshAttributes,
                                 error,
                                 defines({{"TEXTURED", textured ? 1 : 0},
                                          {"SHADOW_TAPS", lighting_.shadowTaps},
                                          {"FOG", lighting_.fogMode},
                                          {"PIXEL_SHADOW", pixelShadow ? 1 : 0}}));
    if (!v.program) {
        // The flag is shared with skyVariant(): the first failure of either kind is logged and
        // later ones stay quiet, so the log is not flooded.
        if (log_ && !reportedVariantError_) log_->error("desktop: " + error);
        reportedVariantError_ = true;
        variants_.emplace(key, std::move(v));
        return nullptr;
    }
    // Locations differ between variants, so they are looked up once here and kept beside the
    // program for useVariant().
    const GlProgram& p = v.program;
    v.viewProj = p.uniform("viewProj");
    v.lightViewProj = p.uniform("lightViewProj");
    v.moverViewProj = p.uniform("moverViewProj");
    v.normalOffset = p.uniform("normalOffset");
    v.wetness = p.uniform("wetness");
    v.moverMap = p.uniform("moverMap");
    v.sunDir = p.uniform("sunDir");
    v.sunColor = p.uniform("sunColor");
    v.ambientSky = p.uniform("ambientSky");
    v.ambientEquator = p.uniform("ambientEquator");
    v.ambientGround = p.uniform("ambientGround");
    v.fogColor = p.uniform("fogColor");
    v.fogDensity = p.uniform("fogDensity");
    v.fogEnd = p.uniform("fogEnd");
    v.albedo = p.uniform("albedo");
    v.shadowMap = p.uniform("shadowMap");
    v.shadowTexel = p.uniform("shadowTexel");
    return &variants_.emplace(key, std::move(v)).first->second;
}

const GlProgram* SceneRenderer::skyVariant(bool picture) {
    const int key = picture ? 1 : 0;
    if (auto it = skyVariants_.find(key); it != skyVariants_.end())
        return it->second ? &it->second : nullptr;
    std::string error;
    GlProgram p = GlProgram::build(gl_, "sky", shaders::kSkyVertex, shaders::kSkyFragment,
                                   {"direction", "uv"}, error, defines({{"PICTURE", picture ? 1 : 0}}));
    if (!p && log_ && !reportedVariantError_) {
        log_->error("desktop: " + error);
        reportedVariantError_ = true;
    }
    // Stored even when the build failed, so the next call finds the empty program and returns null
    // without compiling.
    auto& slot = skyVariants_.emplace(key, std::move(p)).first->second;
    return slot ? &slot : nullptr;
}

// Uniform values belong to a program, so the whole lighting is sent again whenever the variant
// changes. lighting_ must be filled and the shadow maps sized before this runs.
void SceneRenderer::useVariant(const Variant& v) {
    const Lighting& l = lighting_;
    gl_.useProgram(v.program.get());
    gl_.uniformMatrix4fv(v.viewProj, 1, GL_FALSE, l.viewProj.data());
    gl_.uniformMatrix4fv(v.lightViewProj, 1, GL_FALSE, l.lightViewProj.data());
    gl_.uniformMatrix4fv(v.moverViewProj, 1, GL_FALSE, l.moverViewProj.data());
    gl_.uniform2f(v.normalOffset, l.normalOffset[0], l.normalOffset[1]);
    gl_.uniform1f(v.wetness, l.wetness);
    gl_.uniform3f(v.sunDir, l.sunDir.x, l.sunDir.y, l.sunDir.z);
    gl_.uniform3f(v.sunColor, l.sunColor.r, l.sunColor.g, l.sunColor.b);
    gl_.uniform3f(v.ambientSky, l.ambientSky.r, l.ambientSky.g, l.ambientSky.b);
    gl_.uniform3f(v.ambientEquator, l.ambientEquator.r, l.ambientEquator.g, l.ambientEquator.b);
    gl_.uniform3f(v.ambientGround, l.ambientGround.r, l.ambientGround.g, l.ambientGround.b);
    gl_.uniform3f(v.fogColor, l.fogColor.r, l.fogColor.g, l.fogColor.b);
    gl_.uniform1f(v.fogDensity, l.fogDensity);
    gl_.uniform1f(v.fogEnd, l.fogEnd);
    // Texture units: 0 is the batch's picture, 1 the still casters' map, 2 the movers' map.
    // drawMeshes() and draw() bind them to match.
    gl_.uniform1i(v.albedo, 0);
    gl_.uniform1i(v.shadowMap, 1);
    gl_.uniform1i(v.moverMap, 2);
    // One texel of the still map in texture coordinates; at a resolution of 1024 it is 1 / 1024.
    const float texel = 1.0f / static_cast<float>(shadowResolution_);
    gl_.uniform2f(v.shadowTexel, texel, texel);
}

// Gathering ----------------------------------------------------------------------------------

void SceneRenderer::gather(Engine& engine, const View& view, float fraction, const ShadowPlan& plan,
                           int screenHeight) {
    opaque_.clear();
    transparent_.clear();
    still_.clear();
    movers_.clear();
    blobGroups_.clear();
    stillSet_ = {};
    const RenderState& rs = engine.world<RenderState>();
    const auto planes = frustumPlanes(view.viewProj);
    const float drawDistance = view.farClip * rs.quality().drawDistanceFactor;
    // Poses are followed only while maps are in use. Under another style the records are not
    // refreshed, and the next prune() drops them.
    const bool tracks = plan.style == ShadowStyle::Maps;
    for (MeshRenderer* r : rs.renderers()) {
        // A hidden caster is not recorded either, so prune() can drop it; on its return it is a
        // new entry and starts as still.
        if (!r || r->destroyed() || !r->visible || !r->object().activeInHierarchy()) continue;
        const SceneObject& o = r->object();
        if (r->kind == MeshKind::Custom && !r->mesh) continue;
        const Vec3 scale = r->worldScale();
        const Vec3 size = absolute(r->size);
        // Capsules and custom meshes are uploaded at their real size, so only the object's scale
        // applies. The others are unit shapes: a size of 2, 1, 4 under a scale of 1 is drawn with
        // a scale of 2, 1, 4.
        Vec3 s = r->kind == MeshKind::Capsule || r->kind == MeshKind::Custom ? scale : mul(scale, size);
        // The size's y is ignored for a plane, which has no thickness to stretch.
        if (r->kind == MeshKind::Plane) s.y = scale.y;
        s = {atLeast(s.x), atLeast(s.y), atLeast(s.z)};
        const PoseShift shift = interpolationShift(o, fraction);
        const Vec3 centre = shift.apply(r->worldCenter());
        const Quat rot = shift.apply(o.rotation());
        // Half the diagonal of the scaled box, a sphere round it at any rotation: 2 by 1 by 2 m
        // has a diagonal of 3 and a radius of 1.5.
        const float radius = 0.5f * absolute(mul(scale, size)).length();
        const float dist = distance(centre, view.position);
        // The distance is tested at the near side of the sphere, so something wide stays until all
        // of it is beyond the draw distance.
        const bool inView = dist - radius <= drawDistance && sphereInside(planes, centre, radius);
        // Counts what is not drawn to the screen; such a renderer may still go on to cast a
        // shadow.
        if (!inView) ++stats_.culled;

        const Material* mat = r->material.get();
        const Color c = mat ? mat->color : Color{0.8f, 0.8f, 0.8f, 1};
        // A flat plane shades only what lies under it, and a ground plane would fill the map.
        const bool solid = c.a >= 0.5f && r->kind != MeshKind::Plane;
        bool still = true;
        if (tracks && solid)
            still = stillCasters_.still(r, {{centre.x, centre.y, centre.z, rot.x, rot.y, rot.z, rot.w,
                                             s.x, s.y, s.z}}, frame_);
        const bool small = radius < kSmallCaster;
        // The corners of the map's square lie 1.41 half sides from its centre; 1.5 takes in
        // casters over them as well. With a radius of 80 m that means up to 120 m, measured to the
        // near side of the caster's sphere.
        const bool castsStill = plan.style == ShadowStyle::Maps && solid && still && !small &&
                                distance(centre, plan.stillCentre) - radius <= plan.stillRadius * 1.5f;
        // Small things, still or not, cast into the fine map round the near view only: the wide
        // one is too coarse for a person or a wheel.
        const bool castsMoving = plan.style == ShadowStyle::Maps && solid && (!still || small) &&
                                 distance(centre, plan.moverCentre) - radius <= plan.moverRadius * 1.5f;
        const bool blob = plan.style == ShadowStyle::Blobs && solid && dist < kBlobReach;
        // Something behind the camera may still throw its shadow into the view, so being out of
        // view is not enough to drop it.
        if (!inView && !castsStill && !castsMoving && !blob) continue;

        // Only round shapes come in several levels; level 0 stands for the single mesh of the
        // rest.
        const bool round = r->kind == MeshKind::Sphere || r->kind == MeshKind::Capsule;
        const int detail = round ? roundDetailFor(radius, dist, view.fovY, screenHeight) : 0;
        const Color e = mat ? mat->emissive : Color{0, 0, 0, 0};
        const bool flat = r->kind == MeshKind::Plane ||
                          (r->kind == MeshKind::Custom ? r->mesh->ground : flatReceiver(mul(scale, size)));
        // One that neither map reaches is lit all over: per vertex it looks the same, for less.
        const bool shadowedFlat = flat && plan.style == ShadowStyle::Maps &&
                                  (underShadowMap(centre, radius, plan.stillCentre, plan.stillRadius, plan.light) ||
                                   underShadowMap(centre, radius, plan.moverCentre, plan.moverRadius, plan.light));
        // The item carries all that batching needs, so the renderer is not read again when
        // drawing. The emissive colour is multiplied by its alpha here, which makes alpha its
        // strength.
        Item item{meshFor(*r, size, detail), mat ? textures_.get(mat->mainTexture) : textures_.white(), dist,
                  depthBand(dist, radius, flat), shadowedFlat,
                  {{centre.x, centre.y, centre.z}, {rot.x, rot.y, rot.z, rot.w}, {s.x, s.y, s.z},
                   {c.r, c.g, c.b, c.a}, {e.r * e.a, e.g * e.a, e.b * e.a}}};
        // Below 0.999 the item is blended. Between 0.5 and 0.999 it is both blended and a shadow
        // caster: alpha 0.7 lands in transparent_ and can also enter a map.
        if (inView) (c.a < 0.999f ? transparent_ : opaque_).push_back(item);
        // The two conditions exclude each other, one asking for still and not small, the other for
        // moving or small, so a caster enters at most one map.
        if (castsStill || castsMoving) {
            Item caster = item;
            // The level follows the distance to the camera, so this also bounds what a close
            // sphere or capsule costs in a map.
            if (round && detail < kCasterDetail) caster.mesh = meshFor(*r, size, kCasterDetail);
            if (castsStill) {
                still_.push_back(caster);
                // The fingerprint covers the casters within the map's reach, so one arriving,
                // leaving or starting to move changes the key and has the map redrawn.
                stillSet_.add(r);
            }
            if (castsMoving) movers_.push_back(caster);
        }
        if (blob) addToBlob(*r, item);
    }
}

// Grows one rectangle on the ground round all parts that share a root, so a thing made of many
// meshes gets a single blob instead of overlapping ones that would darken each other.
void SceneRenderer::addToBlob(const MeshRenderer& r, const Item& item) {
    const SceneObject* root = &const_cast<SceneObject&>(r.object()).root();
    auto it = std::find_if(blobGroups_.begin(), blobGroups_.end(),
                           [root](const BlobGroup& g) { return g.root == root; });
    if (it == blobGroups_.end()) {
        const Vec3 f = flat(root->rotation().forward());
        // The bounds start inside out, so the first part sets them all. The right axis is the
        // heading turned a quarter: forward +z gives right +x.
        blobGroups_.push_back({root, {f.z, 0, -f.x}, f, 1e9f, -1e9f, 1e9f, -1e9f, 1e9f});
        it = blobGroups_.end() - 1;
    }
    // The instance's box projected on the root's ground axes and on the vertical.
    const Quat q{item.data.rot[3], item.data.rot[0], item.data.rot[1], item.data.rot[2]};  // stored x, y, z, w
    const Vec3 c{item.data.pos[0], item.data.pos[1], item.data.pos[2]};
    const Vec3 ax = q.rotate({item.data.scale[0] * 0.5f, 0, 0});
    const Vec3 ay = q.rotate({0, item.data.scale[1] * 0.5f, 0});
    const Vec3 az = q.rotate({0, 0, item.data.scale[2] * 0.5f});
    // Half the box's width along a unit axis: the sum of how far each rotated half edge reaches.
    // Half edges of 1 and 2 m at 45 degrees to the axis give 0.71 + 1.41 = 2.12 m.
    auto reach = [&](Vec3 axis) { return std::abs(dot(ax, axis)) + std::abs(dot(ay, axis)) + std::abs(dot(az, axis)); };
    const float cr = dot(c, it->right), cf = dot(c, it->forward);
    const float er = reach(it->right), ef = reach(it->forward), ey = reach({0, 1, 0});
    it->minR = std::min(it->minR, cr - er);
    it->maxR = std::max(it->maxR, cr + er);
    it->minF = std::min(it->minF, cf - ef);
    it->maxF = std::max(it->maxF, cf + ef);
    it->bottom = std::min(it->bottom, c.y - ey);
}

// Sorts `items` in place, appends their data to instances_ and describes the runs in `out`.
// instances_ is not cleared here: several calls share it, so draw() clears it before the first and
// uploads after the last.
void SceneRenderer::buildBatches(std::vector<Item>& items, Order order, std::vector<Batch>& out) {
    out.clear();
    switch (order) {
        case Order::BackToFront:
            // Blending needs what lies behind to be on the screen already, so distance comes
            // before grouping; neighbours that happen to share mesh and texture still merge into
            // one call.
            std::sort(items.begin(), items.end(),
                      [](const Item& a, const Item& b) { return a.distance > b.distance; });
            break;
        case Order::FrontToBack:
            // Near bands first so the depth test spares the shading of what they hide; within a
            // band grouped by mesh and texture (one instanced call each), near first.
            std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
                if (a.band != b.band) return a.band < b.band;
                if (a.flat != b.flat) return a.flat < b.flat;
                if (a.mesh != b.mesh) return a.mesh < b.mesh;
                if (a.texture != b.texture) return a.texture < b.texture;
                return a.distance < b.distance;
            });
            break;
        case Order::Grouped:
            // For the depth passes, where the order of drawing does not change the result; sorting
            // only brings equal meshes together.
            std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
                if (a.mesh != b.mesh) return a.mesh < b.mesh;
                return a.texture < b.texture;
            });
            break;
    }
    // Below every value depthBand() returns, so it equals no item's band.
    int band = -1;
    for (const Item& it : items) {
        const bool newBand = order == Order::FrontToBack && it.band != band;
        if (out.empty() || newBand || out.back().mesh != it.mesh || out.back().texture != it.texture ||
            out.back().flat != it.flat)
            out.push_back({it.mesh, it.texture, static_cast<GLsizei>(instances_.size()), 0, it.flat});
        band = it.band;
        // The batch above recorded the array's size before this push, so its `first` is the index
        // of this instance.
        instances_.push_back(it.data);
        ++out.back().count;
    }
}

void SceneRenderer::uploadInstances() {
    gl_.bindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
    const std::size_t bytes = instances_.size() * sizeof(Instance);
    // The room only grows, and to twice the need, so small changes in the count keep the same
    // size: 100 instances reserve space for 200. The minimum keeps the buffer from having no
    // storage when nothing is drawn.
    instanceCapacity_ = std::max({instanceCapacity_, bytes * 2, 64 * sizeof(Instance)});
    orphan(gl_, instanceCapacity_);
    if (bytes) gl_.bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

// The pointers are recorded in the bound vertex array, so the batch's mesh must be bound first.
// Starting them at `first` lets a plain instanced draw begin in the middle of the shared buffer.
void SceneRenderer::pointInstances(const Batch& batch) {
    gl_.bindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const std::size_t base = static_cast<std::size_t>(batch.first) * sizeof(Instance);
    auto at = [&](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    gl_.vertexAttribPointer(kInstPos, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, pos)));
    gl_.vertexAttribPointer(kInstRot, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, rot)));
    gl_.vertexAttribPointer(kInstScale, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, scale)));
    gl_.vertexAttribPointer(kInstColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    gl_.vertexAttribPointer(kInstEmissive, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, emissive)));
}

void SceneRenderer::drawMeshes(const std::vector<Batch>& batches) {
    const Variant* current = nullptr;
    for (const Batch& b : batches) {
        // The shared white texture marks an item without a picture, which takes the program that
        // samples none.
        const Variant* v = variant(b.texture != textures_.white(), b.flat);
        // The program did not build; its batches are left out and the rest of the frame goes on.
        if (!v) continue;
        // Batches that follow each other with the same variant keep the uniforms already sent.
        if (v != current) {
            useVariant(*v);
            current = v;
        }
        gl_.bindVertexArray(b.mesh->vao.get());
        pointInstances(b);
        // draw() leaves unit 2 active after binding the maps; without this the picture would
        // replace the movers' map.
        gl_.activeTexture(GL_TEXTURE0);
        gl_.bindTexture(GL_TEXTURE_2D, b.texture);
        gl_.drawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats_.drawCalls;
        stats_.triangles += b.mesh->indexCount / 3 * b.count;
    }
    gl_.bindVertexArray(0);
}

// Expects the caller to have set the program, the light's matrix and the depth state. Textures are
// not bound, and these triangles are not counted in the statistics.
void SceneRenderer::drawDepth(const std::vector<Batch>& batches) {
    for (const Batch& b : batches) {
        gl_.bindVertexArray(b.mesh->vao.get());
        pointInstances(b);
        gl_.drawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats_.drawCalls;
    }
    gl_.bindVertexArray(0);
}

// Passes -------------------------------------------------------------------------------------

void SceneRenderer::renderShadowMap(GLuint framebuffer, GLuint texture, int& size, int resolution,
                                    const Mat4& lightViewProj, const std::vector<Batch>& batches) {
    // Storage is made again only when the resolution changes. `size` refers to the member of the
    // map being drawn, so the new value is remembered for the next frame.
    if (resolution != size) {
        gl_.bindTexture(GL_TEXTURE_2D, texture);
        gl_.texImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0,
                       GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        size = resolution;
    }
    // The framebuffer and viewport stay on the map when this returns; draw() sets its own again
    // afterwards.
    gl_.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl_.viewport(0, 0, resolution, resolution);
    // Clearing depth obeys the depth mask, so writes must be on before it.
    gl_.depthMask(GL_TRUE);
    gl_.clear(GL_DEPTH_BUFFER_BIT);
    // Comes after the clear on purpose: with no casters left, the map must still lose the shadows
    // of the frame before.
    if (batches.empty()) return;
    gl_.enable(GL_DEPTH_TEST);
    gl_.depthFunc(GL_LEQUAL);
    // Only the faces turned away from the light: half the fill, and a lit face never shadows
    // itself. Every caster is closed (planes cast nothing). The slope-scaled offset keeps the
    // grazing back faces off what they stand on.
    gl_.enable(GL_CULL_FACE);
    gl_.cullFace(GL_FRONT);
    gl_.frontFace(GL_CW);
    gl_.enable(GL_POLYGON_OFFSET_FILL);
    // Positive values push the stored depth away from the light, more so on faces seen at a slant.
    gl_.polygonOffset(1.5f, 2.0f);
    gl_.useProgram(depthProgram_.get());
    gl_.uniformMatrix4fv(depthProgram_.uniform("lightViewProj"), 1, GL_FALSE, lightViewProj.data());
    drawDepth(batches);
    gl_.disable(GL_POLYGON_OFFSET_FILL);
    gl_.cullFace(GL_BACK);
}

// Expects the opaque meshes to be drawn, since the blobs darken them. Depth is tested but not
// written, so nearer things hide a blob while the blob hides nothing drawn later.
void SceneRenderer::drawBlobs(const View& view) {
    blobs_.clear();
    for (const BlobGroup& g : blobGroups_) {
        const float hr = (g.maxR - g.minR) * 0.5f, hf = (g.maxF - g.minF) * 0.5f;
        // Drops groups without width and whole scenery: a root 10 m long exceeds the limit of 8 m
        // even if it is narrow.
        if (hr <= 0 || hf <= 0 || std::max(hr, hf) * 2 > kBlobGroupMax) continue;
        // Half a metre wider than the thing each way: the soft edge fades out beyond it.
        const float cr = (g.maxR + g.minR) * 0.5f, cf = (g.maxF + g.minF) * 0.5f;
        // Right and forward are level, of unit length and at right angles, so adding them up gives
        // back the world's x and z. The height comes from the group's lowest point.
        const Vec3 at = g.right * cr + g.forward * cf;
        const Vec3 r = g.right * (hr + 0.5f), f = g.forward * (hf + 0.5f);
        // Lifted 2 cm off the ground. The half axes lie level, so their x and z are enough.
        blobs_.push_back({{at.x, g.bottom + 0.02f, at.z, kBlobStrength}, {r.x, r.z, f.x, f.z}});
    }
    stats_.blobs = static_cast<int>(blobs_.size());
    if (blobs_.empty()) return;
    gl_.bindBuffer(GL_ARRAY_BUFFER, blobBuffer_.get());
    const std::size_t bytes = blobs_.size() * sizeof(Blob);
    blobCapacity_ = std::max(blobCapacity_, bytes * 2);
    orphan(gl_, blobCapacity_);
    gl_.bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), blobs_.data());
    gl_.useProgram(blobProgram_.get());
    gl_.uniformMatrix4fv(blobProgram_.uniform("viewProj"), 1, GL_FALSE, view.viewProj.data());
    gl_.enable(GL_BLEND);
    // The alpha factors keep what the target already holds, so blobs change the colour only.
    gl_.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    gl_.depthMask(GL_FALSE);
    gl_.disable(GL_CULL_FACE);
    gl_.enable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the blobs towards the eye, so they win the depth test against the
    // ground they lie on.
    gl_.polygonOffset(-1.0f, -4.0f);
    gl_.bindVertexArray(blobVao_.get());
    gl_.drawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(blobs_.size()));
    ++stats_.drawCalls;
    gl_.bindVertexArray(0);
    gl_.disable(GL_POLYGON_OFFSET_FILL);
    gl_.depthMask(GL_TRUE);
    gl_.disable(GL_BLEND);
    gl_.enable(GL_CULL_FACE);
}

// Returns the lowest elevation in degrees at which sky may show, -90 when no plane helps. It reads
// opaque_, so gather() must have run for the same view.
float SceneRenderer::skyFloor(const View& view) const {
    // Below the horizon every ray that meets an opaque level plane under the eye before the far
    // plane shows that plane: the sky is needed only above the steepest ray that can miss it.
    float floor = -90;
    const Mesh* plane = &unitMeshes_[static_cast<std::size_t>(MeshKind::Plane)];
    for (const Item& item : opaque_) {
        if (item.mesh != plane) continue;
        const Instance& in = item.data;
        const Quat q{in.rot[3], in.rot[0], in.rot[1], in.rot[2]};  // stored x, y, z, w
        // The rotated up axis must stay within about 2.6 degrees of vertical.
        if (q.rotate({0, 1, 0}).y < 0.999f) continue;  // not level
        const float height = view.position.y - in.pos[1];
        // Nearer than the near plane the plane is cut away, straight down most of all.
        if (height <= 2 * view.nearClip || height >= view.farClip) continue;
        // The eye's place on the plane, in the plane's own axes.
        const Vec3 local = q.inverse().rotate(Vec3{view.position.x - in.pos[0], 0, view.position.z - in.pos[2]});
        // From the point under the eye to the nearest edge, so it holds in every direction. Off
        // the plane it turns negative and the plane is skipped below.
        const float edge = std::min(in.scale[0] * 0.5f - std::abs(local.x), in.scale[2] * 0.5f - std::abs(local.z));
        // A point of the plane this far away on the ground is nearer than the far plane.
        const float reach = std::min(edge, std::sqrt(view.farClip * view.farClip - height * height));
        if (reach <= 0) continue;
        // The angle down to the rim of the covered disc: 2 m up with 100 m of plane around gives
        // about -1.15 degrees. With several planes the highest angle counts, as each one hides all
        // below its own.
        floor = std::max(floor, -std::atan2(height, reach) / kDegToRad);
    }
    return floor;
}

void SceneRenderer::drawSky(const RenderSettings& s, const View& view, float fogAtFar) {
    static const Material kDefaultSky;
    const Material& sky = s.skyMaterial ? *s.skyMaterial : kDefaultSky;
    const GlProgram* program = skyVariant(sky.mainTexture != nullptr);
    if (!program) return;
    // Only the camera's rotation is used, so the dome stays centred on the eye wherever it goes.
    // Its directions have length 1, well between the clip distances of 0.1 and 10.
    const Mat4 viewRotProj = perspective(view.fovY, view.aspect, 0.1f, 10.0f) * viewFrom({}, view.rotation);
    gl_.useProgram(program->get());
    gl_.uniformMatrix4fv(program->uniform("viewRotProj"), 1, GL_FALSE, viewRotProj.data());
    gl_.uniform3f(program->uniform("skyTop"), sky.skyTop.r, sky.skyTop.g, sky.skyTop.b);
    gl_.uniform3f(program->uniform("skyHorizon"), sky.skyHorizon.r, sky.skyHorizon.g, sky.skyHorizon.b);
    gl_.uniform3f(program->uniform("skyBottom"), sky.skyBottom.r, sky.skyBottom.g, sky.skyBottom.b);
    gl_.uniform3f(program->uniform("fogColor"), s.fogColor.r, s.fogColor.g, s.fogColor.b);
    gl_.uniform1f(program->uniform("fogAtFar"), fogAtFar);
    gl_.uniform1i(program->uniform("picture"), 0);
    gl_.activeTexture(GL_TEXTURE0);
    gl_.bindTexture(GL_TEXTURE_2D, textures_.get(sky.mainTexture));
    gl_.depthMask(GL_FALSE);
    // Depth was cleared to the farthest value and the sky lies at just that depth, so equal must
    // pass.
    gl_.depthFunc(GL_LEQUAL);
    // The dome is seen from inside. Culling stays off on return, so a later pass that needs it has
    // to switch it on.
    gl_.disable(GL_CULL_FACE);
    // From the band that holds the lowest elevation the sky can show up.
    const float floor = skyFloor(view);
    // Climbs while the next ring is still at or below the floor. For -1.15 it passes -30, -10 and
    // -3 and stops before 0: band 3, whose lower ring is at -3.
    int band = 0;
    while (band + 2 < static_cast<int>(std::size(kSkyRings)) && kSkyRings[band + 1] <= floor) ++band;
    // Band 3 skips 3 * 144 = 432 indices and leaves 1584 - 432 = 1152 to draw.
    const GLsizei first = band * kSkySegments * 6, count = skyIndexCount_ - first;
    gl_.bindVertexArray(skyVao_.get());
    gl_.drawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)), 1);
    ++stats_.drawCalls;
    stats_.triangles += count / 3;
    gl_.bindVertexArray(0);
    gl_.depthMask(GL_TRUE);
}

void SceneRenderer::drawParticles(Engine& engine, const View& view, const RenderSettings& s) {
    const RenderState& rs = engine.world<RenderState>();
    // The particles advance once per engine frame. Drawing the same engine frame again would
    // otherwise add its time step a second time.
    if (engine.time().frameCount() != particleFrame_) {
        particleFrame_ = engine.time().frameCount();
        particles_.update(rs.effects(), static_cast<float>(engine.time().deltaTime()),
                          rs.quality().particleDensity);
    }
    lines_.clear();
    particles_.appendLines(lines_);
    if (lines_.empty()) return;
    gl_.bindBuffer(GL_ARRAY_BUFFER, lineBuffer_.get());
    const std::size_t bytes = lines_.size() * sizeof(LineVertex);
    lineCapacity_ = std::max(lineCapacity_, bytes * 2);
    orphan(gl_, lineCapacity_);
    gl_.bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), lines_.data());
    gl_.useProgram(lineProgram_.get());
    gl_.uniformMatrix4fv(lineProgram_.uniform("viewProj"), 1, GL_FALSE, view.viewProj.data());
    gl_.uniform1i(lineProgram_.uniform("fogMode"), lighting_.fogMode);
    gl_.uniform3f(lineProgram_.uniform("fogColor"), s.fogColor.r, s.fogColor.g, s.fogColor.b);
    gl_.uniform1f(lineProgram_.uniform("fogDensity"), lighting_.fogDensity);
    gl_.uniform1f(lineProgram_.uniform("fogEnd"), lighting_.fogEnd);
    gl_.enable(GL_BLEND);
    // Colour blends as usual while alpha builds up towards 1, so the target's alpha records how
    // much was covered.
    gl_.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.depthMask(GL_FALSE);
    gl_.bindVertexArray(lineVao_.get());
    gl_.drawArrays(GL_LINES, 0, static_cast<GLsizei>(lines_.size()));
    ++stats_.drawCalls;
    gl_.bindVertexArray(0);
    gl_.depthMask(GL_TRUE);
    gl_.disable(GL_BLEND);
}

// The frame ----------------------------------------------------------------------------------

void SceneRenderer::draw(Engine& engine, GLuint framebuffer, int width, int height, float fraction) {
    // Statistics start afresh each frame, but coverage is measured only now and then, so the last
    // known value is carried over.
    stats_ = {};
    stats_.coverage = coverage_;
    ++frame_;
    RenderState& rs = engine.world<RenderState>();
    const RenderSettings& s = rs.settings();
    Camera* camera = rs.activeCamera();

    gl_.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl_.viewport(0, 0, width, height);
    gl_.depthMask(GL_TRUE);
    // Without a camera, or with nothing to draw on, the frame is one dark colour. Returning here
    // also keeps the division by `height` below away from zero.
    if (!camera || width <= 0 || height <= 0) {
        gl_.clearColor(0.05f, 0.05f, 0.06f, 1);
        gl_.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    View view;
    const PoseShift shift = cameraShift(*camera, fraction);
    view.position = shift.apply(camera->object().position());
    view.rotation = shift.apply(camera->object().rotation());
    // Near is at least 1 cm and far at least 10 cm beyond it, so the projection does not divide by
    // zero whatever the camera holds.
    const float nearClip = std::max(camera->nearClip, 0.01f);
    view.nearClip = nearClip;
    view.farClip = std::max(camera->farClip, nearClip + 0.1f);
    view.fovY = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
    view.aspect = static_cast<float>(width) / static_cast<float>(height);
    view.viewProj = perspective(view.fovY, view.aspect, nearClip, view.farClip) *
                    viewFrom(view.position, view.rotation);

    const Light* sun = rs.sun();
    const QualityPreset& q = rs.quality();
    if (rs.sceneLoads() != level_) {  // another level: nothing it had stays still or cached
        level_ = rs.sceneLoads();
        // The records are keyed by address, and an object of the new level may sit where an old
        // one was.
        stillCasters_.forget();
        stillMap_.invalidate();
    }
    ShadowPlan plan;
    plan.style = shadowStyle(q, sun);
    const Vec3 ahead = flat(view.rotation.forward());
    const float shadowRadius = std::min(kShadowRadius, view.farClip);
    // 0.6 of the radius ahead of the eye: 21 m when the radius is 35.
    const Vec3 shadowCentre = view.position + ahead * (shadowRadius * 0.6f);
    const int stillRes = software_ ? std::min(q.shadowResolution, kSoftwareStillResolution) : q.shadowResolution;
    // On hardware the movers' map has half the preset's resolution but at least 512: 2048 gives
    // 1024, 600 gives 512.
    const int moverRes = software_ ? kSoftwareMoverResolution : std::max(q.shadowResolution / 2, 512);
    if (plan.style == ShadowStyle::Maps) {
        // The still map stays where it was drawn until the view nears its edge; then it is
        // drawn again further ahead, so the view drives into it.
        plan.stillRadius = shadowRadius + kStillReach;
        // The map is moved once the wanted centre is 36 m from the drawn one: 36 + 35 = 71 m is
        // still inside its radius of 80. The new centre lies 27 m further ahead, less than 36, so
        // it is not off centre again at once.
        plan.stillCentre = stillMap_.offCentre(shadowCentre, kStillReach * 0.8f)
                               ? shadowCentre + ahead * (kStillReach * 0.6f)
                               : stillMap_.centre();
        plan.moverRadius = kMoverRadius;
        // 9.9 m ahead of the eye, so the fine map favours what is in front but still covers the
        // camera's own place.
        plan.moverCentre = view.position + ahead * (kMoverRadius * 0.55f);
        plan.light = sun->object().rotation();
    }

    gather(engine, view, fraction, plan, height);
    // Must follow gather(): prune() drops whatever was not seen in this very frame, so running it
    // earlier would drop every record.
    if (frame_ % 30 == 0) stillCasters_.prune(frame_);
    instances_.clear();
    buildBatches(opaque_, Order::FrontToBack, opaqueBatches_);
    buildBatches(transparent_, Order::BackToFront, transparentBatches_);
    // Built after gather(), which fills stillSet_. Without a sun the direction is zero, but then
    // no map is drawn and the key goes unused.
    const StaticShadowCache::Key key{sun ? sun->object().rotation().forward() : Vec3{}, level_,
                                     stillSet_.value(), stillRes};
    const bool redrawStill = plan.style == ShadowStyle::Maps && stillMap_.stale(key, plan.stillCentre);
    // Cleared here because buildBatches(), which also clears, is skipped when the map is not
    // drawn.
    stillBatches_.clear();
    moverBatches_.clear();
    if (redrawStill) buildBatches(still_, Order::Grouped, stillBatches_);
    if (plan.style == ShadowStyle::Maps) buildBatches(movers_, Order::Grouped, moverBatches_);
    // All batches are built by now, so a single upload serves the shadow passes and the visible
    // ones.
    uploadInstances();
    stats_.instances = static_cast<int>(opaque_.size() + transparent_.size());
    stats_.shadowCasters = static_cast<int>(movers_.size() + (redrawStill ? still_.size() : 0));
    stats_.stillMapDrawn = redrawStill;

    Lighting& l = lighting_;
    // Must be filled before any mesh is drawn: variant() picks the program by the taps and the fog
    // mode held here.
    l = {};
    l.viewProj = view.viewProj;
    l.ambientSky = s.ambientSky;
    l.ambientEquator = s.ambientEquator;
    l.ambientGround = s.ambientGround;
    l.fogColor = s.fogColor;
    l.fogDensity = std::max(s.fogDensity, 0.0f);
    l.fogEnd = view.farClip;
    l.wetness = std::clamp(s.wetness, 0.0f, 1.0f);
    // 1 is linear, 2 exponential, 3 exponential squared. The number goes into the program's key
    // and its FOG define, and to the particles' program.
    if (s.fog) l.fogMode = s.fogMode == FogMode::Linear ? 1 : s.fogMode == FogMode::Exponential ? 2 : 3;
    if (sun) {
        const Quat lr = sun->object().rotation();
        l.sunDir = lr.forward().normalized();
        l.sunColor = {sun->color.r * sun->intensity, sun->color.g * sun->intensity,
                      sun->color.b * sun->intensity, 1};
        if (plan.style == ShadowStyle::Maps) {
            l.lightViewProj = lightView(lr, plan.stillCentre, plan.stillRadius, stillRes);
            l.moverViewProj = lightView(lr, plan.moverCentre, plan.moverRadius, moverRes);
            // One and a half texels in metres: 1.5 * 160 / 1024 = 0.23 for the still map, 1.5 * 36
            // / 512 = 0.11 for the movers'. It grows with the texel, so a coarser map gets a
            // larger offset.
            l.normalOffset[0] = 1.5f * 2 * plan.stillRadius / static_cast<float>(stillRes);
            l.normalOffset[1] = 1.5f * 2 * plan.moverRadius / static_cast<float>(moverRes);
            // Four filtered taps where the quality can afford them; one (a 2x2 comparison) is
            // already soft, and all a software rasteriser can afford.
            l.shadowTaps = sun->shadows == LightShadows::Soft && q.shadowResolution >= 2048 && !software_ ? 4 : 1;
            if (redrawStill) {
                renderShadowMap(shadowFramebuffer_.get(), shadowTexture_.get(), shadowResolution_, stillRes,
                                l.lightViewProj, stillBatches_);
                // Recorded once the map holds these casters; until something in the key or the
                // centre changes, later frames reuse it.
                stillMap_.drawn(key, plan.stillCentre);
            }
            // Drawn every frame, even without casters, so that the last ones do not leave their
            // shadows behind.
            renderShadowMap(moverFramebuffer_.get(), moverTexture_.get(), moverResolution_, moverRes,
                            l.moverViewProj, moverBatches_);
            gl_.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl_.viewport(0, 0, width, height);
        }
    }
    // Hard shadows compare one texel; soft ones let the sampler filter between four.
    const GLint filter = sun && sun->shadows == LightShadows::Hard ? GL_NEAREST : GL_LINEAR;
    // Filters are kept with the texture, so both maps are set again each frame in case the sun's
    // kind of shadow has changed.
    for (GLuint t : {shadowTexture_.get(), moverTexture_.get()}) {
        gl_.bindTexture(GL_TEXTURE_2D, t);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }

    const Color clear = camera->clear == CameraClear::SolidColor ? camera->clearColor : s.fogColor;
    gl_.clearColor(clear.r, clear.g, clear.b, 1);
    // The depth clear below has no effect while depth writes are off.
    gl_.depthMask(GL_TRUE);
    // The sky, drawn after the opaque meshes, covers every pixel they leave.
    const bool sky = camera->clear == CameraClear::Sky;
    gl_.clear(sky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl_.enable(GL_DEPTH_TEST);
    gl_.depthFunc(GL_LEQUAL);
    gl_.enable(GL_CULL_FACE);
    gl_.cullFace(GL_BACK);
    gl_.frontFace(GL_CW);  // the engine's meshes wind clockwise seen from outside
    gl_.disable(GL_BLEND);

    // One frame in 32 is measured, covering the opaque meshes, blobs, sky and transparent meshes.
    const bool measure = measureCoverage_ && coverageQuery_ && frame_ % 32 == 0;
    if (measure && coveragePending_) {
        // Asked for 32 frames ago, long drawn: reading it now does not wait for the GPU.
        GLuint samples = 0;
        gl_.getQueryObjectuiv(coverageQuery_, GL_QUERY_RESULT, &samples);
        // Samples that passed the depth test per pixel of the measured frame; a pixel drawn over
        // several times counts each time, so it can exceed 1. coverageArea_ still holds the size
        // of that frame, which the window may have changed since.
        coverage_ = stats_.coverage = static_cast<float>(samples) / static_cast<float>(coverageArea_);
    }
    // Starting the query discards its earlier result, so that has to be read first.
    if (measure) gl_.beginQuery(GL_SAMPLES_PASSED, coverageQuery_);
    // Bound only now, because the shadow passes and the filter loop bind textures on whichever
    // unit is active.
    gl_.activeTexture(GL_TEXTURE1);
    gl_.bindTexture(GL_TEXTURE_2D, shadowTexture_.get());
    gl_.activeTexture(GL_TEXTURE2);
    gl_.bindTexture(GL_TEXTURE_2D, moverTexture_.get());
    drawMeshes(opaqueBatches_);
    if (plan.style == ShadowStyle::Blobs) drawBlobs(view);

    // The sky lies on the far plane: drawn after the opaque meshes, it shades only what they
    // left uncovered.
    if (sky)
        drawSky(s, view, s.fog ? 1.0f - fogFactor(s, view.farClip, view.farClip) : 0.0f);

    if (!transparentBatches_.empty()) {
        // drawSky() leaves culling off.
        gl_.enable(GL_CULL_FACE);
        gl_.enable(GL_BLEND);
        gl_.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Depth is tested but not written: opaque things still hide these, while the transparent
        // ones do not cut each other out.
        gl_.depthMask(GL_FALSE);
        drawMeshes(transparentBatches_);
        gl_.depthMask(GL_TRUE);
        gl_.disable(GL_BLEND);
    }
    if (measure) {
        gl_.endQuery(GL_SAMPLES_PASSED);
        coveragePending_ = true;
        coverageArea_ = std::max(width * height, 1);
    }
    // Outside the coverage query, and last, so the lines blend over everything already drawn.
    drawParticles(engine, view, s);

    // The frame ends with depth testing and culling off and unit 0 active; the next call sets
    // again what it needs.
    gl_.disable(GL_DEPTH_TEST);
    gl_.disable(GL_CULL_FACE);
    gl_.activeTexture(GL_TEXTURE0);
}

}  // namespace vr::desktop
