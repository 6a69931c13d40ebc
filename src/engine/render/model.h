// Models: meshes authored outside the code, read from glTF 2.0 binary files (.glb) under
// content/models/ ("cars/hatchback" reads content/models/cars/hatchback.glb).
//
// A file may hold many meshes and nodes; the node tree is flattened into the model's own space
// and every primitive that uses the same material joins one part, so a model costs one draw per
// material, and every copy of it on screen shares those draws (instancing). The parts keep the
// file's material order: the first material is the one a renderer's material() changes (a
// car's paint).
//
// A file that cannot be used (missing, not glTF, truncated, indices out of range, no triangles)
// is reported once, with the reason, and drawn as a stand-in: a magenta box, so a broken model
// is seen at once and never stops the game.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

struct ImageData;

struct ModelPart {
    std::shared_ptr<const MeshData> mesh;
    Material material;
};

struct Model {
    std::string name;
    std::vector<ModelPart> parts;
    // Box around every vertex, in the model's space.
    glm::vec3 bounds_min{0.0f};
    glm::vec3 bounds_max{0.0f};
    // Bounds only (no vertices): what view-volume culling reads.
    MeshData outline;
    // The file could not be read and this is the stand-in; `error` says why.
    bool stand_in = false;
    std::string error;
};

// Reads a .glb held in memory. False with a one-line `error` when the data is not a usable
// glTF 2.0 binary; `out` is then unchanged. Images embedded in the file are decoded and
// registered under "NAME#INDEX" (see embedded_image) for the materials that use them.
bool load_model(const std::string& name, const std::vector<unsigned char>& bytes, Model& out, std::string& error);

// The file a model name stands for, relative to `content_dir`; "" for names that would leave
// content/models/ ("..", absolute paths, empty).
std::string model_file(const std::string& content_dir, std::string_view name);

// The named model from `content_dir`, read once per process and kept. A file that cannot be
// used logs one warning and gives the stand-in (stand_in set, error saying why).
std::shared_ptr<const Model> find_model(const std::string& content_dir, std::string_view name);

// The stand-in drawn for a model that cannot be read: a magenta unit box.
std::shared_ptr<const Model> stand_in_model(std::string name, std::string error);

// A picture a model file carried, by the name load_model gave it; false when none has it.
bool embedded_image(const std::string& name, ImageData& out);

}  // namespace engine
