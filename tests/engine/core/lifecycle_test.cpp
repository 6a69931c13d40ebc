/*
 * Checks the order in which an engine calls its components back, and how hiding, disabling,
 * destroying and changing scenes affect callbacks, lookups and weak handles. Recorder components
 * append "label:event" strings to one vector, which the fixture publishes through a file-level
 * pointer. A test acts on the engine, then calls take() to fetch and clear the record, so an
 * expectation covers just what happened since the previous take(). Some effects arrive inside the
 * call itself, such as waking on a show, while others wait for run_frame().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/type_registry.h"
#include "engine/scene/scene_manager.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::EngineOptions;
using engine::SceneObject;

// Points at the running fixture's vector between SetUp and TearDown and is null otherwise.
// Recorders are created by the engine and have no other route to the fixture.
std::vector<std::string>* g_events = nullptr;

class Recorder : public Component {
public:
    // Usually assigned after add_component() returns. On a visible object awake and enable have
    // run by then and are logged under "r"; on a hidden one the new label is in place before the
    // first event.
    std::string label = "r";
    void awake() override { log("awake"); }
    void on_enable() override { log("enable"); }
    void on_disable() override { log("disable"); }
    void start() override { log("start"); }
    void update() override { log("update"); }
    void late_update() override { log("late"); }
    void fixed_update() override { log("fixed"); }
    void on_destroy() override { log("destroy"); }

private:
    void log(const char* what) {
        if (g_events) g_events->push_back(label + ":" + what);
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    // Runs before the fixture's members are destroyed, so callbacks made while the engine shuts
    // down are dropped by the null check in log().
    void TearDown() override { g_events = nullptr; }
    // Copies before clearing, so a second call with nothing in between returns an empty list.
    std::vector<std::string> take() {
        auto e = events;
        events.clear();
        return e;
    }
    std::vector<std::string> events;
    // Declared after events and therefore destroyed before it. The expected lists count one
    // "fixed" entry per run_frame() at this step length.
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
};

TEST_F(LifecycleTest, CreationEnableFirstFrameAndDestroyRunInOrder) {
    SceneObject* o = eng.create_object("A");
    o->add_component<Recorder>();
    EXPECT_EQ(take(), (std::vector<std::string>{"r:awake", "r:enable"}));

    eng.run_frame();  // 0.02 s: one fixed step
    // Start is held back from creation to the first frame, where it comes before the fixed step.
    EXPECT_EQ(take(), (std::vector<std::string>{"r:start", "r:fixed", "r:update", "r:late"}));

    o->destroy();
    EXPECT_TRUE(o->handle());  // still there until the end of the frame
    // Taken while the object is alive, because o itself must not be used once the next frame has
    // freed it.
    auto handle = o->handle();
    eng.run_frame();
    // An object queued for destruction still gets that whole frame's updates; disable and destroy
    // follow after late update.
    EXPECT_EQ(take(), (std::vector<std::string>{"r:fixed", "r:update", "r:late", "r:disable", "r:destroy"}));
    EXPECT_FALSE(handle);
}

TEST_F(LifecycleTest, HiddenObjectsWakeOnFirstShowAndGetNoFrames) {
    SceneObject* parent = eng.create_object("P");
    SceneObject* child = eng.create_object("C", parent);
    parent->set_active(false);
    // The parent is hidden, so even awake waits: adding the component and running a frame must
    // record nothing.
    child->add_component<Recorder>();
    eng.run_frame();
    EXPECT_TRUE(take().empty());

    parent->set_active(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"r:awake", "r:enable"}));
    eng.run_frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"r:start", "r:fixed", "r:update", "r:late"}));

    parent->set_active(false);
    // Hiding delivers disable inside set_active(), with no frame needed.
    EXPECT_EQ(take(), (std::vector<std::string>{"r:disable"}));
    EXPECT_FALSE(child->active_in_hierarchy());
    // Hiding a parent changes what the child inherits, not the child's own flag, which is why
    // showing the parent again is enough.
    EXPECT_TRUE(child->active_self());
}

// A component woken by a show must already find the rest of the shown subtree (a level
// manager looks up the car's controls by tag when its level root is shown).
class TagSeeker : public Component {
public:
    bool found = false;
    void awake() override { found = engine().find_with_tag("Neon") != nullptr; }
};

TEST_F(LifecycleTest, AShownSubtreeIsVisibleToTheComponentsItWakes) {
    SceneObject* root = eng.create_object("Level");
    SceneObject* manager = eng.create_object("Manager", root);
    SceneObject* controls = eng.create_object("Controls", root);
    controls->set_tag("Neon");
    root->set_active(false);
    auto* seeker = manager->add_component<TagSeeker>();
    EXPECT_FALSE(seeker->found);
    // Manager was created before Controls. If a show activated and woke objects one by one, the
    // lookup in awake() could run while Controls still counted as hidden.
    root->set_active(true);
    EXPECT_TRUE(seeker->found);
}

// A show delivered from inside another show's callbacks (a woken component opens a panel)
// must neither lose the rest of the outer show nor the inner one.
class PanelOpener : public Component {
public:
    SceneObject* panel = nullptr;
    void awake() override {
        if (panel) panel->set_active(true);
    }
};

TEST_F(LifecycleTest, AShowFromInsideAShowWakesBothSubtrees) {
    SceneObject* root = eng.create_object("Level");
    SceneObject* opener = eng.create_object("Opener", root);
    SceneObject* after = eng.create_object("After", root);
    SceneObject* panel = eng.create_object("Panel");
    SceneObject* panel_child = eng.create_object("Button", panel);
    root->set_active(false);
    panel->set_active(false);
    // The panel pointer is set after add_component(), which works because the hidden root has kept
    // awake() from running yet.
    opener->add_component<PanelOpener>()->panel = panel;
    after->add_component<Recorder>()->label = "after";
    panel_child->add_component<Recorder>()->label = "button";
    root->set_active(true);
    // The inner show completes inside the opener's awake(), so the button's events come first; the
    // outer walk then goes on to After.
    EXPECT_EQ(take(), (std::vector<std::string>{"button:awake", "button:enable", "after:awake", "after:enable"}));
    EXPECT_TRUE(panel_child->active_in_hierarchy());
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyWhenEnabled) {
    SceneObject* o = eng.create_object("A");
    auto* r = o->add_component<Recorder>();
    r->set_enabled(false);
    // Throws away what adding and disabling recorded, so the next check sees the frame alone.
    take();
    eng.run_frame();
    EXPECT_TRUE(take().empty());
    r->set_enabled(true);
    eng.run_frame();
    // Awake ran when the component was added and is not repeated. Enable comes from set_enabled(),
    // and the postponed start from the next frame.
    EXPECT_EQ(take(), (std::vector<std::string>{"r:enable", "r:start", "r:fixed", "r:update", "r:late"}));
}

TEST_F(LifecycleTest, WeakHandlesEmptyAfterDestroyAndSubtreeGoesAlong) {
    SceneObject* parent = eng.create_object("P");
    SceneObject* child = eng.create_object("C", parent);
    auto* r = child->add_component<Recorder>();
    // Both handles refer to things below the destroyed parent, so they empty only if destruction
    // reaches the child and its component.
    engine::Handle<Recorder> hr(r);
    engine::ObjectRef hc(child);
    eng.run_frame();
    parent->destroy();
    eng.run_frame();
    EXPECT_FALSE(hr);
    EXPECT_FALSE(hc);
    EXPECT_EQ(eng.find("P"), nullptr);
}

TEST_F(LifecycleTest, LookupsByTagTypeAndPathSkipHiddenObjects) {
    SceneObject* a = eng.create_object("Car");
    a->set_tag("Player");
    SceneObject* body = eng.create_object("Body", a);
    body->add_component<Recorder>();
    EXPECT_EQ(eng.find_with_tag("Player"), a);
    EXPECT_EQ(eng.find("Car/Body"), body);
    EXPECT_NE(eng.find_first<Recorder>(), nullptr);
    // The search towards the parents begins at the object itself, so Body finds its own component.
    EXPECT_EQ(body->get_component_in_parent<Recorder>(), body->get_component<Recorder>());
    a->set_active(false);
    EXPECT_EQ(eng.find_with_tag("Player"), nullptr);
    EXPECT_EQ(eng.find_first<Recorder>(), nullptr);
    EXPECT_NE(eng.find_first<Recorder>(/*include_hidden=*/true), nullptr);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneChange) {
    eng.scenes().set_build_list({"empty"});
    SceneObject* keep = eng.create_object("Keep");
    keep->add_component<Recorder>()->label = "keep";
    SceneObject* gone = eng.create_object("Gone");
    gone->add_component<Recorder>()->label = "gone";
    eng.dont_destroy_on_load(keep);
    eng.run_frame();
    take();
    ASSERT_TRUE(eng.scenes().load_scene_file(PARKADE_SOURCE_DIR "/tests/engine/core/data/empty.json", "empty", 0));
    eng.run_frame();
    auto ev = take();
    // Searches for single entries instead of comparing the full list, since the same frame may
    // also record ordinary updates.
    EXPECT_NE(std::find(ev.begin(), ev.end(), "gone:destroy"), ev.end());
    EXPECT_EQ(std::find(ev.begin(), ev.end(), "keep:destroy"), ev.end());
    EXPECT_EQ(eng.find("Keep"), keep);
    EXPECT_EQ(eng.active_scene_name(), "empty");
}

// A component that tidies up after itself when its scene goes, as a mirror does with its cameras.
class DropsOnDisable : public Component {
public:
    // Weak handles, so a target that has already been freed yields null from get() and is skipped.
    std::vector<engine::Handle<SceneObject>> targets;
    void on_disable() override {
        for (auto& t : targets)
            if (SceneObject* o = t.get()) o->destroy();
    }
};

TEST_F(LifecycleTest, DestroysQueuedWhileASceneGoesRunBeforeItsObjectsAreFreed) {
    eng.scenes().set_build_list({"empty"});
    SceneObject* owner = eng.create_object("Owner");
    auto* drops = owner->add_component<DropsOnDisable>();
    SceneObject* part = eng.create_object("Part");  // of the old scene, torn down after the owner
    part->add_component<Recorder>()->label = "part";
    SceneObject* kept = eng.create_object("Kept");
    kept->add_component<Recorder>()->label = "kept";
    eng.dont_destroy_on_load(kept);
    // One target belongs to the outgoing scene and would be torn down anyway; the other is
    // persistent and goes only because it was asked to.
    drops->targets = {part->handle(), kept->handle()};
    eng.run_frame();
    take();
    ASSERT_TRUE(eng.scenes().load_scene_file(PARKADE_SOURCE_DIR "/tests/engine/core/data/empty.json", "empty", 0));
    eng.run_frame();
    // The new scene's first objects must not be hit by the old scene's queue (under the
    // sanitizers a stale entry is a use after free here).
    SceneObject* fresh = eng.create_object("Fresh");
    eng.run_frame();
    eng.run_frame();
    EXPECT_EQ(eng.find("Fresh"), fresh);
    EXPECT_EQ(eng.find("Kept"), nullptr) << "a destroy asked of a persistent object still happens";
    auto ev = take();
    // Part is reached both by the scene teardown and by the owner's destroy request, yet must be
    // destroyed exactly once.
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "part:destroy"), 1);
}

}  // namespace
