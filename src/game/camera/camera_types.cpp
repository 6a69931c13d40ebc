/*
 * Describes the camera components to the type registry, giving each type, field and operation the
 * name it is known by. register_camera_types() is the single entry point: some types register
 * themselves, some are spelled out here, and the rest come from the register functions of their
 * own groups. Layer masks take a custom route, because they are stored as bits but may be given as
 * layer names.
 */
#include "engine/core/field_codec.h"
#include "engine/core/layers.h"
#include "engine/core/type_registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/camera/bay_flyover.h"
#include "game/camera/collision_cameras.h"
#include "game/camera/drag_camera.h"
#include "game/camera/follow_markers.h"
#include "game/camera/layer_mask_field.h"
#include "game/camera/orbit_zoom_cameras.h"
#include "game/camera/smooth_follow.h"
#include "game/camera/touch_orbit_camera.h"
#include "game/camera/wall_orbit_camera.h"
#include "game/game_types.h"

namespace game {

namespace {
// A layer mask as a number, or as the list of layer names that count as walls.
bool decode_layer_mask(add& a, const nlohmann::json& j, engine::RefResolver&, std::string& err) {
    // Decodes into a local first, so a value that fails to decode leaves the component's mask as
    // it was and only the error text is passed back.
    uint32_t mask = 0;
    if (!decode_layer_mask_value(j, mask, err)) return false;
    a.collisionLayers = mask;
    return true;
}
}  // namespace

// Modifiers such as unit() and at_least() apply to the field named just before them, so a new
// field must not be inserted between a field and its modifiers.
void register_camera_types(engine::TypeRegistry& reg) {
    cameraDeneme::register_type(reg);
    CameraMove2::register_type(reg);
    CameraMove::register_type(reg);

    // An op registers a method under a name next to the fields, so renaming the string changes
    // what callers by name have to use, even if the method stays the same.
    reg.add<DragCamera>("DragCamera").field("cm", &DragCamera::cm).op("EnableDrag", &DragCamera::EnableDrag);

    // avoidLayers needs a pair of functions: the first reads the mask from JSON, the second turns
    // the stored bits back into a value for output. A change to the accepted form has to keep the
    // two in step. The lower limits on lookAhead and lookAheadMax rule out a negative look-ahead
    // time or distance.
    reg.add<SmoothFollow>("SmoothFollow")
        .field("currentCamera", &SmoothFollow::currentCamera)
        .field("target", &SmoothFollow::target)
        .field("distance", &SmoothFollow::distance)
        .field("height", &SmoothFollow::height)
        .field("heightDamping", &SmoothFollow::heightDamping)
        .field("rotationDamping", &SmoothFollow::rotationDamping)
        .field("takip", &SmoothFollow::takip)
        .field("offset", &SmoothFollow::offset)
        .field("carRigidBody", &SmoothFollow::carRigidBody)
        .field("minFov", &SmoothFollow::minFov)
        .field("maxFov", &SmoothFollow::maxFov)
        .field("speed", &SmoothFollow::speed)
        .field("speedDamp", &SmoothFollow::speedDamp)
        .field_custom(
            "avoidLayers", "layer mask",
            [](SmoothFollow& f, const nlohmann::json& j, engine::RefResolver&, std::string& err) {
                // As in decode_layer_mask(), the component is touched only after the whole value
                // has been decoded.
                uint32_t mask = 0;
                if (!decode_layer_mask_value(j, mask, err)) return false;
                f.avoidLayers = mask;
                return true;
            },
            [](const SmoothFollow& f) { return engine::codec::layer_mask_of(f.avoidLayers); })
        .field("avoidGap", &SmoothFollow::avoidGap)
        .unit("wu")
        .field("avoidMinDistance", &SmoothFollow::avoidMinDistance)
        .unit("wu")
        .field("avoidReturn", &SmoothFollow::avoidReturn)
        .unit("1/s")
        .field("lookAhead", &SmoothFollow::lookAhead)
        .unit("s")
        .at_least(0)
        .field("lookAheadMax", &SmoothFollow::lookAheadMax)
        .unit("wu")
        .at_least(0)
        .op("OnPress", &SmoothFollow::OnPress)
        .op("OnRelease", &SmoothFollow::OnRelease);

    // The first `add` is the registry's method, the second the component class of that name. Its
    // mask uses the named decoder above, while the encoder is given inline. xDeg, yDeg and the
    // three distances at the end are registered as ordinary fields, without the state() mark that
    // cca puts on its per-frame values.
    reg.add<add>("add")
        .field("target", &add::target)
        .field("_rotate", &add::_rotate)
        .field("targetHeight", &add::targetHeight)
        .field("distance", &add::distance)
        .field("offsetFromWall", &add::offsetFromWall)
        .field("maxDistance", &add::maxDistance)
        .field("minDistance", &add::minDistance)
        .field("speedDistance", &add::speedDistance)
        .field("xSpeed", &add::xSpeed)
        .field("ySpeed", &add::ySpeed)
        .field("yMinLimit", &add::yMinLimit)
        .field("yMaxLimit", &add::yMaxLimit)
        .field("zoomRate", &add::zoomRate)
        .field("rotationDampening", &add::rotationDampening)
        .field("zoomDampening", &add::zoomDampening)
        .field_custom("collisionLayers", "layer mask", decode_layer_mask,
                      [](const add& a) { return engine::codec::layer_mask_of(a.collisionLayers); })
        .field("xDeg", &add::xDeg)
        .field("yDeg", &add::yDeg)
        .field("currentDistance", &add::currentDistance)
        .field("desiredDistance", &add::desiredDistance)
        .field("correctedDistance", &add::correctedDistance)
        .op("OnPress", &add::OnPress)
        .op("OnRelease", &add::OnRelease);

    // These groups keep their field lists beside their components, so a field added to one of them
    // is registered there and needs no change here.
    register_collision_cameras(reg);
    register_orbit_zoom_cameras(reg);
    register_follow_markers(reg);
    register_bay_flyover(reg);
}

}  // namespace game
