// Keeps Mesa's driver libraries mapped for the whole test run.
//
// Mesa unloads its drivers when the last GL context goes. What those drivers leave allocated
// is then reported by LeakSanitizer with frames in an unmapped "<unknown module>", which no
// suppression can name. Loading them once more with RTLD_NODELETE keeps them mapped, so the
// reports name the driver and scripts/lsan.supp covers them.
#include <dlfcn.h>

namespace {

struct KeepGlDrivers {
    KeepGlDrivers() {
        const char* libs[] = {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                              "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                              "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"};
        for (const char* l : libs) dlopen(l, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
};
const KeepGlDrivers keep_gl_drivers;

}  // namespace
