"""What every kit shares: its atlas, its material library and the list of models it made."""
from .atlas import Atlas
from .gltf import Material, Model


class Kit:
    def __init__(self, name, size=256, swatch_rows=2):
        self.name = name
        self.atlas = Atlas(name, size, swatch_rows)
        self.models = []
        self.materials = {}
        a = self.atlas
        # The common materials: matte and glossy surfaces from the atlas, glass, and lamps that
        # glow (a lamp node is shown while the lamp is on; its dull housing stays in the body).
        self.material("Matte", atlas=a, roughness=0.85)
        self.material("Gloss", atlas=a, roughness=0.25, metallic=0.1)
        self.material("Metal", atlas=a, roughness=0.35, metallic=0.8)
        self.material("Glass", color=(0.32, 0.42, 0.48, 0.4), roughness=0.05, blend=True,
                      double_sided=True)
        self.material("LampWhite", color=(1, 0.97, 0.88, 1), emissive=(1, 0.95, 0.8))
        self.material("LampAmber", color=(1, 0.6, 0.1, 1), emissive=(1, 0.55, 0.05))
        self.material("LampRed", color=(1, 0.1, 0.08, 1), emissive=(1, 0.06, 0.03))
        self.material("LampGreen", color=(0.2, 1, 0.4, 1), emissive=(0.1, 1, 0.35))
        self.material("Sign", atlas=a, roughness=0.6)
        # Lit windows at night: a flat warm glow (no emissive texture, which not every reader takes).
        self.material("WindowLit", color=(1, 0.86, 0.55, 1), emissive=(1, 0.78, 0.42))

    def material(self, name, **kw):
        self.materials[name] = Material(name, **kw)
        return name

    def c(self, colour):
        """UV of a flat colour in this kit's atlas."""
        return self.atlas.colour(colour)

    def model(self, name, required=(), **info):
        m = Model(name, self.name, self.materials)
        m.required = list(required)
        m.info = info
        self.models.append(m)
        return m
