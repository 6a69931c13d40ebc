// The fading loading screen: one copy of the packaged template "LoadingEkrani" that survives
// every scene change. LevelYukle fades it in while the named scene loads held back; the new
// scene may replace the old one only once the cover is fully opaque, then the cover fades out
// over the new scene and hides itself. A later LevelYukle reuses the same copy.
#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Engine;
class Image;
class Text;
class TypeRegistry;
struct AsyncLoad;
}  // namespace engine

namespace game {

class LoadingEkrani : public engine::Component {
public:
    /// Full-screen cover image. [Default: none]
    engine::Handle<engine::Image> panel;
    /// Caption label ("Yükleniyor %90"). [Default: none]
    engine::Handle<engine::Text> yazi;
    /// Colours of panel and caption; taken from the widgets at creation, alpha animated. [Range: 0..1 each]
    engine::Color panelRenk;
    engine::Color yaziRenk;
    /// Alpha change per second while fading. [Units: 1/s] [Limit: > 0] [Default: 1.25, a 0.8 s fade]
    float animasyonHizi = 1.25f;
    // The running background load, or empty.
    std::shared_ptr<engine::AsyncLoad> loadingIslemi;

    // Brings up the engine's loading screen (made on first use, then kept across scenes) and
    // loads `levelAdi` behind it.
    static void LevelYukle(engine::Engine& eng, const std::string& levelAdi);
    // The engine's loading screen, or nullptr before its first LevelYukle.
    static LoadingEkrani* current(const engine::Engine& eng);

    void awake() override;
    void update() override;

private:
    void apply_colors();
};

void register_loading_ekrani(engine::TypeRegistry& reg);

}  // namespace game
