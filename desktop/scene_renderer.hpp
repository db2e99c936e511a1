// Draws the 3D scene from RenderState: every active mesh renderer as instanced primitives, lit
// by the sun and the hemisphere ambient, shadowed (Soft and Hard shadows from a shadow map sized
// by the quality preset), fogged, in front of the sky gradient, with the particle effects as
// streaks.
#pragma once

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "desktop/gl.hpp"
#include "desktop/matrix.hpp"
#include "desktop/particles.hpp"
#include "desktop/textures.hpp"
#include "engine/engine.hpp"
#include "engine/mesh.hpp"
#include "engine/render.hpp"

namespace vr::desktop {

struct SceneStats {
    int drawCalls = 0;
    int instances = 0;  // drawn from the camera
    int culled = 0;     // outside the view or the draw distance
    int shadowCasters = 0;
    int triangles = 0;  // drawn from the camera, shadow map not counted
};

class SceneRenderer {
public:
    SceneRenderer(const Gl& gl, PictureTextures& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles the programs; false with `error` set when the context cannot run them.
    bool init(std::string& error, Log& log);

    /// A software rasteriser: shadow maps at most 512 texels a side, compared at one texel.
    void setSoftware(bool software) { software_ = software; }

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
    };
    struct Item {
        const Mesh* mesh;
        GLuint texture;
        float distance;  // metres from the camera
        Instance data;
    };
    struct Batch {
        const Mesh* mesh;
        GLuint texture;
        GLsizei first, count;
    };
    struct View {
        Vec3 position;
        Quat rotation;
        Mat4 viewProj;
        float farClip;
        float fovY, aspect;
    };

    /// What every mesh program of this frame is given.
    struct Lighting {
        Mat4 viewProj, lightViewProj;
        Vec3 sunDir{0, -1, 0};
        Color sunColor{0, 0, 0, 1};
        Color ambientSky, ambientEquator, ambientGround, fogColor;
        Vec3 cameraPos;
        float fogDensity = 0, fogEnd = 1;
        int fogMode = 0;      // 0 off, 1 linear, 2 exp, 3 exp squared
        int shadowTaps = 0;   // 0 none, 1 hard, 4 soft
    };
    struct Variant {
        GlProgram program;
        GLint viewProj, lightViewProj, sunDir, sunColor, ambientSky, ambientEquator, ambientGround,
            cameraPos, fogColor, fogDensity, fogEnd, albedo, shadowMap, shadowTexel;
    };

    const Mesh* meshFor(const MeshRenderer& r, Vec3 size);
    Mesh upload(MeshKind kind, Vec3 size);
    Mesh upload(const MeshData& data, Vec3 shift = {});
    /// The mesh program for this frame's lighting, compiled on first use; nullptr if it failed.
    const Variant* variant(bool textured);
    const GlProgram* skyVariant(bool picture);
    void useVariant(const Variant& v);
    void gather(Engine& engine, const View& view, float fraction, bool shadows, Vec3 shadowCentre,
                float shadowRadius);
    void buildBatches(std::vector<Item>& items, bool sortByDistance, std::vector<Batch>& out,
                      bool backToFront = false);
    void uploadInstances();
    void pointInstances(const Batch& batch);
    void drawMeshes(const std::vector<Batch>& batches);
    void drawDepth(const std::vector<Batch>& batches);
    void renderShadowMap(const Mat4& lightViewProj, int resolution);
    void drawSky(const RenderSettings& settings, const View& view, float fogAtFar);
    void drawParticles(Engine& engine, const View& view, const RenderSettings& settings);

    const Gl& gl_;
    PictureTextures& textures_;
    Log* log_ = nullptr;
    GlProgram depthProgram_, lineProgram_;
    std::map<int, Variant> variants_;       // by textured, shadow taps and fog mode
    std::map<int, GlProgram> skyVariants_;  // by picture
    bool reportedVariantError_ = false;
    bool software_ = false;
    Lighting lighting_;
    std::array<Mesh, 6> unitMeshes_;               // by MeshKind; all but capsules scale exactly
    std::map<std::tuple<int, int, int>, Mesh> capsules_;  // by size in millimetres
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

    GlFramebuffer shadowFramebuffer_;
    GlTexture shadowTexture_;
    int shadowResolution_ = 0;

    // Reused every frame so a steady frame does not allocate.
    std::vector<Item> opaque_, transparent_, casters_;
    std::vector<Instance> instances_;
    std::vector<Batch> opaqueBatches_, transparentBatches_, casterBatches_;
    std::vector<LineVertex> lines_;

    ParticleSimulation particles_;
    std::uint64_t particleFrame_ = 0;
    SceneStats stats_;
};

}  // namespace vr::desktop
