// Draws the 3D scene from RenderState: every active mesh renderer as instanced primitives, lit
// by the sun and the hemisphere ambient (plus what a material gives off itself), shadowed,
// fogged, with the sky where nothing else is and the particle effects as streaks.
//
// Shadows by quality: none at all where the preset or the sun has none; a blob under each small
// thing (the parts under one root, a few metres across) where the preset's map would be too
// coarse to read (under 1024 texels); else two maps, a wide one of the casters that never moved
// (drawn again only when the sun turns, the level changes, a still caster moves or the view
// leaves its area) and a fine one round the near view of the moving and the small casters,
// drawn every frame.
#pragma once

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "desktop/gl.hpp"
#include "desktop/matrix.hpp"
#include "desktop/particles.hpp"
#include "desktop/render_budget.hpp"
#include "desktop/textures.hpp"
#include "engine/engine.hpp"
#include "engine/mesh.hpp"
#include "engine/render.hpp"

namespace vr::desktop {

struct SceneStats {
    int drawCalls = 0;
    int instances = 0;  // drawn from the camera
    int culled = 0;     // outside the view or the draw distance
    int shadowCasters = 0;  // drawn into a shadow map this frame
    int triangles = 0;      // drawn from the camera (meshes and sky)
    int blobs = 0;
    bool stillMapDrawn = false;  // the cached map of the still casters was drawn again
    /// Fragments the camera's passes wrote, in screens; 0 until measured (setMeasureCoverage).
    float coverage = 0;
};

enum class ShadowStyle { None, Blobs, Maps };

/// What the quality preset and the sun allow.
ShadowStyle shadowStyle(const QualityPreset& quality, const Light* sun);

class SceneRenderer {
public:
    SceneRenderer(const Gl& gl, PictureTextures& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles the programs; false with `error` set when the context cannot run them.
    bool init(std::string& error, Log& log);

    /// A software rasteriser: the still casters' map at most 1024 texels a side, the moving
    /// casters' 512.
    void setSoftware(bool software) { software_ = software; }
    /// Counts the fragments of every 32nd frame (an occlusion query) into stats().coverage,
    /// read 32 frames later so the count never waits for the GPU.
    void setMeasureCoverage(bool on) { measureCoverage_ = on; }

    /// Draws into `framebuffer` (width x height pixels), clearing it first. `fraction` is the
    /// engine's fixedStepFraction(). Particles advance once per engine frame, so drawing the same
    /// frame twice (a screenshot) shows the same picture.
    void draw(Engine& engine, GLuint framebuffer, int width, int height, float fraction);

    const SceneStats& stats() const { return stats_; }

private:
    struct Mesh {
        GlVertexArray vao;
        GlBuffer vertices;
        GlBuffer indices;
        GLsizei indexCount = 0;
    };
    struct Instance {
        float pos[3];
        float rot[4];    // x, y, z, w
        float scale[3];
        float color[4];
        float emissive[3];
    };
    struct Item {
        const Mesh* mesh;
        GLuint texture;
        float distance;  // metres from the camera
        int band;        // see depthBand()
        bool flat;       // a floor or a slab under a shadow map: shadows fall on it per pixel
        Instance data;
    };
    struct Batch {
        const Mesh* mesh;
        GLuint texture;
        GLsizei first, count;
        bool flat;
    };
    /// Where the shadow maps lie this frame.
    struct ShadowPlan {
        ShadowStyle style = ShadowStyle::None;
        Vec3 stillCentre{}, moverCentre{};
        float stillRadius = 0, moverRadius = 0;
        Quat light;  // the sun's turn
    };
    struct Blob {
        float at[4];    // ground point under the thing, strength
        float axes[4];  // half extents along its right and forward, on the ground
    };
    /// The parts under one root object, for its blob.
    struct BlobGroup {
        const SceneObject* root;
        Vec3 right, forward;
        float minR, maxR, minF, maxF, bottom;
    };
    struct View {
        Vec3 position;
        Quat rotation;
        Mat4 viewProj;
        float nearClip, farClip;
        float fovY, aspect;
    };

    /// What every mesh program of this frame is given.
    struct Lighting {
        Mat4 viewProj, lightViewProj, moverViewProj;
        float normalOffset[2] = {0, 0};  // metres: about a texel of each map
        float wetness = 0;
        Vec3 sunDir{0, -1, 0};
        Color sunColor{0, 0, 0, 1};
        Color ambientSky, ambientEquator, ambientGround, fogColor;
        float fogDensity = 0, fogEnd = 1;
        int fogMode = 0;      // 0 off, 1 linear, 2 exp, 3 exp squared
        int shadowTaps = 0;   // 0 none, 1 hard, 4 soft
    };
    struct Variant {
        GlProgram program;
        GLint viewProj, lightViewProj, moverViewProj, normalOffset, sunDir, sunColor, ambientSky,
            ambientEquator, ambientGround, wetness, fogColor, fogDensity, fogEnd, albedo,
            shadowMap, moverMap, shadowTexel;
    };

    /// `detail` indexes kRoundDetails (spheres and capsules only).
    const Mesh* meshFor(const MeshRenderer& r, Vec3 size, int detail);
    Mesh upload(MeshKind kind, Vec3 size, int detail = 0);
    Mesh upload(const MeshData& data, Vec3 shift = {});
    /// The mesh program for this frame's lighting, compiled on first use; nullptr if it failed.
    const Variant* variant(bool textured, bool pixelShadow);
    const GlProgram* skyVariant(bool picture);
    void useVariant(const Variant& v);
    void gather(Engine& engine, const View& view, float fraction, const ShadowPlan& plan,
                int screenHeight);
    enum class Order { FrontToBack, BackToFront, Grouped };
    void buildBatches(std::vector<Item>& items, Order order, std::vector<Batch>& out);
    void addToBlob(const MeshRenderer& r, const Item& item);
    void drawBlobs(const View& view);
    void uploadInstances();
    void pointInstances(const Batch& batch);
    void drawMeshes(const std::vector<Batch>& batches);
    void drawDepth(const std::vector<Batch>& batches);
    /// Draws `batches` into a depth map (its texture sized to `resolution` first).
    void renderShadowMap(GLuint framebuffer, GLuint texture, int& size, int resolution,
                         const Mat4& lightViewProj, const std::vector<Batch>& batches);
    void drawSky(const RenderSettings& settings, const View& view, float fogAtFar);
    /// The lowest elevation (degrees) at which the sky can show: above it no opaque level plane
    /// under the eye covers every ray before the far plane. -90 without such a plane.
    float skyFloor(const View& view) const;
    void drawParticles(Engine& engine, const View& view, const RenderSettings& settings);

    const Gl& gl_;
    PictureTextures& textures_;
    Log* log_ = nullptr;
    GlProgram depthProgram_, lineProgram_, blobProgram_;
    std::map<int, Variant> variants_;       // by textured, shadow taps and fog mode
    std::map<int, GlProgram> skyVariants_;  // by picture
    bool reportedVariantError_ = false;
    bool software_ = false;
    bool measureCoverage_ = false;
    float coverage_ = 0;
    GLuint coverageQuery_ = 0;
    bool coveragePending_ = false;  // a query ended, its result not read yet
    int coverageArea_ = 1;          // pixels of the frame it counted
    Lighting lighting_;
    std::array<Mesh, 6> unitMeshes_;  // by MeshKind; all but capsules scale exactly
    std::array<Mesh, kRoundDetailLevels> spheres_;
    std::map<std::tuple<int, int, int, int>, Mesh> capsules_;  // by size in millimetres, detail
    struct CustomMesh {
        MeshSourceRef source;  // keeps the key alive
        Mesh mesh;
    };
    std::map<const MeshSource*, CustomMesh> customMeshes_;
    GlBuffer instanceBuffer_;
    std::size_t instanceCapacity_ = 0;
    GlVertexArray skyVao_;
    GlBuffer skyBuffer_, skyIndices_;
    GLsizei skyIndexCount_ = 0;
    GlVertexArray lineVao_;
    GlBuffer lineBuffer_;
    std::size_t lineCapacity_ = 0;

    GlFramebuffer shadowFramebuffer_, moverFramebuffer_;
    GlTexture shadowTexture_, moverTexture_;
    int shadowResolution_ = 0, moverResolution_ = 0;
    StaticShadowCache stillMap_;
    StillCasters stillCasters_;
    CasterSet stillSet_;
    std::uint64_t level_ = ~0ull;
    std::uint64_t frame_ = 0;

    GlVertexArray blobVao_;
    GlBuffer blobCorners_, blobBuffer_;
    std::size_t blobCapacity_ = 0;

    // Reused every frame so a steady frame does not allocate.
    std::vector<Item> opaque_, transparent_, still_, movers_;
    std::vector<Instance> instances_;
    std::vector<Batch> opaqueBatches_, transparentBatches_, stillBatches_, moverBatches_;
    std::vector<LineVertex> lines_;
    std::vector<BlobGroup> blobGroups_;
    std::vector<Blob> blobs_;

    ParticleSimulation particles_;
    std::uint64_t particleFrame_ = 0;
    SceneStats stats_;
};

}  // namespace vr::desktop
