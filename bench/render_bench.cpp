// The renderer against bare GL: the same 300 meshes, 8 lights, sky and forward shader, drawn
// once through the Renderer (culling, sorting, will-render, state tracking) and once as a plain
// loop of the draw calls it issues, setting every piece of state it relies on itself. Both wait
// for the GPU with glFinish, offscreen at 1280x720, with one llvmpipe raster thread
// (bench_main.cpp). Both draw three untimed frames first and finish them before the clock
// starts, then time frames for at least a second (compare the medians of
// --benchmark_repetitions=5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_inverse.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/forward_shader.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/sky_shader.h"

namespace {

// Laid out 20 to a row, so 15 rows. With six mesh kinds dealt out in turn, each kind gets 50
// objects.
constexpr int kObjects = 300;
constexpr int kLights = 8;
constexpr int kWarmUpFrames = 3;  // untimed, in both arms

// Creates the window on the first call and hands the same one to both benchmarks. A failure is
// remembered too: the null result stays, the message is printed once, and each caller has to check
// for null and skip. The static owns the window, so the GL context outlives every engine and
// renderer built on it.
engine::Window* bench_window() {
    static std::unique_ptr<engine::Window> window = [] {
        // Has to come before the window is created, because SDL reads the variable when its video
        // subsystem starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::WindowOptions o;
        o.offscreen = true;
        o.vsync = false;
        std::string error;
        auto w = engine::Window::create(o, error);
        if (!w) std::fprintf(stderr, "render bench: %s\n", error.c_str());
        return w;
    }();
    return window.get();
}

// A car-park-like grid of shapes in front of the camera, every one of them on screen.
struct BenchScene {
    // The objects belong to the engine passed in; the struct itself holds nothing. Positions and
    // colours follow from the index alone, so both benchmarks get an identical, motionless scene.
    explicit BenchScene(engine::Engine& eng) {
        auto* cam = eng.create_object("Camera");
        cam->transform().set_position({0, 12, -22});
        cam->transform().set_euler_angles({30, 0, 0});
        cam->add_component<engine::Camera>();
        for (int i = 0; i < kLights; ++i) {
            auto* o = eng.create_object("Light");
            auto* l = o->add_component<engine::Light>();
            if (i == 0) {
                l->type = engine::Light::kDirectional;
                o->transform().set_euler_angles({50, 30, 0});
            } else {
                // Light 0 is directional; odd indices become point lights (1, 3, 5, 7) and even
                // ones spots (2, 4, 6). They stand in a row along x, from -8.5 for light 1 to 12.5
                // for light 7.
                l->type = i % 2 ? engine::Light::kPoint : engine::Light::kSpot;
                l->range = 12;
                l->spotAngle = 60;
                o->transform().set_position({-12.0f + 3.5f * i, 4, 4});
                o->transform().set_euler_angles({90, 0, 0});
            }
        }
        for (int i = 0; i < kObjects; ++i) {
            auto* o = eng.create_object("Mesh");
            // Column is i % 20 and row is i / 20, so x runs from -15 to 15.4 and z from -2 to
            // 20.4. Object 45, for example, is column 5 of row 2: x = -7, z = 1.2.
            o->transform().set_position({-15.0f + (i % 20) * 1.6f, 0.5f, -2.0f + (i / 20) * 1.6f});
            auto* r = o->add_component<engine::MeshRenderer>();
            r->set_mesh(static_cast<engine::MeshKind>(i % 6));
            r->material().color = {0.2f + (i % 5) * 0.2f, 0.5f, 1.0f - (i % 7) * 0.1f, 1.0f};
        }
    }
};

// Times the full path through the Renderer. The engine is never stepped, so an iteration holds
// rendering alone, and glFinish inside the loop makes it include the rasterising and not just the
// submission of commands.
void BM_Render_Scene(benchmark::State& state) {
    engine::Window* window = bench_window();
    if (!window) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 0.02f});
    engine::Renderer renderer(window);
    // The low configuration (no shadows, no multisampling), then every light drawn, like the bare loop.
    renderer.set_pipeline(engine::PipelineConfig::tier(0));
    renderer.set_pixel_light_count(kLights - 1);
    BenchScene scene(eng);
    // Meshes uploaded, lists grown, shaders compiled by the driver, and that work finished
    // before the clock starts.
    for (int i = 0; i < kWarmUpFrames; ++i) renderer.render(eng);
    glFinish();
    for (auto _ : state) {
        renderer.render(eng);
        glFinish();
    }
    // Taken from the renderer's statistics after the loop, to be set beside the bare loop's count
    // when the two times are compared.
    state.counters["draws"] = renderer.stats().draw_calls;
}
// Iterations are judged by wall time, while the CPU column covers the whole process, so work done
// on the driver's raster thread is counted as well.
BENCHMARK(BM_Render_Scene)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(1.0);

// The baseline: everything that can be worked out once (matrices, sort order, light and frame
// uniforms) is prepared before the clock starts, and the timed part only sets state, uploads
// uniforms and draws.
void BM_Render_BareGL(benchmark::State& state) {
    engine::Window* window = bench_window();
    if (!window) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 0.02f});
    BenchScene scene(eng);
    engine::Camera* cam = engine::Camera::main();

    // The same shader, meshes and uniforms, precomputed where the renderer computes per frame.
    engine::ForwardShader shader;
    engine::SkyShader sky;
    std::string error;
    // The sky is built only if the forward shader succeeded, so the error text belongs to
    // whichever failed first. Returning here leaves no buffers behind, as none exist yet.
    if (!shader.build(error) || !sky.build(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    // Sized once and never resized: each Draw keeps a pointer into this vector, and the sort
    // compares those pointers. The index is the MeshKind value, 0 to 5, matching the i % 6 in
    // BenchScene.
    std::vector<Mesh> meshes(6);
    for (int k = 0; k < 6; ++k) {
        const auto& data = engine::procedural_mesh(static_cast<engine::MeshKind>(k));
        Mesh& m = meshes[static_cast<size_t>(k)];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        // The vertex array must be bound first, because it records the index buffer binding and
        // the attribute layout set below. Drawing then needs only this one bind.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(engine::MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        // Four bytes per index, which must agree with GL_UNSIGNED_INT in the draw call.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 4), data.indices.data(),
                     GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(engine::MeshVertex));
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        // The byte offsets follow from the floats before them: 3 floats end at 12, 3 more at 24,
        // then 2 floats. They have to change together with MeshVertex.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
        m.count = static_cast<GLsizei>(data.indices.size());
    }
    struct Draw {
        const Mesh* mesh;
        glm::mat4 model;
        glm::mat3 normal;
        glm::vec4 color;
    };
    std::vector<Draw> draws;
    for (engine::MeshRenderer* r : engine::MeshRenderer::all()) {
        const glm::mat4 model = r->transform().local_to_world();
        const auto& c = r->material().color;
        draws.push_back({&meshes[static_cast<size_t>(r->mesh_kind())],
                         model,
                         glm::inverseTranspose(glm::mat3(model)),
                         {c.r, c.g, c.b, c.a}});
    }
    // The renderer's order: by mesh, then near to far.
    const glm::vec3 eye = cam->eye_position();
    // Squared distance from the eye to the object's origin, the matrix's translation column.
    // Leaving out the square root does not change the order.
    const auto distance = [&eye](const Draw& d) {
        const glm::vec3 v = glm::vec3(d.model[3]) - eye;
        return glm::dot(v, v);
    };
    // Pointers into one vector compare in index order, so this groups draws by mesh kind and
    // draw_frame binds each of the six vertex arrays once per frame.
    std::sort(draws.begin(), draws.end(), [&](const Draw& a, const Draw& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : distance(a) < distance(b);
    });
    engine::ForwardLights lights;
    for (const engine::Light* l : engine::Light::all()) {
        const int i = lights.count++;
        const glm::vec3 axis = l->transform().forward();
        // The w component tells the cases apart: 0 means xyz is a direction, otherwise it carries
        // the light type and xyz is a position.
        lights.position_type[i] = l->type == engine::Light::kDirectional
                                      ? glm::vec4(axis, 0)
                                      : glm::vec4(l->transform().position(), static_cast<float>(l->type));
        // The cone is stored as the cosine of half the angle: a spotAngle of 60 gives cos 30,
        // about 0.866.
        lights.direction_cone[i] = glm::vec4(axis, std::cos(glm::radians(l->spotAngle * 0.5f)));
        lights.color_range[i] = glm::vec4(1, 1, 1, l->range);
    }
    const engine::RenderSettings& settings = engine::RenderSettings::current();
    const auto rgb = [](const engine::Color& c) { return glm::vec3(c.r, c.g, c.b); };
    const glm::mat4 view = cam->world_to_camera_matrix();
    const glm::mat4 proj = cam->projection_matrix();
    // Cutting the view down to its 3x3 part drops the camera's translation, so the sky depends on
    // view direction only.
    const glm::mat4 sky_inv_view_proj = glm::inverse(proj * glm::mat4(glm::mat3(view)));
    engine::ForwardFrame frame;
    frame.view_proj = proj * view;
    frame.eye = eye;
    frame.ambient_sky = rgb(settings.ambientColor);
    frame.ambient_ground = rgb(settings.ambientGroundColor);
    const glm::ivec2 size = window->size();

    const auto draw_frame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        // glClear honours the depth mask, so writes must be on before the clear or the old depths
        // would remain.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel
        sky.draw(sky_inv_view_proj, rgb(settings.skyTop), rgb(settings.skyHorizon), rgb(settings.skyGround));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        shader.use();
        shader.set_frame(frame);
        shader.set_lights(lights);
        shader.set_shadow(-1, glm::mat4(1.0f), 40.0f, 1024);  // no shadow map
        // Reset every frame, so the first draw always binds its vertex array whatever the sky pass
        // left bound.
        const Mesh* bound = nullptr;
        for (const Draw& d : draws) {
            shader.set_object(d.model, d.normal, d.color, glm::vec3(0), 0);
            if (d.mesh != bound) {
                glBindVertexArray(d.mesh->vao);
                bound = d.mesh;
            }
            glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) draw_frame();
    glFinish();
    for (auto _ : state) {
        draw_frame();
        glFinish();
    }
    // The context belongs to the shared window and lives on after this benchmark, so these objects
    // have to be deleted by hand.
    for (Mesh& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // One per mesh object, 300 in all; the sky is not included.
    state.counters["draws"] = static_cast<double>(draws.size());
}
BENCHMARK(BM_Render_BareGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(1.0);

}  // namespace
