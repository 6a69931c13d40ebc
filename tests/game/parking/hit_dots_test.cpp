#include "game/parking/hit_dots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "game/parking/collision_item.h"
#include "parking_fixture.h"

namespace {

using engine::SceneObject;

class HitDotsTest : public parking_test::LevelFixture {
protected:
    // Three dots, the first two tagged as the lives icons that packs 5 and Baslangic hide by
    // themselves; the dots must agree with them.
    std::vector<SceneObject*> make_dots() {
        std::vector<SceneObject*> dots;
        auto* hud = make("Lives")->add_component<game::HitDots>();
        for (const char* tag : {"kaza1", "kaza2", ""}) {
            SceneObject* dot = make("Dot" + std::to_string(dots.size()), &hud->object());
            if (*tag) dot->set_tag(tag);
            hud->dots.emplace_back(dot);
            dots.push_back(dot);
        }
        return dots;
    }
    template <class Item>
    void hit(Item* item) {
        engine::Collision c;
        auto* collider = eng.find("Car")->add_component<engine::BoxCollider>();
        c.collider = collider;
        c.rigidbody = collider->attached_rigidbody();
        item->on_collision_enter(c);
        run_seconds(0.1f);
    }
    // The dots shown after each hit.
    template <class Manager, class Item>
    std::vector<std::string> shown_after_hits() {
        const std::vector<SceneObject*> dots = make_dots();
        make_level<Manager>();
        std::vector<Item*> cones;
        for (int i = 0; i < 2; ++i) cones.push_back(make("Cone" + std::to_string(i))->add_component<Item>());
        std::vector<std::string> out;
        auto shown = [&] {
            std::string s;
            for (SceneObject* d : dots) s += d->active_self() ? 'o' : '.';
            return s;
        };
        run_seconds(0.1f);
        out.push_back(shown());
        for (Item* cone : cones) {
            hit(cone);
            out.push_back(shown());
        }
        return out;
    }
};

template <class M, class I>
struct PackOf {
    using Manager = M;
    using Item = I;
};

template <class P>
class HitDotsInPack : public HitDotsTest {};
// A pack whose collision items hide the lives icons themselves, and one whose items do not.
using Packs = ::testing::Types<PackOf<game::ParkingManager5, game::CollisionItem5>,
                               PackOf<game::ParkingManager2, game::CollisionItem2>>;
TYPED_TEST_SUITE(HitDotsInPack, Packs);

// The same HUD in every pack: each counted hit takes the next dot.
TYPED_TEST(HitDotsInPack, EachCountedHitTakesTheNextDot) {
    const std::vector<std::string> expected = {"ooo", ".oo", "..o"};
    EXPECT_EQ((this->template shown_after_hits<typename TypeParam::Manager, typename TypeParam::Item>()), expected);
}

TEST_F(HitDotsTest, WithoutALevelManagerTheDotsStayAsTheSceneHasThem) {
    const std::vector<SceneObject*> dots = make_dots();
    dots[2]->set_active(false);
    run_seconds(0.1f);
    EXPECT_TRUE(dots[0]->active_self());
    EXPECT_FALSE(dots[2]->active_self());
}

}  // namespace
