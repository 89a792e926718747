// The ads layer: what the simulated SDKs put over the game (banners, a full-screen ad card, the
// consent form), where its parts sit on the 1280x720 canvas, and what a tap there does. The
// frontend draws from this layout; the UI hit test asks it first, so neither the window's pointer
// nor a scenario's tap reaches a game control under an ad.
#pragma once

#include <string>

#include "platform/ui/hit_test.h"

namespace wf {

class Engine;

struct AdsLayout {
    static UiRect card();         // the full-screen ad's card (the rest of the canvas is dimmed)
    static UiRect closeButton();  // top right of the card, once the ad can be closed
    static UiRect consentDialog();
    static UiRect consentYes();  // "Consent"
    static UiRect consentNo();   // "Do not consent"
};

// What of the ads layer is at (x, y) on the canvas, for messages ("the consent form", "a banner
// ad (unit)"); "" when nothing is.
std::string adsLayerAt(const Engine& engine, float x, float y);
inline bool adsLayerCovers(const Engine& engine, float x, float y) {
    return !adsLayerAt(engine, x, y).empty();
}

// A full-screen ad or the consent form covers the whole game: it gets no keys or pads either.
bool adsLayerBlocksGame(const Engine& engine);
bool adsLayerConsentShowing(const Engine& engine);  // the consent form is up, waiting

// A tap at (x, y): the close button closes the ad once it may be closed, elsewhere on the ad's
// card is a click on the ad, the consent buttons answer the form, a banner is a click on it. True
// when the ads layer took the tap.
bool adsLayerTap(Engine& engine, float x, float y);

}  // namespace wf
