// Scene-file decoders for the garage's own field types.
//
// Prices are lists of whole numbers of at least 0: a negative price would pay the player for a
// purchase, so it fails the scene load like any other content error.
#pragma once

#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "game/garage/garage_keys.h"

namespace game {

// A list of prices (coins or gercek money), each >= 0.
struct PriceList {
    std::vector<int> values;
    std::size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
    int operator[](std::size_t i) const { return values[i]; }
};

}  // namespace game

namespace engine {

template <>
struct FieldCodec<game::PriceList> {
    static const char* label() { return "list<price>"; }
    static bool decode(const nlohmann::json& j, game::PriceList& out, RefResolver& r, std::string& err) {
        std::vector<int> v;
        if (!FieldCodec<std::vector<int>>::decode(j, v, r, err)) return false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i] < 0) {
                err = "[" + std::to_string(i) + "]: a price is never below 0, got " + std::to_string(v[i]);
                return false;
            }
        }
        out.values = std::move(v);
        return true;
    }
    static nlohmann::json encode(const game::PriceList& p) { return p.values; }
};

template <>
struct FieldCodec<game::ItemType> {
    static const char* label() { return "ItemType"; }
    static bool decode(const nlohmann::json& j, game::ItemType& out, RefResolver&, std::string& err) {
        for (const game::ItemTypeInfo& info : game::kItemTypes) {
            if ((j.is_string() && j.get<std::string>() == info.name) ||
                (j.is_number_integer() && j.get<long long>() == static_cast<long long>(info.type))) {
                out = info.type;
                return true;
            }
        }
        err = "expected an item type (\"Ring\", \"Roof\", \"Spoiler\", \"Extra\", \"Extraiki\", \"Doku\" or 0..5)";
        return false;
    }
    static nlohmann::json encode(const game::ItemType& t) {
        for (const game::ItemTypeInfo& info : game::kItemTypes) {
            if (info.type == t) return std::string(info.name);
        }
        return static_cast<long long>(t);
    }
};

}  // namespace engine
