// Mesh combining: `MeshCombiners` merges the meshes of its object and children into one mesh
// per material when the scene starts (a field of static props then costs a draw call per
// material); `meshcombiner` does the same when the developer key J is pressed (with --dev) and
// also gives the object's mesh collider the merged mesh.
#pragma once

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class MeshCombiners : public engine::Component {
public:
    void start() override;
};

class meshcombiner : public engine::Component {
public:
    void update() override;
    // The merge itself (what J does).
    void combine();
};

void register_mesh_combiners(engine::TypeRegistry& reg);

}  // namespace game
