#include "engine/render/model.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// Larger files are refused before parsing: every model of the game is well under a megabyte.
constexpr size_t kMaxFileBytes = size_t{32} * 1024 * 1024;
// Applies to each material's merged mesh, not to a single primitive; accessor_span allows three
// times as many elements, because index lists pass through it too.
constexpr size_t kMaxVertices = 1u << 20;
constexpr int kMaxNodeDepth = 32;

// glTF's +X is the model's left; the engine's is its right. Mirroring X maps one onto the
// other, and every triangle's winding flips with it.
constexpr glm::vec3 kMirror{-1.0f, 1.0f, 1.0f};

// Guards both model_cache and image_store. It is not recursive, so a function that takes it must
// not call another that does.
std::mutex& cache_mutex() {
    static std::mutex m;
    return m;
}
// Keyed by file path, or by "?" plus the name when model_file refuses the name. Entries are not
// removed, so a model stays as first loaded.
std::map<std::string, std::shared_ptr<const Model>>& model_cache() {
    static std::map<std::string, std::shared_ptr<const Model>> cache;
    return cache;
}
// Decoded pictures keyed "NAME#INDEX", where INDEX counts the file's images, not its textures.
std::map<std::string, ImageData>& image_store() {
    static std::map<std::string, ImageData> images;
    return images;
}

// The file's own checks never reach outside the bytes handed in: a .glb names no other files.
bool no_file(const std::string&, void*) {
    return false;
}
std::string same_path(const std::string& p, void*) {
    return p;
}
bool no_read(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err = "a model file may not load '" + path + "'";
    return false;
}
bool no_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Copies the four bytes because p need not be aligned for a uint32_t. They are taken in the host's
// byte order, which matches glTF's little-endian fields on a little-endian machine.
uint32_t read_u32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The container's header and chunk table, checked before the parser sees any of it.
bool check_container(const std::vector<unsigned char>& bytes, std::string& error) {
    // 20 bytes are the 12-byte file header plus the first chunk's 8-byte header, so the fixed
    // reads below stay inside the data.
    if (bytes.size() < 20) {
        error = "too short for a glTF binary (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    if (std::memcmp(bytes.data(), "glTF", 4) != 0) {
        error = "not a glTF binary (no 'glTF' magic)";
        return false;
    }
    if (read_u32(bytes.data() + 4) != 2) {
        error = "glTF version " + std::to_string(read_u32(bytes.data() + 4)) + ", expected 2";
        return false;
    }
    if (read_u32(bytes.data() + 8) != bytes.size()) {
        error = "header says " + std::to_string(read_u32(bytes.data() + 8)) + " bytes, file has " +
                std::to_string(bytes.size()) + " (truncated?)";
        return false;
    }
    size_t at = 12;
    bool first = true;
    // Steps from chunk to chunk: with a first chunk of 100 bytes, at goes from 12 to 12 + 8 + 100
    // = 120, and a 120-byte file ends there.
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) {
            error = "chunk header cut off at byte " + std::to_string(at);
            return false;
        }
        const uint32_t length = read_u32(bytes.data() + at);
        const uint32_t type = read_u32(bytes.data() + at + 4);
        if (first && type != 0x4E4F534Au) {  // "JSON"
            error = "first chunk is not JSON";
            return false;
        }
        // The test above guarantees 8 bytes after at, so this subtraction cannot wrap; adding
        // length to at instead could overflow where size_t has 32 bits.
        if (length > bytes.size() - at - 8) {
            error = "chunk at byte " + std::to_string(at) + " runs past the end of the file";
            return false;
        }
        at += 8 + length;
        first = false;
    }
    return true;
}

// Bytes of one accessor element of `component` type times `count` components, 0 if unknown.
size_t element_size(int component, int type) {
    // Both tinygltf lookups give -1 for a code they do not know, hence the sign test before the
    // casts. A VEC3 of floats gives 3 * 4 = 12.
    const int n = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
    const int s = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(component));
    return n > 0 && s > 0 ? static_cast<size_t>(n) * static_cast<size_t>(s) : 0;
}

// The bytes of an accessor, checked against its view and buffer: first element and stride.
struct AccessorSpan {
    const unsigned char* data = nullptr;
    size_t stride = 0;
    size_t count = 0;
};

// Follows the chain accessor, buffer view, buffer, and checks each index before using it. A
// negative want_type accepts any element type. On failure error says why and out is left as it
// was.
bool accessor_span(const tinygltf::Model& m, int index, int want_type, AccessorSpan& out, std::string& error) {
    if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) {
        error = "accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse) {
        error = "sparse accessor " + std::to_string(index) + " is not supported";
        return false;
    }
    if (want_type >= 0 && a.type != want_type) {
        error = "accessor " + std::to_string(index) + " has the wrong element type";
        return false;
    }
    const size_t elem = element_size(a.componentType, a.type);
    if (elem == 0) {
        error = "accessor " + std::to_string(index) + " has an unknown component type";
        return false;
    }
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) {
        error = "accessor " + std::to_string(index) + " has no buffer view";
        return false;
    }
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m.buffers.size()) {
        error = "buffer view " + std::to_string(a.bufferView) + " names no buffer";
        return false;
    }
    const std::vector<unsigned char>& buf = m.buffers[static_cast<size_t>(v.buffer)].data;
    // The offset is tested first so that the subtraction in the second test cannot wrap below
    // zero.
    if (v.byteOffset > buf.size() || v.byteLength > buf.size() - v.byteOffset) {
        error = "buffer view " + std::to_string(a.bufferView) + " runs past its buffer";
        return false;
    }
    // A stride of 0 means tightly packed elements; interleaved attributes give a larger one.
    const size_t stride = v.byteStride ? v.byteStride : elem;
    if (stride < elem) {
        error = "buffer view " + std::to_string(a.bufferView) + " has a stride shorter than its elements";
        return false;
    }
    // Refusing zero elements also keeps count - 1 below from wrapping.
    if (a.count == 0 || a.count > kMaxVertices * 3) {
        error = "accessor " + std::to_string(index) + " has " + std::to_string(a.count) + " elements";
        return false;
    }
    // The last element needs only its own bytes, not a full stride. For 24 vertices of 32 bytes
    // with normals at offset 12, need is 12 + 32 * 23 + 12 = 760, which fits a 768-byte view;
    // counting 24 whole strides would give 780 and refuse a valid file.
    const size_t need = a.byteOffset + stride * (a.count - 1) + elem;
    // byteOffset is tested by itself as well, because a huge offset could make the sum in need
    // wrap round to a small number.
    if (a.byteOffset > v.byteLength || need > v.byteLength) {
        error = "accessor " + std::to_string(index) + " runs past its buffer view";
        return false;
    }
    // Points into the parsed model's own buffer, so the span is usable only while that model lives
    // and its buffers are unchanged.
    out.data = buf.data() + v.byteOffset + a.byteOffset;
    out.stride = stride;
    out.count = a.count;
    return true;
}

// Unpacks an accessor into a flat array with n floats per element, dropping any gaps the stride
// leaves. n must be the component count of type (3 for VEC3, 2 for VEC2), since it sets how many
// bytes are copied from each element. On failure out may already hold data and should not be used.
bool read_floats(const tinygltf::Model& m, int index, int type, int n, std::vector<float>& out, std::string& error) {
    AccessorSpan s;
    if (!accessor_span(m, index, type, s, error)) return false;
    if (m.accessors[static_cast<size_t>(index)].componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
        error = "accessor " + std::to_string(index) + " is not made of floats";
        return false;
    }
    out.resize(s.count * static_cast<size_t>(n));
    for (size_t i = 0; i < s.count; ++i) {
        std::memcpy(out.data() + i * static_cast<size_t>(n), s.data + i * s.stride,
                    sizeof(float) * static_cast<size_t>(n));
    }
    // One NaN or infinity in a position would spread into the bounds, and through them into the
    // culling sphere.
    for (float f : out) {
        if (!std::isfinite(f)) {
            error = "accessor " + std::to_string(index) + " holds a number that is not finite";
            return false;
        }
    }
    return true;
}

// Widens 8-, 16- and 32-bit indices to uint32_t. The values are not compared with a vertex count
// here; add_primitive does that.
bool read_indices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out, std::string& error) {
    AccessorSpan s;
    if (!accessor_span(m, index, TINYGLTF_TYPE_SCALAR, s, error)) return false;
    const int ct = m.accessors[static_cast<size_t>(index)].componentType;
    out.resize(s.count);
    for (size_t i = 0; i < s.count; ++i) {
        const unsigned char* p = s.data + i * s.stride;
        switch (ct) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                out[i] = *p;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                out[i] = v;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t v;
                std::memcpy(&v, p, 4);
                out[i] = v;
                break;
            }
            // accessor_span refuses empty accessors, so the loop runs at least once and a wrong
            // component type is caught at the first element.
            default:
                error = "indices " + std::to_string(index) + " are not unsigned integers";
                return false;
        }
    }
    return true;
}

// Uses a plain 1/2.2 power as the sRGB curve: linear 0.5 becomes about 0.73. Clamping first keeps
// a negative value out of pow, which would return NaN.
float to_srgb(double linear) {
    return static_cast<float>(std::pow(std::clamp(linear, 0.0, 1.0), 1.0 / 2.2));
}

Material material_of(const tinygltf::Model& m, int index, const std::string& model_name) {
    Material out;
    // load_model passes materials.size() for the part whose primitives name no material; that
    // index lands here and gets a default Material.
    if (index < 0 || static_cast<size_t>(index) >= m.materials.size()) return out;
    const tinygltf::Material& g = m.materials[static_cast<size_t>(index)];
    out.name = g.name;
    const auto& f = g.pbrMetallicRoughness.baseColorFactor;
    // glTF keeps colours in linear light; the engine's colours are as a colour picker shows them.
    if (f.size() == 4) {
        out.color = {to_srgb(f[0]), to_srgb(f[1]), to_srgb(f[2]), static_cast<float>(std::clamp(f[3], 0.0, 1.0))};
    }
    // In glTF alpha makes a surface see-through only in BLEND mode, so in the other modes a factor
    // of, say, 0.4 must not reach the engine.
    if (g.alphaMode != "BLEND") out.color.a = 1.0f;
    if (g.emissiveFactor.size() == 3) {
        out.emission = {static_cast<float>(std::max(0.0, g.emissiveFactor[0])),
                        static_cast<float>(std::max(0.0, g.emissiveFactor[1])),
                        static_cast<float>(std::max(0.0, g.emissiveFactor[2])), 1.0f};
    }
    // If the extension is absent, or its strength is not a number, intensity keeps Material's
    // default.
    if (auto it = g.extensions.find("KHR_materials_emissive_strength"); it != g.extensions.end()) {
        const tinygltf::Value& s = it->second.Get("emissiveStrength");
        if (s.IsNumber()) out.intensity = static_cast<float>(std::max(0.0, s.GetNumberAsDouble()));
    }
    out.unlit = g.extensions.count("KHR_materials_unlit") > 0;
    // Goes from texture to image, since several textures may share one image. In "cars/hatchback",
    // texture 2 with source 0 gives "cars/hatchback#0", the key under which load_model stores that
    // image.
    const int tex = g.pbrMetallicRoughness.baseColorTexture.index;
    if (tex >= 0 && static_cast<size_t>(tex) < m.textures.size()) {
        const int source = m.textures[static_cast<size_t>(tex)].source;
        if (source >= 0 && static_cast<size_t>(source) < m.images.size()) {
            out.texture = model_name + "#" + std::to_string(source);
        }
    }
    return out;
}

glm::mat4 node_matrix(const tinygltf::Node& n) {
    // A full matrix takes precedence over separate translation, rotation and scale. glTF and glm
    // both store columns first, so the 16 numbers are copied in order.
    if (n.matrix.size() == 16) {
        glm::mat4 mat;
        for (int i = 0; i < 16; ++i) glm::value_ptr(mat)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        return mat;
    }
    // Builds translation * rotation * scale, so a point is scaled first and moved last: with scale
    // 2 and translation (1, 0, 0), the point (1, 0, 0) goes to (3, 0, 0).
    glm::mat4 mat(1.0f);
    if (n.translation.size() == 3) {
        mat = glm::translate(mat, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    }
    if (n.rotation.size() == 4) {
        // glTF stores a quaternion as x, y, z, w, while glm's constructor takes w first.
        mat *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                        static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    }
    if (n.scale.size() == 3) mat = glm::scale(mat, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return mat;
}

// Collects geometry during the node walk. parts must be created with one slot more than there are
// materials, because add_primitive indexes it without a check. m is a reference, so the parsed
// model must outlive the Builder. After a false result parts may be half filled, and only error is
// of use.
struct Builder {
    const tinygltf::Model& m;
    std::vector<MeshData> parts;  // by material index; the last one for primitives without one
    std::string error;

    // Reads and checks a primitive's arrays before appending anything, then adds its vertices and
    // triangles to the part for its material. A mode of -1 means the file gave none, for which
    // glTF's default is triangles. Strips and fans, like lines and points, are passed over and
    // count as success.
    bool add_primitive(const tinygltf::Primitive& p, const glm::mat4& to_model) {
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) return true;  // lines and points are not drawn
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) {
            error = "a primitive has no POSITION";
            return false;
        }
        std::vector<float> positions, normals, uvs;
        if (!read_floats(m, pos->second, TINYGLTF_TYPE_VEC3, 3, positions, error)) return false;
        const size_t count = positions.size() / 3;
        if (auto n = p.attributes.find("NORMAL"); n != p.attributes.end()) {
            if (!read_floats(m, n->second, TINYGLTF_TYPE_VEC3, 3, normals, error)) return false;
            if (normals.size() != positions.size()) {
                error = "NORMAL and POSITION counts differ";
                return false;
            }
        }
        if (auto t = p.attributes.find("TEXCOORD_0"); t != p.attributes.end()) {
            if (!read_floats(m, t->second, TINYGLTF_TYPE_VEC2, 2, uvs, error)) return false;
            if (uvs.size() / 2 != count) {
                error = "TEXCOORD_0 and POSITION counts differ";
                return false;
            }
        }
        std::vector<uint32_t> indices;
        if (p.indices >= 0) {
            if (!read_indices(m, p.indices, indices, error)) return false;
        } else {
            // Without an index list the vertices form triangles in file order, so counting 0, 1, 2
            // and so on lets both cases share the code below.
            indices.resize(count);
            for (size_t i = 0; i < count; ++i) indices[i] = static_cast<uint32_t>(i);
        }
        if (indices.size() % 3 != 0) {
            error = "a triangle list of " + std::to_string(indices.size()) + " indices";
            return false;
        }
        // Must come before base is added: in a merged part an index past this primitive's vertices
        // could point at another primitive's, or outside the array.
        for (uint32_t i : indices) {
            if (i >= count) {
                error = "index " + std::to_string(i) + " past the " + std::to_string(count) + " vertices";
                return false;
            }
        }
        const size_t slot = p.material >= 0 && static_cast<size_t>(p.material) < m.materials.size()
                                ? static_cast<size_t>(p.material)
                                : m.materials.size();
        MeshData& out = parts[slot];
        // Counts what earlier primitives and nodes put in this part, so a mesh placed by ten nodes
        // counts ten times. The limit also keeps base plus an index well within 32 bits.
        if (out.vertices.size() + count > kMaxVertices) {
            error = "more than " + std::to_string(kMaxVertices) + " vertices";
            return false;
        }
        // The mirror stands on the left, so it acts last, in model space: a vertex at (2, 1, 0)
        // under a node moved by (1, 0, 0) goes to (3, 1, 0), then to (-3, 1, 0).
        const glm::mat4 placed = glm::scale(glm::mat4(1.0f), kMirror) * to_model;
        // The inverse transpose keeps normals at right angles to their surface when a node scales
        // its axes unequally. It does not keep their length, so each normal is normalized below.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(placed)));
        // Placed by its node, a triangle winds counter-clockwise seen from outside (a node
        // that mirrors stores its triangles the other way round); the mirror into the engine's
        // space reverses that, so every triangle swaps two corners.
        constexpr bool flip = true;
        // The file's indices start at 0 for every primitive, so they are shifted past the vertices
        // already there. With 24 present, triangle 0, 1, 2 becomes 24, 25, 26 and is stored as 24,
        // 26, 25.
        const auto base = static_cast<uint32_t>(out.vertices.size());
        for (size_t i = 0; i < count; ++i) {
            MeshVertex v;
            v.position =
                glm::vec3(placed * glm::vec4(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2], 1.0f));
            if (!normals.empty()) {
                const glm::vec3 n = normal_matrix * glm::vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
                const float len = glm::length(n);
                // A normal too short to divide by becomes straight up.
                v.normal = len > 1e-8f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
            }
            // glTF's v runs down the picture; the engine's textures have v = 0 at the bottom.
            if (!uvs.empty()) v.uv = {uvs[i * 2], 1.0f - uvs[i * 2 + 1]};
            out.vertices.push_back(v);
        }
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            const uint32_t a = base + indices[t], b = base + indices[t + 1], c = base + indices[t + 2];
            out.indices.insert(out.indices.end(), {a, flip ? c : b, flip ? b : c});
            if (normals.empty()) {
                // Faceted: each triangle's own normal on its corners (the last triangle wins).
                const glm::vec3 n = glm::cross(out.vertices[flip ? c : b].position - out.vertices[a].position,
                                               out.vertices[flip ? b : c].position - out.vertices[a].position);
                const float len = glm::length(n);
                // A triangle with practically no area has no direction to give, so its corners
                // keep the normals they had.
                if (len > 1e-12f) {
                    for (uint32_t k : {a, b, c}) out.vertices[k].normal = n / len;
                }
            }
        }
        return true;
    }

    // Walks the tree depth first, carrying the product of all transforms from the root down. A
    // mesh named by several nodes is added once for each, at each place. Roots start at depth 0,
    // so 33 levels are allowed; the limit is what ends the recursion when a node is its own
    // descendant.
    bool add_node(int index, const glm::mat4& parent, int depth) {
        if (depth > kMaxNodeDepth) {
            error = "nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " (a cycle?)";
            return false;
        }
        if (index < 0 || static_cast<size_t>(index) >= m.nodes.size()) {
            error = "node " + std::to_string(index) + " does not exist";
            return false;
        }
        const tinygltf::Node& n = m.nodes[static_cast<size_t>(index)];
        // The parent stands on the left, so a vertex is moved by its own node first and by the
        // ancestors after.
        const glm::mat4 to_model = parent * node_matrix(n);
        if (n.mesh >= 0) {
            if (static_cast<size_t>(n.mesh) >= m.meshes.size()) {
                error = "node " + std::to_string(index) + " names mesh " + std::to_string(n.mesh) +
                        ", which does not exist";
                return false;
            }
            for (const tinygltf::Primitive& p : m.meshes[static_cast<size_t>(n.mesh)].primitives) {
                if (!add_primitive(p, to_model)) return false;
            }
        }
        for (int child : n.children) {
            if (!add_node(child, to_model, depth + 1)) return false;
        }
        return true;
    }
};

// Wraps the box in a shared pointer, the form in which a ModelPart holds its mesh.
std::shared_ptr<MeshData> box_mesh() {
    auto mesh = std::make_shared<MeshData>(procedural_mesh(MeshKind::Box));
    return mesh;
}

// Needs every part to have a mesh. With no vertices at all, the box and the radius stay zero.
void compute_model_bounds(Model& model) {
    bool any = false;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (const ModelPart& p : model.parts) {
        for (const MeshVertex& v : p.mesh->vertices) {
            // The first vertex sets both corners. Starting from the zero vector instead would
            // stretch the box of an off-centre model to the origin.
            lo = any ? glm::min(lo, v.position) : v.position;
            hi = any ? glm::max(hi, v.position) : v.position;
            any = true;
        }
    }
    model.bounds_min = lo;
    model.bounds_max = hi;
    model.outline = MeshData{};
    model.outline.bounds_center = (lo + hi) * 0.5f;
    // Half the diagonal gives a sphere around the whole box: corners (-1, 0, -1) and (1, 1, 1)
    // have a diagonal of 3, so the radius is 1.5 around (0, 0.5, 0).
    model.outline.bounds_radius = glm::length(hi - lo) * 0.5f;
}

}  // namespace

// Works on local objects throughout and moves the result into out only at the end, which is how a
// failure leaves out unchanged.
bool load_model(const std::string& name, const std::vector<unsigned char>& bytes, Model& out, std::string& error) {
    if (!check_container(bytes, error)) return false;
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks(tinygltf::FsCallbacks{&no_file, &same_path, &no_read, &no_write, nullptr});
    tinygltf::Model m;
    std::string err, warn;
    // The cast loses nothing, because check_container has matched the size against a 32-bit field
    // in the header.
    if (!loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "")) {
        // tinygltf may report several lines; only the first is kept, so the error stays on one
        // line.
        std::string first = err.empty() ? "unreadable glTF" : err.substr(0, err.find('\n'));
        error = first;
        return false;
    }
    Builder b{m, std::vector<MeshData>(m.materials.size() + 1), {}};
    // A negative defaultScene means the file names none, and scene 0 is used. An index beyond the
    // scene list leads to the branch without a scene.
    const int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (static_cast<size_t>(scene) < m.scenes.size()) {
        for (int root : m.scenes[static_cast<size_t>(scene)].nodes) {
            if (!b.add_node(root, glm::mat4(1.0f), 0)) {
                error = b.error;
                return false;
            }
        }
    } else {
        // No scene: every node that is nobody's child is a root.
        std::vector<bool> child(m.nodes.size(), false);
        // Child indices out of range are only passed over here; add_node reports them when it
        // reaches their parent.
        for (const tinygltf::Node& n : m.nodes) {
            for (int c : n.children) {
                if (c >= 0 && static_cast<size_t>(c) < child.size()) child[static_cast<size_t>(c)] = true;
            }
        }
        // If every node is some node's child, as in a closed ring, there is no root, nothing is
        // added, and the load ends with "no triangles to draw".
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            if (!child[i] && !b.add_node(static_cast<int>(i), glm::mat4(1.0f), 0)) {
                error = b.error;
                return false;
            }
        }
    }
    Model model;
    model.name = name;
    for (size_t i = 0; i < b.parts.size(); ++i) {
        // Slots without triangles are dropped, so a part's position can differ from its material's
        // index: if material 0 is unused, part 0 has material 1. material_of therefore gets i, not
        // the part's position.
        if (b.parts[i].indices.empty()) continue;
        auto mesh = std::make_shared<MeshData>(std::move(b.parts[i]));
        // Has to happen before the push, since the part holds its mesh as const.
        mesh->compute_bounds();
        model.parts.push_back({std::move(mesh), material_of(m, static_cast<int>(i), name)});
    }
    if (model.parts.empty()) {
        error = "no triangles to draw";
        return false;
    }
    compute_model_bounds(model);
    {
        // Images are registered only once the geometry has been accepted, so a refused file leaves
        // none behind.
        const std::lock_guard lock(cache_mutex());
        for (size_t i = 0; i < m.images.size(); ++i) {
            const tinygltf::Image& img = m.images[i];
            // Only pictures of four 8-bit channels are kept. A material may still name a skipped
            // one; embedded_image then returns false for it.
            if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8) continue;
            const size_t need = static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4;
            if (img.image.size() != need) continue;
            // Loading the same name again replaces the earlier picture.
            image_store()[name + "#" + std::to_string(i)] = ImageData{img.width, img.height, img.image};
        }
    }
    out = std::move(model);
    return true;
}

std::string model_file(const std::string& content_dir, std::string_view name) {
    // The ".." test looks anywhere in the name, so "a..b" is refused as well. Callers recognise a
    // refusal by the empty string.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos ||
        name.find('\\') != std::string_view::npos) {
        return "";
    }
    return (std::filesystem::path(content_dir) / "models" / (std::string(name) + ".glb")).string();
}

// Reads no file and does not touch the cache; find_model stores the result. The bounds are
// computed after the box is added, as they come from the parts.
std::shared_ptr<const Model> stand_in_model(std::string name, std::string error) {
    auto model = std::make_shared<Model>();
    model->name = std::move(name);
    Material magenta;
    magenta.name = "stand-in";
    magenta.color = {1.0f, 0.0f, 1.0f, 1.0f};
    magenta.emission = {0.35f, 0.0f, 0.35f, 1.0f};
    model->parts.push_back({box_mesh(), magenta});
    compute_model_bounds(*model);
    model->stand_in = true;
    model->error = std::move(error);
    return model;
}

// The lock is held for the lookup and again for the insert, but not during the load, as load_model
// takes it too. Two threads may therefore load the same model at once; the first to insert wins
// and both return that one.
std::shared_ptr<const Model> find_model(const std::string& content_dir, std::string_view name) {
    const std::string file = model_file(content_dir, name);
    const std::string key = file.empty() ? "?" + std::string(name) : file;
    {
        const std::lock_guard lock(cache_mutex());
        if (auto it = model_cache().find(key); it != model_cache().end()) return it->second;
    }
    std::string error;
    auto model = std::make_shared<Model>();
    if (file.empty()) {
        error = "not a model name under models/";
    } else {
        std::error_code ec;
        // The error_code form reports a missing file through ec instead of throwing.
        const auto size = std::filesystem::file_size(file, ec);
        if (ec) {
            error = "no file " + file;
        } else if (size > kMaxFileBytes) {
            error = file + " is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        } else {
            std::ifstream in(file, std::ios::binary);
            std::vector<unsigned char> bytes(static_cast<size_t>(size));
            // A file that cannot be opened, or that yields fewer bytes than its reported size,
            // fails here.
            if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
                error = "cannot read " + file;
            } else if (!load_model(std::string(name), bytes, *model, error)) {
                error = file + ": " + error;
            }
        }
    }
    std::shared_ptr<const Model> result = model;
    // An empty error is the only sign of success, so every failing branch above must set a text.
    if (!error.empty()) {
        log::warning("model '" + std::string(name) + "': " + error + "; drawn as a magenta stand-in");
        result = stand_in_model(std::string(name), error);
    }
    const std::lock_guard lock(cache_mutex());
    return model_cache().emplace(key, std::move(result)).first->second;
}

// The entry is assigned while the lock is held and stays in the store for later calls. When the
// name is missing, out is not touched.
bool embedded_image(const std::string& name, ImageData& out) {
    const std::lock_guard lock(cache_mutex());
    auto it = image_store().find(name);
    if (it == image_store().end()) return false;
    out = it->second;
    return true;
}

}  // namespace engine
