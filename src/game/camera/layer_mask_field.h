// Scene form of a layer mask: a number (-1 for every layer) or a list of layer names.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/layers.h"

namespace game {

// `out` is written only when true is returned; on false, `err` holds the reason and the caller's
// mask is unchanged.
inline bool decode_layer_mask_value(const nlohmann::json& j, uint32_t& out, std::string& err) {
    if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
        if (v < -1 || v > 0xFFFFFFFFll) {
            err = "layer mask out of range";
            return false;
        }
        out = v == -1 ? ~0u : static_cast<uint32_t>(v);
        return true;
    }
    if (j.is_array()) {
        uint32_t mask = 0;
        for (const auto& e : j) {
            // A non-string entry takes the same path as an unknown name, and one bad entry rejects
            // the whole list. An empty list is accepted and gives mask 0.
            const int layer = e.is_string() ? engine::layers::from_name(e.get<std::string>()) : -1;
            if (layer < 0) {
                err = "unknown layer " + e.dump();
                return false;
            }
            mask |= engine::layers::bit(layer);
        }
        out = mask;
        return true;
    }
    err = "expected a layer mask or a list of layer names";
    return false;
}

}  // namespace game
