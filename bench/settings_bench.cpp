// What the graphics settings cost, drawn offscreen at 640x360 with the renderer's default
// configuration (quality level 3: shadows, 2x MSAA):
// - a car park of 400 static props drawn as they are, against the same props merged by
//   MeshCombiners (one mesh per material): draw calls and frame time;
// - a frame with a wet-floor mirror in view, against the same frame with the mirror switched
//   off, and against that frame plus one plain extra scene pass into a texture of the mirror's
//   size that the floor shows (what the reflection should cost at most).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "game/game_types.h"
#include "game/settings/mesh_combiner.h"
#include "game/settings/mirror_reflection.h"

namespace {

constexpr int kProps = 400;

// This file's own small window; the GL context of whoever ran before is put back afterwards.
class BenchContext {
public:
    BenchContext() : previous_window_(SDL_GL_GetCurrentWindow()), previous_context_(SDL_GL_GetCurrentContext()) {
        engine::Window* w = window();
        if (w) SDL_GL_MakeCurrent(w->sdl(), w->gl_context());
    }
    ~BenchContext() {
        if (previous_window_) SDL_GL_MakeCurrent(previous_window_, previous_context_);
    }
    BenchContext(const BenchContext&) = delete;
    BenchContext& operator=(const BenchContext&) = delete;
    static engine::Window* window() {
        static std::unique_ptr<engine::Window> w = [] {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            engine::WindowOptions o;
            o.width = 640;
            o.height = 360;
            o.offscreen = true;
            o.vsync = false;
            std::string error;
            auto made = engine::Window::create(o, error);
            if (!made) std::fprintf(stderr, "settings bench: %s\n", error.c_str());
            return made;
        }();
        return w.get();
    }

private:
    SDL_Window* previous_window_;
    SDL_GLContext previous_context_;
};

engine::Camera* add_camera(engine::Engine& eng, glm::vec3 pos, glm::vec3 euler) {
    auto* o = eng.create_object("Camera");
    o->set_tag("MainCamera");
    o->transform().set_position(pos);
    o->transform().set_euler_angles(euler);
    return o->add_component<engine::Camera>();
}

void add_sun(engine::Engine& eng) {
    auto* o = eng.create_object("Sun");
    o->transform().set_euler_angles({50, 30, 0});
    o->add_component<engine::Light>()->type = engine::Light::kDirectional;
}

// Rows of cones, posts, kerbs and barrels in four colours under one "Props" root.
engine::SceneObject* add_props(engine::Engine& eng) {
    engine::SceneObject* root = eng.create_object("Props");
    const engine::Color colours[] = {
        {0.95f, 0.45f, 0.1f, 1}, {0.9f, 0.9f, 0.9f, 1}, {0.3f, 0.3f, 0.35f, 1}, {0.9f, 0.8f, 0.1f, 1}};
    for (int i = 0; i < kProps; ++i) {
        engine::SceneObject* o = eng.create_object("Prop", root);
        o->transform().set_local_position({-20.0f + (i % 25) * 1.6f, 0.3f, (i / 25) * 1.6f});
        o->transform().set_local_scale({0.4f, 0.6f, 0.4f});
        auto* r = o->add_component<engine::MeshRenderer>();
        r->set_mesh(static_cast<engine::MeshKind>(i % 3 == 0 ? 4 : i % 3 == 1 ? 1 : 0));  // cone, cylinder, box
        r->material().color = colours[i % 4];
    }
    return root;
}

void run_frames(benchmark::State& state, engine::Renderer& renderer, engine::Engine& eng) {
    renderer.render(eng);  // uploads and lists grown
    for (auto _ : state) {
        renderer.render(eng);
        glFinish();
    }
    state.counters["draws"] = renderer.stats().draw_calls;
}

void BM_Props(benchmark::State& state) {
    BenchContext context;
    if (!BenchContext::window()) {
        state.SkipWithError("no GL context");
        return;
    }
    game::register_game_types();
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 0.02f});
    engine::Renderer renderer(BenchContext::window());
    eng.add_module(&renderer);
    add_camera(eng, {0, 14, -18}, {35, 0, 0});
    add_sun(eng);
    engine::SceneObject* props = add_props(eng);
    if (state.range(0) == 1) props->add_component<game::MeshCombiners>();
    renderer.set_pipeline(engine::PipelineConfig::tier(static_cast<int>(state.range(1))));
    eng.run_frame();  // the combiner merges at start
    run_frames(state, renderer, eng);
    eng.remove_module(&renderer);
}
BENCHMARK(BM_Props)
    ->ArgNames({"combined", "tier"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 0: mirror off; 1: mirror in view; 2: mirror off plus one extra pass into a 256 texture.
void BM_Mirror(benchmark::State& state) {
    BenchContext context;
    if (!BenchContext::window()) {
        state.SkipWithError("no GL context");
        return;
    }
    game::register_game_types();
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 0.02f});
    engine::Renderer renderer(BenchContext::window());
    eng.add_module(&renderer);
    add_camera(eng, {0, 6, -14}, {20, 0, 0});
    add_sun(eng);
    add_props(eng);
    engine::SceneObject* floor = eng.create_object("WetFloor");
    floor->transform().set_position({0, 0.01f, 8});
    floor->transform().set_local_scale({5, 1, 3});
    auto* r = floor->add_component<engine::MeshRenderer>();
    r->set_mesh("plane");
    r->material().color = {0.5f, 0.5f, 0.55f, 1};
    r->material().reflective = true;
    auto* mirror = floor->add_component<game::MirrorReflection>();
    mirror->set_enabled(state.range(0) == 1);
    if (state.range(0) == 2) {
        auto* tex = eng.create_object("Texture")->add_component<engine::RenderTexture>();
        tex->set_size(mirror->m_TextureSize, mirror->m_TextureSize);
        engine::Camera* extra = add_camera(eng, {0, 6, -14}, {20, 0, 0});
        extra->object().set_tag("Untagged");
        extra->set_target_texture(tex);
        extra->depth = -1;
        r->material().set_texture("_ReflectionTex", tex);  // sampled by the floor, as a reflection is
    }
    eng.run_frame();
    run_frames(state, renderer, eng);
    eng.remove_module(&renderer);
}
BENCHMARK(BM_Mirror)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
