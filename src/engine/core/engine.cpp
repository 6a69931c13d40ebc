/*
 * Runs the game: it owns the active scene and a persistent one, and keeps the clock, the callback
 * lists and the list of modules. A frame samples the clock, runs waiting start() calls, steps the
 * fixed simulation, updates and renders, and only then frees destroyed objects and swaps scenes.
 * The callback lists hold raw pointers, so a component must be marked destroyed_ and swept out by
 * compact_lists() before its memory goes. Destruction is split to match: destroy_now() delivers
 * callbacks and marks, and its callers release the memory.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {
namespace {
// With a step of 0.02 s, one frame simulates at most 0.2 s; the rest of the backlog is dropped.
constexpr int kMaxFixedStepsPerFrame = 10;
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      active_(std::make_unique<Scene>("", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    active_->engine_ = this;
    active_->live_ = true;
    persistent_->engine_ = this;
    persistent_->live_ = true;
    updaters_.reserve(4096);
    late_updaters_.reserve(1024);
    fixed_updaters_.reserve(1024);
    starts_.reserve(1024);
}

Engine::~Engine() {
    // Tear down scenes with callbacks so components release what they hold in modules.
    if (pending_scene_) pending_scene_.reset();
    // Callbacks run in both scenes before either is freed, so a component of the active scene can
    // still reach persistent objects. destroy_now() only marks, so the roots can be walked
    // meanwhile.
    for (Scene* s : {active_.get(), persistent_.get()}) {
        for (const auto& r : s->roots()) destroy_now(*r);
    }
    active_.reset();
    persistent_.reset();
    // Modules are not owned and may outlive the engine; with the pointer cleared their destructor
    // does not call back into it.
    for (EngineModule* m : modules_) m->engine_ = nullptr;
}

void Engine::tell_player(std::string text) {
    log::warning(text);
    notice_ = std::move(text);
    notice_until_ = time_.realtime_since_startup + kNoticeSeconds;
}

const std::string& Engine::player_notice() const {
    static const std::string none;
    return time_.realtime_since_startup < notice_until_ ? notice_ : none;
}

PrefStore& Engine::prefs() {
    if (!services_.prefs) {
        // Saved data never goes to a store nobody keeps: a run without one is a wiring fault.
        log::error("no preference store was given to the engine");
        std::abort();
    }
    return *services_.prefs;
}

EngineModule::~EngineModule() {
    if (engine_) engine_->module_gone(this);
}

void Engine::add_module(EngineModule* m) {
    if (std::find(modules_.begin(), modules_.end(), m) != modules_.end()) return;
    if (m->engine_ && m->engine_ != this) m->engine_->remove_module(m);
    modules_.push_back(m);
    m->engine_ = this;
    m->attach(services_);
}

void Engine::remove_module(EngineModule* m) {
    if (m->engine_ == this) m->engine_ = nullptr;
    module_gone(m);
}

void Engine::module_gone(EngineModule* m) {
    if (std::find(modules_.begin(), modules_.end(), m) == modules_.end()) return;
    std::erase(modules_, m);
    rewire_module_services();
}

// Built again from nothing: if two modules fill the same service, the last one added wins, and
// removing it brings the earlier one back. The leaving module is already out of modules_, so its
// attach() is not called during its destructor.
void Engine::rewire_module_services() {
    services_.input = nullptr;
    services_.physics = nullptr;
    services_.nav = nullptr;
    services_.renderer = nullptr;
    services_.ui = nullptr;
    services_.audio = nullptr;
    services_.ads = nullptr;
    services_.scenes = nullptr;
    for (EngineModule* m : modules_) m->attach(services_);
}

// Frame loop --------------------------------------------------------------------------------

void Engine::sample_clock() {
    float real_dt;
    if (options_.fixed_dt) {
        real_dt = *options_.fixed_dt;
    } else {
        const auto now = std::chrono::steady_clock::now();
        real_dt = clock_started_ ? std::chrono::duration<float>(now - last_clock_).count() : 0.0f;
        last_clock_ = now;
        clock_started_ = true;
    }
    real_dt = std::max(0.0f, real_dt);
    time_.unscaled_delta_time = real_dt;
    time_.realtime_since_startup += real_dt;
    const float clamped = std::min(real_dt, time_.maximum_delta_time);
    // A real step of 0.5 s with a maximum of 0.1 and a time_scale of 0.5 gives 0.05 s of game
    // time, while real time gains the full 0.5. A negative scale counts as 0, so game time does
    // not run backwards.
    time_.delta_time = clamped * std::max(0.0f, time_.time_scale);
    time_.time += time_.delta_time;
    ++time_.frame_count;
    scheduler_.game_time = time_.time;
    scheduler_.real_time = time_.realtime_since_startup;
    scheduler_.frame = time_.frame_count;
}

void Engine::run_starts() {
    // By index with the size read each time, since start() may enable more components, which are
    // appended here and start in this same pass.
    for (size_t i = 0; i < starts_.size(); ++i) {
        Component* c = starts_[i];
        if (!c || c->started_ || !c->is_active_and_enabled() || c->destroyed_) continue;
        c->started_ = true;
        c->start();
    }
    starts_.clear();
}

void Engine::dispatch(std::vector<Component*>& list, uint32_t, void (Component::*fn)()) {
    const size_t n = list.size();  // components added during the pass wait for the next frame
    constexpr size_t kAhead = 8;   // components live apart in memory: fetch a few ahead
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(list[i + kAhead]);
        Component* c = list[i];
        // A disabled component stays in the list and is passed over. One with a pending destroy()
        // still gets its call, as destroy() does not clear enabled_called_.
        if (!c || !c->enabled_called_ || !c->started_) continue;
        (c->*fn)();
    }
}

void Engine::run_frame() {
    sample_clock();
    // By index: a module may be added during the frame (the scene manager on first use).
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->begin_frame(*this);

    run_starts();
    const double step = time_.fixed_delta_time;
    accumulator_ += time_.delta_time;
    int steps = 0;
    const float frame_delta = time_.delta_time;
    // Leftover time carries over: with a step of 0.02, a 0.05 s frame runs two steps and leaves
    // 0.01 for the next. The small tolerance lets a sum that rounding left just short of a step
    // still count.
    while (accumulator_ + 1e-7 >= step && step > 0.0) {
        accumulator_ -= step;
        if (steps++ >= kMaxFixedStepsPerFrame) {
            accumulator_ = 0.0;  // a long hitch: drop the backlog instead of spiralling
            break;
        }
        time_.in_fixed_step = true;
        time_.delta_time = static_cast<float>(step);
        time_.fixed_time += step;
        dispatch(fixed_updaters_, Component::kFixedUpdate, &Component::fixed_update);
        for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->physics_step(*this, static_cast<float>(step));
        scheduler_.resume_phase(WaitKind::FixedStep);
        time_.in_fixed_step = false;
        time_.delta_time = frame_delta;
        run_starts();
    }

    run_starts();
    dispatch(updaters_, Component::kUpdate, &Component::update);
    scheduler_.resume_phase(WaitKind::GameTime);
    dispatch(late_updaters_, Component::kLateUpdate, &Component::late_update);

    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->render(*this);

    scheduler_.resume_phase(WaitKind::EndOfFrame);
    // Comes after rendering, so an object destroyed during the update exists until the frame has
    // been drawn. The scene swap follows, once the queues are empty.
    flush_destroys();
    if (pending_scene_) swap_in(std::move(pending_scene_));
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->end_frame(*this);
    if (lists_dirty_) compact_lists();
}

void Engine::dispatch_on_gui() {
    dispatch(gui_, Component::kOnGui, &Component::on_gui);
}

// Component bookkeeping ---------------------------------------------------------------------

void Engine::component_went_live(Component* c) {
    // A component joins its lists once and stays until it is destroyed. Duplicates are not checked
    // for, so a second call would give it two updates a frame.
    const uint32_t cb = c->callbacks_;
    if (cb & Component::kUpdate) updaters_.push_back(c);
    if (cb & Component::kLateUpdate) late_updaters_.push_back(c);
    if (cb & Component::kFixedUpdate) fixed_updaters_.push_back(c);
    if (cb & Component::kOnGui) gui_.push_back(c);
}

void Engine::component_enabled(Component* c) {
    if (!c->started_) starts_.push_back(c);
}

void Engine::queue_destroy(SceneObject* o) {
    destroy_objects_.push_back(o);
}
void Engine::queue_destroy(Component* c) {
    destroy_components_.push_back(c);
}

void Engine::destroy_now(SceneObject& o) {
    // Children first go down with their parent; callbacks run parent first like a hide.
    for (const auto& c : o.components_) {
        Component* comp = c.get();
        if (comp->destroyed_) continue;
        if (comp->enabled_called_) {
            comp->enabled_called_ = false;
            scheduler_.stop_all(comp);
            comp->on_disable();
        }
    }
    // The children go completely between the two passes, so a parent's on_disable comes before
    // theirs and its on_destroy after theirs.
    for (size_t i = 0; i < o.children_.size(); ++i) destroy_now(*o.children_[i]);
    for (const auto& c : o.components_) {
        Component* comp = c.get();
        if (comp->destroyed_) continue;
        scheduler_.stop_all(comp);
        if (comp->awoken_) comp->on_destroy();
        comp->destroyed_ = true;
        comp->pending_destroy_ = true;
    }
    o.pending_destroy_ = true;
    o.live_ = false;
    lists_dirty_ = true;
}

void Engine::flush_destroys() {
    // Destroying may queue more destroys (on_destroy handlers); loop until quiet.
    while (!destroy_components_.empty() || !destroy_objects_.empty()) {
        std::vector<Component*> comps;
        // Swapped out so that callbacks queue into empty vectors and not into the ones being
        // walked; the outer loop picks those up.
        comps.swap(destroy_components_);
        std::vector<SceneObject*> objs;
        objs.swap(destroy_objects_);
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            if (c->enabled_called_) {
                c->enabled_called_ = false;
                scheduler_.stop_all(c);
                c->on_disable();
            }
            scheduler_.stop_all(c);
            if (c->awoken_) c->on_destroy();
            c->destroyed_ = true;
            lists_dirty_ = true;
        }
        // Drop objects whose ancestor is also going: the ancestor takes them along.
        std::vector<SceneObject*> tops;
        // If a parent and its child are both queued, only the parent is kept: freeing it frees the
        // child, and a later detach of the child would touch freed memory.
        for (SceneObject* o : objs) {
            bool covered = false;
            for (SceneObject* p = o->parent(); p && !covered; p = p->parent()) {
                covered = std::find(objs.begin(), objs.end(), p) != objs.end();
            }
            if (!covered) tops.push_back(o);
        }
        if (lists_dirty_) compact_lists();
        for (SceneObject* o : tops) destroy_now(*o);
        // The lists must drop their pointers before the components and objects are freed below.
        compact_lists();
        // Components under a doomed object are freed with it; only the others are removed singly.
        // This reads c->object(), so it has to come before the objects are detached.
        for (Component* c : comps) {
            bool in_tops = false;
            for (SceneObject* o : tops) in_tops = in_tops || &c->object() == o || c->object().is_descendant_of(*o);
            if (!in_tops) c->object().remove_destroyed_components();
        }
        for (SceneObject* o : tops) {
            if (SceneObject* p = o->parent()) {
                p->detach_child(o);
            } else if (o->scene()) {
                o->scene()->detach_root(o);
            }
        }
    }
}

void Engine::compact_lists() {
    auto dead = [](Component* c) { return c == nullptr || c->destroyed_; };
    std::erase_if(updaters_, dead);
    std::erase_if(late_updaters_, dead);
    std::erase_if(fixed_updaters_, dead);
    std::erase_if(gui_, dead);
    std::erase_if(starts_, dead);
    lists_dirty_ = false;
}

// Scenes ----------------------------------------------------------------------------------------

void Engine::apply_pending_scene() {
    // The move empties pending_scene_ before swap_in() runs, so a scene that a callback requests
    // during the swap is kept for the next one.
    if (pending_scene_) swap_in(std::move(pending_scene_));
}

void Engine::swap_in(std::unique_ptr<Scene> next) {
    // The old scene goes first, with its callbacks; the new one wakes after.
    for (const auto& r : active_->roots()) destroy_now(*r);
    // Their on_disable and on_destroy may have queued destroys (a mirror drops its cameras):
    // run them while the old scene's objects still exist. A queue kept past the reset below
    // would point into freed memory, and the next frame would destroy whatever new object
    // took that place (the car a level had just spawned).
    flush_destroys();
    // With empty queues flush_destroys() returns without sweeping, so the components destroy_now()
    // marked are swept out here, before the reset frees them.
    compact_lists();
    active_.reset();
    active_ = std::move(next);
    active_->engine_ = this;
    active_->live_ = true;
    time_.scene_load_time = time_.time;
    log::info("scene '" + active_->name() + "' loaded");
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->scene_changed(*this);
    // Wake objects in file order. A component may create or destroy objects meanwhile.
    std::vector<SceneObject*> roots;
    // A copy of the list, as waking may add or remove roots. Destroys are deferred to the flush,
    // so the pointers stay valid through the loop.
    for (const auto& r : active_->roots()) roots.push_back(r.get());
    for (SceneObject* r : roots) {
        r->update_active_in_hierarchy(true);
        r->activate_components();
    }
}

void Engine::dont_destroy_on_load(SceneObject* obj) {
    if (!obj) return;
    // The whole tree moves, even when a child is given, because ownership is handed over by the
    // root. Once out of the active scene, it is not torn down by swap_in().
    SceneObject& root = obj->root();
    if (root.scene() == persistent_.get()) return;
    std::unique_ptr<SceneObject> owned = root.scene() ? root.scene()->detach_root(&root) : nullptr;
    if (!owned) return;
    persistent_->add_root(std::move(owned));
}

// Objects ---------------------------------------------------------------------------------------

SceneObject* Engine::create_object(std::string name, SceneObject* parent) {
    SceneObject* o = active_->create_object(std::move(name), parent);
    o->live_ = true;
    return o;
}

void Engine::activate_tree(SceneObject& obj) {
    obj.update_active_in_hierarchy(obj.parent() ? obj.parent()->active_in_hierarchy() : true);
    obj.activate_components();
}

SceneObject* Engine::find_with_tag(std::string_view tag) const {
    SceneObject* found = nullptr;
    for (Scene* s : {active_.get(), persistent_.get()}) {
        s->for_each_object([&](SceneObject& o) {
            // The walk goes on after a hit, so !found keeps the first match. An object in the
            // active scene wins over a persistent one.
            if (!found && o.active_in_hierarchy() && !o.pending_destroy() && o.compare_tag(tag)) found = &o;
        });
        if (found) return found;
    }
    return nullptr;
}

void Engine::find_all_with_tag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (Scene* s : {active_.get(), persistent_.get()}) {
        s->for_each_object([&](SceneObject& o) {
            if (o.active_in_hierarchy() && !o.pending_destroy() && o.compare_tag(tag)) out.push_back(&o);
        });
    }
}

SceneObject* Engine::find(std::string_view name_or_path) const {
    // A slash makes it a path, such as "Level/Car", which the scenes resolve themselves; a plain
    // name is compared with the names of active objects.
    if (name_or_path.find('/') != std::string_view::npos) {
        if (SceneObject* o = active_->find(name_or_path)) return o;
        return persistent_->find(name_or_path);
    }
    SceneObject* found = nullptr;
    for (Scene* s : {active_.get(), persistent_.get()}) {
        s->for_each_object([&](SceneObject& o) {
            if (!found && o.active_in_hierarchy() && o.name() == name_or_path) found = &o;
        });
        if (found) return found;
    }
    return nullptr;
}

}  // namespace engine
