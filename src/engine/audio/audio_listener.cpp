#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
// Enabled listeners in enable order; entries leave on disable, so none dangles.
std::vector<AudioListener*>& enabled_listeners() {
    static std::vector<AudioListener*> list;
    return list;
}
}  // namespace

AudioListener* AudioListener::current() {
    auto& l = enabled_listeners();
    return l.empty() ? nullptr : l.back();
}

void AudioListener::on_enable() {
    auto& l = enabled_listeners();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void AudioListener::on_disable() {
    std::erase(enabled_listeners(), this);
}
void AudioListener::on_destroy() {
    std::erase(enabled_listeners(), this);
}

}  // namespace engine
