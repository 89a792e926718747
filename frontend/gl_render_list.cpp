// The render list: each frame, the render world's renderers into merged patches (what stands
// still), moving shapes and posed models. A renderer whose object has not moved and whose look
// is the same is not worked out again.
#include <algorithm>
#include <cstring>

#include "frontend/gl_internal.h"
#include "platform/core/contract.h"
#include "platform/core/engine.h"
#include "platform/render/model.h"
#include "platform/render/render_world.h"
#include "platform/render/renderer.h"

namespace wf {

namespace {

template <class T>
void putBits(std::array<std::uint32_t, 19>& bits, size_t& at, const T& value) {
    static_assert(sizeof(T) % 4 == 0);
    if (!WF_EXPECTS(at + sizeof value / 4 <= bits.size(), "a renderer's look outgrew its bits"))
        return;
    std::memcpy(bits.data() + at, &value, sizeof value);
    at += sizeof value / 4;
}

}  // namespace

GlRenderer::Impl::Look GlRenderer::Impl::lookOf(const Renderer& r) {
    Look l;
    size_t at = 0;
    putBits(l.bits, at, r.drawColor());
    putBits(l.bits, at, r.drawGloss());
    putBits(l.bits, at, r.size);
    putBits(l.bits, at, r.offset);
    putBits(l.bits, at, r.tint);
    putBits(l.bits, at, int(r.kind()));
    putBits(l.bits, at, int(r.castShadows));
    putBits(l.bits, at, int(r.unlit));
    putBits(l.bits, at, int(r.mapOnly));
    l.model = r.modelData();
    l.root = r.rootNode();
    return l;
}

bool GlRenderer::Impl::boundMoved(const Renderer& r, ModelItem& item) {
    // Per node, its bound object's stamp and whether it shows (0: none bound): stamps never
    // repeat, so an equal list is the same objects in the same places.
    boundScratch.clear();
    size_t nodes = r.modelData()->nodes.size();
    for (size_t i = 0; i < nodes; ++i) {
        const SceneObject* o = r.nodeObject(int(i));
        boundScratch.push_back(o ? o->transformStamp() << 1 | std::uint64_t(o->activeInHierarchy())
                                 : 0);
    }
    if (boundScratch == item.bound) return false;
    item.bound.swap(boundScratch);
    return true;
}

void GlRenderer::Impl::visitModel(const Renderer& r, const glm::mat4& model, ModelItem& item,
                                  bool fresh, float detailDistance) {
    bool shifted = !fresh && std::memcmp(&item.objectMatrix, &model, sizeof model) != 0;
    bool wasFar = item.far;
    // A new tint (snow on the slopes) is a new look, as a move is.
    const glm::vec4 tint{r.tint.r, r.tint.g, r.tint.b, r.tint.a};
    bool retinted = !fresh && tint != item.tint;
    item.tint = tint;
    item.far = !fresh && farImpostor(r, model, detailDistance, item);
    if (!item.far) {
        // A model with bound parts is posed again only when one of them moved or was shown or
        // hidden: a parked bus's doors and wheels, a waiting passenger.
        bool pose = fresh || shifted || wasFar || retinted;
        if (pose) {
            poseModel(r, model, item);
            if (item.animated) boundMoved(r, item);
        } else if (item.animated && boundMoved(r, item)) {
            poseModel(r, model, item);
        }
    }
    if (fresh || retinted || (!item.moves && (shifted || item.animated))) ++fixedStamp;
    item.moves = item.moves || shifted || item.animated;
    item.travels = item.travels || shifted;
    item.casts = r.castShadows;
    // What moves keeps its whole box for the map's view.
    item.boxed = item.far || (item.moves && r.rootNode() == -1);
    if (item.boxed && !item.far) item.impostor = boundsBox(*r.modelData(), model);
    item.seen = generation;
    modelList.push_back(&item);
}

void GlRenderer::Impl::visitShape(const Renderer& r, const glm::mat4& model, Tracked& t, bool fresh,
                                  std::set<CellKey>& dirty, bool& wideDirty) {
    // Slot 0's material when it has one; the alpha carries the gloss to the shader, or -1 for
    // an unlit shape.
    Color c = r.drawColor();
    glm::vec4 color{c.r, c.g, c.b, r.unlit ? kUnlitGloss : std::clamp(r.drawGloss(), 0.0f, 1.0f)};
    int kind = int(r.kind());
    glm::vec3 centre = glm::vec3(model[3]);
    float radius = 0.5f * glm::length(glm::vec3(glm::length(glm::vec3(model[0])),
                                                glm::length(glm::vec3(model[1])),
                                                glm::length(glm::vec3(model[2])))) +
                   1e-3f;
    bool same = !fresh && t.kind == kind && t.color == color &&
                std::memcmp(&t.model, &model, sizeof model) == 0;
    if (!same && t.merged) {
        if (t.large)
            wideDirty = true;
        else
            dirty.insert(t.cell);  // only its own patch is rebuilt
        t.merged = false;
        t.moves = true;
    }
    if (!same && !fresh) t.still = 0;
    // Map-only shapes (a few icons) stay instanced: the patches are every view's.
    if (r.mapOnly) t.moves = true;
    if (same && !t.moves && !t.merged && ++t.still >= kStillFrames) {
        t.merged = true;
        t.large = radius > kCell * 0.5f;
        t.cell = cellOf(centre.x, centre.z);
        if (t.large)
            wideDirty = true;
        else
            dirty.insert(t.cell);
    }
    t.model = model;
    t.color = color;
    t.kind = kind;
    t.radius = radius;
    t.seen = generation;
    if (!t.merged)
        moving.push_back(
            {kind, {model, color}, centre, radius, r.castShadows && !r.mapOnly, r.mapOnly});
}

void GlRenderer::collectRenderers(Engine& engine) {
    Impl& m = *impl_;
    // --- which renderers are fixed (merged) and which move (instanced, culled per view) ---
    ++m.generation;
    std::set<CellKey> dirty;
    bool wideDirty = false;
    m.moving.clear();
    m.modelList.clear();
    // Only what is enabled in an active object is in the list: nothing else is visited.
    RenderWorld& world = RenderWorld::of(engine);
    const std::vector<Renderer*>& list = world.renderers();
    // The same renderers in the same order as last frame: what they were drawn from still holds.
    // Stamps never repeat, even for another object at the same address.
    const bool sameList =
        m.seenWorld == &world && m.seenChanges == world.changes() && m.seen.size() == list.size();
    if (!sameList) {
        m.seen.assign(list.size(), {});
        m.seenWorld = &world;
        m.seenChanges = world.changes();
    }
    int merged = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Renderer* r = list[i];
        Impl::Seen& s = m.seen[i];
        const SceneObject& o = r->object();
        std::uint64_t stamp = o.transformStamp();
        Impl::Look look = Impl::lookOf(*r);
        if (sameList && s.r == r && s.object == &o && s.stamp == stamp && s.look == look) {
            if (s.merged) {
                ++merged;  // in its patch as it was
            } else if (s.shape) {
                m.visitShape(*r, s.matrix, *s.shape, false, dirty, wideDirty);
                s.merged = s.shape->merged;
                merged += s.merged;
            } else {
                m.visitModel(*r, s.matrix, *s.modelItem, false, detailDistance_);
            }
            continue;
        }
        Quat q = o.rotation();
        glm::mat4 model = glm::translate(glm::mat4(1), toGlm(o.position()));
        model *= glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
        model = glm::scale(model, toGlm(o.lossyScale()));
        model = glm::translate(model, toGlm(r->offset));
        s = {r, &o, stamp, look, {}, nullptr, nullptr, false};
        if (r->modelData()) {
            model = glm::scale(model, toGlm(r->size));
            auto [mi, fresh] = m.modelItems.try_emplace(r);
            m.visitModel(*r, model, mi->second, fresh, detailDistance_);
            s.modelItem = &mi->second;
        } else {
            glm::vec3 shapeScale = toGlm(r->size);
            // The capsule mesh is two units tall so that size.y is its whole height.
            if (r->kind() == ShapeKind::Capsule) shapeScale.y *= 0.5f;
            model = glm::scale(model, shapeScale);
            auto [it, fresh] = m.tracked.try_emplace(r);
            m.visitShape(*r, model, it->second, fresh, dirty, wideDirty);
            s.shape = &it->second;
            s.merged = s.shape->merged;
            merged += s.merged;
        }
        s.matrix = model;
    }
    // Renderers leave only with a change to the list: otherwise every one was seen.
    if (!sameList) {
        for (auto it = m.modelItems.begin(); it != m.modelItems.end();) {
            if (it->second.seen == m.generation)
                ++it;
            else {
                if (!it->second.moves) ++m.fixedStamp;
                it = m.modelItems.erase(it);
            }
        }
        for (auto it = m.tracked.begin(); it != m.tracked.end();) {
            if (it->second.seen == m.generation) {
                ++it;
                continue;
            }
            if (it->second.merged) {
                if (it->second.large)
                    wideDirty = true;
                else
                    dirty.insert(it->second.cell);
            }
            it = m.tracked.erase(it);
        }
    }
    if (!dirty.empty() || wideDirty) {
        m.rebuild(dirty, wideDirty);
        ++m.fixedStamp;
    }
    stats_.mergedObjects += merged;
}

}  // namespace wf
