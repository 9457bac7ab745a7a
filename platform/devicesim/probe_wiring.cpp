/*
 * Keeps a map from measurer URI to the component wired to it, shared by its callers and guarded by
 * one mutex. Wiring a URI again replaces its component, and a URI never wired yields nullopt.
 */
#include "platform/devicesim/probe_wiring.h"

#include <map>
#include <mutex>

namespace tarvel::platform::devicesim {
namespace {

struct Lines {
    std::mutex mutex;
    std::map<std::string, Component> components;
};

// Built on first use, so it is ready even for calls made during static initialisation.
Lines& lines() {
    static Lines wired;
    return wired;
}

}  // namespace

void wire_probe(const std::string& measurer_uri, const Component& component) {
    std::lock_guard<std::mutex> lock(lines().mutex);
    lines().components[measurer_uri] = component;
}

// Returns a copy, so the caller needs no lock afterwards.
std::optional<Component> wired_component(const std::string& measurer_uri) {
    std::lock_guard<std::mutex> lock(lines().mutex);
    const auto it = lines().components.find(measurer_uri);
    return it == lines().components.end() ? std::nullopt : std::optional<Component>(it->second);
}

}  // namespace tarvel::platform::devicesim
