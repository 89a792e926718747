"""Ads content of the gameplay scene (hooks: see extras.py)."""
from .common import obj, comp, mesh, rect, image, text, button, GC
