// SkyboxManager: the three weathers and the turning sky.
#include "game/world/skybox_manager.h"

#include "game/level/game_play.h"
#include "game/menu/main_menu.h"
#include "game/menu/vehicle_selection.h"
#include "platform/core/engine.h"
#include "platform/render/render_settings.h"

namespace wf {

// Applies one of three weathers as a set of sky material, fog and objects switched on or off, then
// turns the sky each frame. start() runs the three menu checks in turn, remembers the sky they
// leave and puts the light fog over the result; after that update() only rotates. The weather
// handlers share the engine's RenderSettings and reach their objects through `game`. Each catches
// its own exceptions, so a failure part way keeps the steps already done and skips those after it.
void SkyboxManager::describe(Describe<SkyboxManager>& d) {
    d.field("scrollSpeed", &SkyboxManager::scrollSpeed).field("game", &SkyboxManager::game);
    d.field("rainSkyMat", &SkyboxManager::rainSkyMat).field("daySkyMat", &SkyboxManager::daySkyMat);
    d.field("snowSkyMat", &SkyboxManager::snowSkyMat);
    d.field("defaultSkybox", &SkyboxManager::defaultSkybox);
    d.handler("snowGameBtn", &SkyboxManager::snowGameBtn)
        .handler("rainGameBtn", &SkyboxManager::rainGameBtn)
        .handler("sunGameBtn", &SkyboxManager::sunGameBtn)
        .handler("SetSnowSky", &SkyboxManager::SetSnowSky)
        .handler("SetrainSky", &SkyboxManager::SetrainSky)
        .handler("SetDaySky", &SkyboxManager::SetDaySky)
        .handler("RestoreDefaultSky", &SkyboxManager::RestoreDefaultSky);
}

// The three checks are independent, so with more than one menu flag set they all run and the last
// one decides the sky: sun over rain over snow.
void SkyboxManager::start() {
    try {
        snowGameBtn();
        rainGameBtn();
        sunGameBtn();
        // Must follow the weather calls: RestoreDefaultSky goes back to the sky they chose, or to
        // the scene's own sky when no flag was set.
        defaultSkybox = RenderSettings::of(engine()).skybox;
        // After the weather, so every level opens in the light fog, rain included; the rain fog
        // comes when rainGameBtn runs again later.
        setFog(kLightFogDensity, kLightFog);
    } catch (...) {
        // By design: missing weather content leaves the rest of the block undone, silently.
    }
}

void SkyboxManager::update() {
    turnSky();
}

void SkyboxManager::turnSky() {
    auto& look = RenderSettings::of(engine());
    // Computed from the total game time instead of added up per frame, so the frame rate does not
    // matter: at 0.1 degrees per second, 60 s gives 6 degrees.
    look.setSkyRotation(float(engine().clock().time() * double(scrollSpeed)));
}

void SkyboxManager::setFog(float density, Color color) {
    auto& look = RenderSettings::of(engine());
    look.fog = true;
    look.fogDensity = density;
    look.fogColor = color;
}

SceneObject& SkyboxManager::child(SceneObject& parent, int index, const char* field) {
    // A destroyed child counts as missing too; the throw ends up in the catch of the weather
    // handler that asked.
    if (SceneObject* c = parent.child(index); c && !c->destroyed()) return *c;
    throw MissingContent("SkyboxManager", field, index,
                         parent.path() + " has no child " + std::to_string(index));
}

SceneObject& SkyboxManager::cameraObject(int i) {
    return child(*game->rccCamera, i, "rccCamera");
}

SceneObject& SkyboxManager::busObject() {
    return child(game->players[VehicleSelection::_index], 3, "players");
}

void SkyboxManager::snowGameBtn() {
    if (MainMenu::snowy) SetSnowSky();
}

void SkyboxManager::rainGameBtn() {
    if (MainMenu::rainy) SetrainSky();
}

void SkyboxManager::sunGameBtn() {
    if (MainMenu::sunny) SetDaySky();
}

void SkyboxManager::SetSnowSky() {
    try {
        // The sky comes first, so it changes even when a camera or bus object is missing. Snow
        // leaves the fog and the directional light as they were.
        RenderSettings::of(engine()).setSkybox(snowSkyMat);
        cameraObject(0).setActive(true);
        cameraObject(1).setActive(true);
        busObject().setActive(false);
        turnSky();
    } catch (...) {
    }
}

void SkyboxManager::SetrainSky() {
    try {
        RenderSettings::of(engine()).setSkybox(rainSkyMat);
        setFog(kRainFogDensity, kRainFog);
        game->directionlight->setActive(true);
        cameraObject(0).setActive(false);
        cameraObject(1).setActive(false);
        busObject().setActive(true);
        turnSky();
    } catch (...) {
    }
}

void SkyboxManager::SetDaySky() {
    try {
        setFog(kLightFogDensity, kLightFog);
        RenderSettings::of(engine()).setSkybox(daySkyMat);
        game->directionlight->setActive(true);
        cameraObject(0).setActive(false);
        cameraObject(1).setActive(false);
        busObject().setActive(false);
    } catch (...) {
    }
}

void SkyboxManager::RestoreDefaultSky() {
    RenderSettings::of(engine()).setSkybox(defaultSkybox);
}

}  // namespace wf
