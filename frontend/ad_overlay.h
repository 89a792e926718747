// The ads layer in the window: banners in their slots, the full-screen ad card ("Ad" label,
// countdown, close button) and the consent dialog, drawn above the game's UI from the layout
// in platform/ads/ads_layer.h.
#pragma once

namespace wf {

class Engine;

// Adds the draw commands to the current ImGui frame; the window is `width` x `height` pixels.
void drawAdOverlay(Engine& engine, int width, int height);

// The inspector's "Ads" section: fill, requests, what shows, consent (inside an ImGui window).
void drawAdsInspector(Engine& engine);

}  // namespace wf
