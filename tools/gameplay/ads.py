"""Ads content of the gameplay scene (hooks: see extras.py).

The ad manager itself lives in the start-up scene and is kept alive; the gameplay scene only
carries the panels that ask it for banners and interstitials."""
from .common import comp


def panel_components(name):
    # The loading panel (shown before every scene change, and before the pause panel) carries
    # the three banners and the interstitial; the pause panel the rectangle banner.
    if name == "LoadingPanel":
        return [comp("loadingAds")]
    if name == "PausePanel":
        return [comp("loadingAds2")]
    return []
