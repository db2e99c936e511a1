/*
 * Owns the window, its OpenGL context and the drawing, input and audio helpers built on them, and
 * runs the game loop over them. start() builds these in dependency order and stop() takes them
 * down, also after a start that failed halfway. A loop pass polls events, prepares controls and
 * options, advances the engine, then draws and swaps. The drawable size in pixels is shared state:
 * updateScreen() refreshes it and passes it to the UI, the ads and the recorder, and rendering and
 * screenshots read it.
 */
#include "desktop/desktop.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "desktop/ad_overlay.hpp"
#include "desktop/audio_output.hpp"
#include "desktop/controls.hpp"
#include "desktop/display_options.hpp"
#include "desktop/gl.hpp"
#include "desktop/input_router.hpp"
#include "desktop/painter.hpp"
#include "desktop/perf_overlay.hpp"
#include "desktop/scene_renderer.hpp"
#include "desktop/screenshot.hpp"
#include "desktop/text.hpp"
#include "desktop/textures.hpp"
#include "desktop/ui_renderer.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"

namespace vr::desktop {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
constexpr double kMaxFrameSeconds = 0.25;  // a longer stall (a dragged window) is not caught up

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

// Reads "1280x720" as (1280, 720). The split is at the first x, so "1280x720x2" fails: its second
// part is "720x2", which is not a whole number.
std::optional<std::pair<int, int>> parseWindowSize(std::string_view text) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view s) -> std::optional<int> {
        int v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The entire part must be digits in range: an empty part, a trailing character, a leading
        // blank or plus sign, overflow, or a value outside 64..16384 all give nullopt.
        if (ec != std::errc() || end != s.data() + s.size() || v < 64 || v > 16384) return std::nullopt;
        return v;
    };
    auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

// The frame is drawn straight into the window's back buffer: on a software rasteriser every
// full-screen copy costs milliseconds. Multisampling draws the scene into a framebuffer of its
// own and resolves it into the window. A screenshot draws the current state once more and reads
// the back buffer before any swap, so it shows what the last frame showed.
struct Desktop::Impl {
    explicit Impl(Engine& e) : engine(e) {}

    Engine& engine;
    DesktopOptions options;
    // Each records that its library or subsystem came up, so stop() shuts down exactly what
    // start() opened.
    bool sdl = false, ttf = false, pads = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Gl gl;

    // The helpers below hold references to earlier ones, such as the scene and painter to the
    // textures, so they are built downwards from here and stop() resets dependants before what
    // they use.
    std::unique_ptr<PictureTextures> textures;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<Painter> painter;
    std::shared_ptr<Font> font;
    std::unique_ptr<TextTextures> texts;
    std::unique_ptr<UiRenderer> ui;
    std::unique_ptr<AdOverlay> ads;
    std::unique_ptr<OnScreenControls> controls;
    std::unique_ptr<InputRouter> input;
    std::unique_ptr<AudioOutput> audio;
    std::unique_ptr<DisplayOptions> display;
    std::unique_ptr<PerfOverlay> perf;
    // Empty until the first draw after a start, which therefore reports an interval of 0.
    std::optional<std::chrono::steady_clock::time_point> lastDraw;
    std::optional<bool> recordedForeground;  // the app state the recording last heard

    GlFramebuffer multisample, resolved;
    GlRenderbuffer msColor, msDepth, resolvedColor;
    // samples is 0 while no multisample framebuffer exists; the stored width and height count only
    // when it is not.
    int msWidth = 0, msHeight = 0, samples = 0, maxSamples = 0;
    bool software = false;  // Mesa's llvmpipe and the like: no multisampling

    // Drawable pixels, which on a high-density display differ from the window units SDL reports
    // for the mouse.
    Vec2 screen{};
    bool closeRequested = false;
    bool focused = true, minimized = false;
    FrameTimes times;
    int drawCalls = 0;

    bool start(std::string& error);
    void stop();
    void ensureMultisample(int width, int height, int wantSamples);
    /// Scene, UI, controls and ads into the window's back buffer.
    void render();
    void updateScreen();
    void appState();
    float toPixels() const;
};

// Returns at the first fatal failure with `error` set and earlier steps still in place; init()
// then calls stop() to undo them. Missing gamepads, fonts or sound are not fatal.
bool Desktop::Impl::start(std::string& error) {
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = std::string("no display to open a window on (SDL: ") + SDL_GetError() + ")";
        return false;
    }
    sdl = true;
    pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;  // optional: keys and mouse suffice

    // These must be set before the window and context are created, as SDL reads them then.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // A window asked for smaller (a test's) keeps its size; the player's cannot be dragged below.
    if (options.width >= kMinWindowWidth && options.height >= kMinWindowHeight)
        SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    std::string missing;
    // Function loading comes after the context is made current, because the entry points belong to
    // a context.
    if (!gl.load(&missing)) {
        error = "OpenGL function " + missing + " is missing";
        return false;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    gl.getIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const char* version = reinterpret_cast<const char*>(gl.getString(GL_VERSION));
    const char* rendererName = reinterpret_cast<const char*>(gl.getString(GL_RENDERER));
    const std::string renderer = rendererName ? rendererName : "?";
    // Known software rasterisers are recognised by a name inside the GL renderer string. The
    // result turns multisampling off and is passed on to the scene renderer.
    software = false;
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader"})
        software |= renderer.find(name) != std::string::npos;

    textures = std::make_unique<PictureTextures>(gl);
    scene = std::make_unique<SceneRenderer>(gl, *textures);
    if (!scene->init(error, engine.log())) return false;
    scene->setSoftware(software);
    scene->setMeasureCoverage(options.measureCoverage);
    painter = std::make_unique<Painter>(gl, *textures);
    if (!painter->init(error)) return false;

    if (TTF_Init() == 0) {
        ttf = true;
        std::string fontError;
        font = Font::open(options.fontPath, fontError);
        // A font that fails to open costs the texts, not the window: `font` stays null and the
        // set-up below it is skipped.
        if (!font) engine.log().error("desktop: " + fontError + "; texts are not drawn");
    } else {
        engine.log().error(std::string("desktop: SDL_ttf: ") + TTF_GetError() + "; texts are not drawn");
    }
    if (font) {
        texts = std::make_unique<TextTextures>(gl, *font);
        painter->setFont(font.get(), texts.get());
        // The engine's UI measures with the same font that the painter draws with, so layout and
        // drawn text agree.
        engine.world<UiSystem>().setFontMetrics(font);
    }
    ui = std::make_unique<UiRenderer>(*painter);
    ads = std::make_unique<AdOverlay>(engine);
    controls = std::make_unique<OnScreenControls>(engine);
    input = std::make_unique<InputRouter>(engine, *ads, *controls);
    input->setRecorder(options.recorder);
    perf = std::make_unique<PerfOverlay>(engine);
    perf->setCaption(options.perfCaption);
    perf->setVisible(options.perfOverlay);
    audio = std::make_unique<AudioOutput>(engine.log());
    // The result is not checked: without a device the audio object stays closed and its update()
    // just drains the queue.
    audio->open();
    // Gets the window and the controls' key map, so it is made after both and is the first helper
    // stop() resets.
    display = std::make_unique<DisplayOptions>(engine, window, controls->keys(), overridesFrom(options));
    SDL_StartTextInput();
    // The screen is still zero here, so the first real size counts as a change and reaches the UI
    // and the ads before the first frame.
    updateScreen();

    engine.log().info("desktop: " + std::to_string(static_cast<int>(screen.x)) + "x" +
                      std::to_string(static_cast<int>(screen.y)) + " window, OpenGL " +
                      (version ? version : "?") + " on " + renderer +
                      (software ? " (software rendering: no multisampling, shadow maps of 1024 for still and 512 for moving things)" : ""));
    return true;
}

// Each step tests or resets its own member, so this works after a partial start, and a second call
// finds nothing left to free.
void Desktop::Impl::stop() {
    // GL objects can be deleted only while their context is current, and another one may have been
    // made current since.
    if (context) SDL_GL_MakeCurrent(window, context);
    display.reset();
    audio.reset();
    perf.reset();
    lastDraw.reset();
    recordedForeground.reset();
    input.reset();
    controls.reset();
    ads.reset();
    ui.reset();
    // The UI system outlives this window and shares the font, so it has to let go before SDL_ttf
    // shuts down.
    if (font) engine.world<UiSystem>().setFontMetrics(nullptr);
    engine.world<UiSystem>().pollInput = true;
    // The painter was given plain pointers to the font and text textures; they are cleared before
    // those objects go.
    if (painter) painter->setFont(nullptr, nullptr);
    texts.reset();
    font.reset();
    // Comes after the last font reset here, since a font must be closed while SDL_ttf is still
    // running.
    if (ttf) TTF_Quit();
    ttf = false;
    painter.reset();
    scene.reset();
    textures.reset();
    // These handles are released before the context they were made in is deleted further down.
    multisample.reset();
    resolved.reset();
    msColor.reset();
    msDepth.reset();
    resolvedColor.reset();
    msWidth = msHeight = samples = 0;
    // Back to zero, so a later start() announces its size even if it equals the old one.
    screen = {};
    closeRequested = false;
    focused = true;
    minimized = false;
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    pads = false;
    if (sdl) SDL_QuitSubSystem(kSubsystems);
    sdl = false;
}

// Called for every render, but it rebuilds only when the sample count changes or, with
// multisampling on, when the size does.
void Desktop::Impl::ensureMultisample(int width, int height, int wantSamples) {
    // The request is capped by the driver's limit, and anything under 2 means off: 8 wanted with a
    // limit of 4 gives 4, while 1 gives 0.
    wantSamples = software ? 0 : std::min(wantSamples, maxSamples);
    if (wantSamples < 2) wantSamples = 0;
    if (wantSamples == samples && (!wantSamples || (width == msWidth && height == msHeight))) return;
    multisample.reset();
    resolved.reset();
    msColor.reset();
    msDepth.reset();
    resolvedColor.reset();
    // Cleared before building, so a failure below leaves the state reading as no multisampling.
    samples = 0;
    if (!wantSamples) return;
    auto storage = [&](GlRenderbuffer& rb, int n, GLenum format) {
        rb = makeRenderbuffer(gl);
        gl.bindRenderbuffer(GL_RENDERBUFFER, rb.get());
        gl.renderbufferStorageMultisample(GL_RENDERBUFFER, n, format, width, height);
    };
    multisample = makeFramebuffer(gl);
    storage(msColor, wantSamples, GL_RGBA8);
    storage(msDepth, wantSamples, GL_DEPTH_COMPONENT24);
    gl.bindFramebuffer(GL_FRAMEBUFFER, multisample.get());
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor.get());
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth.get());
    bool ok = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Resolved into a plain framebuffer of the same format first: the window's may differ, and
    // a multisample resolve wants them alike.
    resolved = makeFramebuffer(gl);
    // Zero samples makes an ordinary single-sampled renderbuffer. It needs no depth, because only
    // colour is copied into it.
    storage(resolvedColor, 0, GL_RGBA8);
    gl.bindFramebuffer(GL_FRAMEBUFFER, resolved.get());
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColor.get());
    ok = ok && gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        engine.log().error("desktop: " + std::to_string(wantSamples) +
                           "x multisampling is not available; drawing without");
        multisample.reset();
        resolved.reset();
        // With the limit at 0 later calls ask for 0 samples and return early, so the failure is
        // logged once and not every frame.
        maxSamples = 0;
        return;
    }
    msWidth = width;
    msHeight = height;
    samples = wantSamples;
}

// Draws the current state without advancing or swapping anything, which lets draw() and the
// screenshot methods share it.
void Desktop::Impl::render() {
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    ensureMultisample(w, h, engine.world<RenderState>().quality().antialiasing);
    const float fraction = static_cast<float>(engine.fixedStepFraction());
    if (multisample) {
        scene->draw(engine, multisample.get(), w, h, fraction);
        // The first copy merges the samples into the plain framebuffer, and the second moves the
        // result to the window. Source and destination rectangles have the same size, as a
        // multisample resolve requires.
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, multisample.get());
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.get());
        gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, resolved.get());
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        scene->draw(engine, 0, w, h, fraction);
    }
    // From here on drawing goes straight to the window on top of the finished scene, so the UI is
    // not multisampled.
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    painter->begin(w, h);
    // The order is back to front: the scene fade covers the UI and the controls, ads lie above the
    // fade, and the performance overlay is on top.
    ui->draw(engine, input->looks());
    controls->draw(*painter);
    ui->drawSceneFade(engine, screen);
    ads->draw(*painter, screen);
    perf->draw(*painter, screen);
    painter->end();
    drawCalls = scene->stats().drawCalls + painter->drawCalls();
}

void Desktop::Impl::updateScreen() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w <= 0 || h <= 0) return;  // minimised: keep the last size
    Vec2 now{static_cast<float>(w), static_cast<float>(h)};
    // Called every frame as well as on size events, so an unchanged size must not notify anyone
    // again.
    if (now == screen) return;
    screen = now;
    engine.world<UiSystem>().setScreenSize(screen);
    engine.world<ads::AdsSandbox>().setScreenSize(w, h);
    if (options.recorder) options.recorder->screen(w, h);
}

// The app counts as foreground only when it is both focused and not minimised. The ad sandbox is
// told on each call, the recorder only on a change; its empty first value makes the first call a
// change.
void Desktop::Impl::appState() {
    const bool foreground = !minimized && focused;
    engine.world<ads::AdsSandbox>().setAppState(foreground ? ads::AppState::Foreground
                                                           : ads::AppState::Background);
    if (options.recorder && recordedForeground != foreground) options.recorder->appState(foreground);
    recordedForeground = foreground;
}

// Factor from window units to drawable pixels: a window 1280 wide with a 2560-pixel drawable gives
// 2. It falls back to 1 while either size is unknown.
float Desktop::Impl::toPixels() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    return ww > 0 && screen.x > 0 ? screen.x / static_cast<float>(ww) : 1.0f;
}

// Desktop ------------------------------------------------------------------------------------

Desktop::Desktop(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
Desktop::~Desktop() { shutdown(); }

bool Desktop::init(const DesktopOptions& options) {
    // A repeated init() starts from a clean slate instead of leaking the previous window and
    // context.
    shutdown();
    impl_->options = options;
    std::string error;
    if (!impl_->start(error)) {
        impl_->engine.log().error("desktop: " + error);
        impl_->stop();
        return false;
    }
    return true;
}

void Desktop::shutdown() {
    if (impl_) impl_->stop();
}

void Desktop::processEvent(const SDL_Event& e) {
    Impl& d = *impl_;
    if (!d.window) return;
    // Closing is only noted here; pollEvents() reports it once the queue is empty.
    if (e.type == SDL_QUIT) d.closeRequested = true;
    // Events of any other SDL window are ignored, so losing focus there does not count as this
    // one's.
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(d.window)) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: d.closeRequested = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: d.focused = false; d.appState(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: d.focused = true; d.appState(); break;
            case SDL_WINDOWEVENT_MINIMIZED: d.minimized = true; d.appState(); break;
            // Maximising a minimised window also brings it back, so both events clear the flag.
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: d.minimized = false; d.appState(); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: d.updateScreen(); break;
            default: break;
        }
    }
    // The display options see each event before the game's input does, and one they take goes no
    // further.
    if (d.display->takeEvent(e)) return;
    d.input->handle(e, d.toPixels(), d.screen);
}

bool Desktop::pollEvents() {
    SDL_Event e;
    while (impl_->window && SDL_PollEvent(&e)) processEvent(e);
    return !impl_->closeRequested;
}

// Everything the engine's next frame depends on is settled first: the size, the ads, then the
// controls laid out for that size.
void Desktop::beginFrame() {
    Impl& d = *impl_;
    if (!d.window) return;
    d.updateScreen();
    d.ads->update();
    d.input->updateControls(d.screen);
    d.display->update(d.focused && !d.minimized);
}

void Desktop::draw() {
    Impl& d = *impl_;
    if (!d.window) return;
    const auto start = std::chrono::steady_clock::now();
    if (d.input->takeOverlayToggle()) d.perf->toggle();
    // Time from the start of one draw to the next, so it covers the whole loop, not just the
    // drawing.
    const double interval = d.lastDraw ? std::chrono::duration<double>(start - *d.lastDraw).count() : 0.0;
    d.lastDraw = start;
    // This draw has not been timed yet, so its time and draw calls are those of the previous
    // frame, next to the update time last stored.
    d.perf->addFrame({interval, d.times.update, d.times.draw}, d.drawCalls);
    SDL_GL_MakeCurrent(d.window, d.context);
    // Runs after the engine's frame in the loop, so sounds started in that frame reach the mixer
    // without waiting for another.
    d.audio->update(d.engine);
    d.input->update();
    d.ads->update();  // the frame may have put an ad up or taken one down
    d.render();
    // F12: read before the swap, while the back buffer still holds this frame.
    if (d.input->takeScreenshotRequest())
        // Into the data folder: a new file only, never through a planted link.
        writeBackBuffer(screenshotPathIn(d.options.dataDir.value_or(std::filesystem::path("."))), true);
    SDL_GL_SwapWindow(d.window);
    // A swap of an offscreen surface submits nothing, and the driver would keep every frame's
    // commands (some 100 MB per 1,000 frames); a flush hands them over each frame.
    if (d.options.finishFrames)
        d.gl.finish();
    else
        d.gl.flush();
    // The texture caches hear of the frame's end only after its drawing has been handed over.
    d.textures->endFrame();
    if (d.texts) d.texts->endFrame();
    // Includes the swap and the flush or finish, so with vsync on it can contain waiting as well
    // as work.
    d.times.draw = secondsSince(start);
}

// Fills `rgba` with the window's back buffer, top row first, four bytes per pixel and no padding.
// The caller must have rendered since the last swap, because a swap leaves the back buffer's
// contents undefined.
void Desktop::readBack(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    Impl& d = *impl_;
    width = static_cast<int>(d.screen.x);
    height = static_cast<int>(d.screen.y);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    d.gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    d.gl.readBuffer(GL_BACK);
    d.gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
    d.gl.readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's first row is the bottom one.
    std::vector<std::uint8_t> swap(row);
    // Rows are exchanged in pairs from the outside in; with a height of 5, two swaps are made and
    // the middle row stays put.
    for (int y = 0; y < height / 2; ++y) {
        auto* a = rgba.data() + static_cast<std::size_t>(y) * row;
        auto* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a screenshot is opaque
}

// Renders afresh before reading, so it can be called between frames. It returns false and leaves
// the outputs untouched when there is no window or size.
bool Desktop::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    Impl& d = *impl_;
    if (!d.window || d.screen.x <= 0) return false;
    SDL_GL_MakeCurrent(d.window, d.context);
    d.render();
    readBack(rgba, width, height);
    return true;
}

bool Desktop::saveScreenshot(const std::filesystem::path& path) {
    Impl& d = *impl_;
    if (!d.window || d.screen.x <= 0) {
        d.engine.log().error("screenshot: no window to draw in; '" + path.string() + "' not written");
        return false;
    }
    // Rendering and reading both act on the current context, so it is selected before either.
    SDL_GL_MakeCurrent(d.window, d.context);
    d.render();
    return writeBackBuffer(path);
}

bool Desktop::writeBackBuffer(const std::filesystem::path& path, bool fresh) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    readBack(rgba, w, h);
    std::string error;
    // `fresh` chooses between creating a new file and replacing an existing one; a failed write is
    // logged and reported as false.
    if (!writePng(path, w, h, rgba, error, fresh ? PngTarget::Fresh : PngTarget::Replace)) {
        impl_->engine.log().error("screenshot: " + error);
        return false;
    }
    impl_->engine.log().info("screenshot: " + path.string());
    return true;
}

Vec2 Desktop::screenSize() const { return impl_->screen; }

void Desktop::resize(int width, int height) {
    // Uses the same 64 minimum as window creation. The stored screen size follows later, through
    // the size event or the next beginFrame().
    if (impl_->window) SDL_SetWindowSize(impl_->window, std::max(width, 64), std::max(height, 64));
}

SDL_Window* Desktop::window() const { return impl_->window; }
bool Desktop::closeRequested() const { return impl_->closeRequested; }
FrameTimes& Desktop::frameTimes() { return impl_->times; }
int Desktop::drawCalls() const { return impl_->drawCalls; }
// The scene renderer exists only between a start and a stop; outside that the statistics read 0.
int Desktop::sceneTriangles() const { return impl_->scene ? impl_->scene->stats().triangles : 0; }
float Desktop::sceneCoverage() const { return impl_->scene ? impl_->scene->stats().coverage : 0; }
bool Desktop::holdsGame() const { return impl_->display && impl_->display->holdsGame(); }
// Null without a window. The object belongs to this class, so the pointer must not be kept past
// shutdown() or another init().
PerfOverlay* Desktop::perfOverlay() { return impl_->perf.get(); }

// The loop -----------------------------------------------------------------------------------

int runDesktop(const DesktopOptions& options, Engine& engine, const FrameHook& hook,
               const FrameHook& afterFrame) {
    Desktop desktop(engine);
    if (!desktop.init(options)) return kExitNoWindow;
    // Taken after the window is up, so start-up time does not count towards options.seconds.
    const auto begun = std::chrono::steady_clock::now();
    auto last = begun;
    std::uint64_t frames = 0;
    while (true) {
        if (!desktop.pollEvents()) {
            // Passes the closed window on to the engine, so it also knows that the game is ending.
            engine.quit();
            break;
        }
        if (hook) hook(desktop);
        desktop.beginFrame();
        const auto now = std::chrono::steady_clock::now();
        // The first frame has no predecessor to measure from and gets 1/60 s. A fixed step, if
        // given, replaces the measured time on every frame, the first included.
        double dt = frames == 0 ? 1.0 / 60 : std::chrono::duration<double>(now - last).count();
        if (options.stepSeconds) dt = *options.stepSeconds;
        // Updated on held frames too, so the game does not jump ahead by the held time when it
        // resumes.
        last = now;
        const auto updateStart = std::chrono::steady_clock::now();
        const bool held = desktop.holdsGame();
        // A stall of 2 s advances the game by 0.25 s. While the display options hold the game the
        // engine is not advanced, but events and drawing go on.
        if (!held) engine.frame(secondsToTicks(std::clamp(dt, 0.0, kMaxFrameSeconds)));
        desktop.frameTimes().update = secondsSince(updateStart);
        if (afterFrame && !held) afterFrame(desktop);
        // Checked before drawing, so the frame in which the game quits is neither drawn nor
        // counted.
        if (engine.quitRequested()) break;
        desktop.draw();
        ++frames;
        // Counts drawn frames, held ones among them, while the seconds limit goes by real time
        // even with a fixed step.
        if (options.frames && frames >= *options.frames) break;
        if (options.seconds && secondsSince(begun) >= *options.seconds) break;
    }
    bool ok = true;
    // Taken on every way out of the loop and before shutdown(), as it needs the window and context
    // to render once more. A failed write turns the exit code into 1.
    if (options.screenshot) ok = desktop.saveScreenshot(*options.screenshot);
    desktop.shutdown();
    return ok ? kExitOk : 1;
}

}  // namespace vr::desktop
