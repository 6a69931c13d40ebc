// The object tree of a scene now lives in core; this forward keeps older includes building.
#pragma once

#include "engine/core/scene.h"
