// PhysicsWorld: trigger pairs, found in Bullet's contacts after each step, and their events.

#include "platform/physics/physics_world_impl.h"

namespace wf {

// Keeps the set of touching trigger pairs and tells behaviours when they begin, last and end.
// After each step deliverTriggers compares the pairs found in Bullet's contacts with the stored
// ones, while endPairs sends exits as soon as something leaves the world. Handlers may themselves
// remove objects, so deliveries are counted as they nest, and the lists of dead records are
// cleared only when the outermost one ends.
void PhysicsWorld::Impl::endPairs(const std::function<int(const Pair&)>& leaves) {
    std::vector<std::pair<Pair, int>> ended;
    for (auto it = pairs.begin(); it != pairs.end();) {
        // leaves returns 0 to keep the pair, 1 when side a is leaving and 2 when side b is.
        if (int side = leaves(it->second)) {
            ended.push_back({it->second, side});
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    // All the pairs are out of the map before a handler runs, so a nested removal cannot end one
    // of them twice.
    if (ended.empty()) return;
    ++delivering;
    for (auto& [p, side] : ended) {
        // Only the side that stays hears the exit.
        if (side == 1)
            deliver(*p.cb, *p.ca, 2);
        else
            deliver(*p.ca, *p.cb, 2);
    }
    endDelivery();
}

void PhysicsWorld::Impl::endDelivery() {
    if (--delivering > 0) return;
    deadColliders.clear();
    deadBodies.clear();
    deadCharacters.clear();
}

void PhysicsWorld::Impl::deliver(Collider& self, Collider& other, int kind) {
    SceneObject* objs[2] = {&self.object(), nullptr};
    // The body's object is added only when it is a different one, so no object is told twice.
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->object() != objs[0])
        objs[1] = &rb->object();
    static const char* names[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
    for (SceneObject* o : objs) {
        if (!o) continue;
        // The size is read again on each turn, because a handler may change the component list.
        for (size_t i = 0; i < o->components().size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(o->components()[i].get());
            if (!b || !b->isActiveAndEnabled()) continue;
            Engine::guarded(*b, names[kind], [&] {
                if (kind == 0)
                    b->onTriggerEnter(other);
                else if (kind == 1)
                    b->onTriggerStay(other);
                else
                    b->onTriggerExit(other);
            });
        }
    }
}

Collider* PhysicsWorld::Impl::partOf(const ObjRec& o, int childIndex) {
    if (o.collider) return o.collider;
    if (!o.body || o.body->solids.empty()) return nullptr;
    // An index of -1 or one out of range falls back to the first solid.
    if (childIndex >= 0 && childIndex < int(o.body->solids.size()))
        return o.body->solids[size_t(childIndex)]->c;
    return o.body->solids.front()->c;
}

std::map<PhysicsWorld::Impl::Key, PhysicsWorld::Impl::Pair> PhysicsWorld::Impl::overlapping() {
    std::map<Key, Pair> now;
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        auto* o0 = static_cast<ObjRec*>(m->getBody0()->getUserPointer());
        auto* o1 = static_cast<ObjRec*>(m->getBody1()->getUserPointer());
        if (!o0 || !o1 || (!o0->trigger && !o1->trigger)) continue;
        // Two triggers riding the same body never meet each other.
        if (o0->crec && o1->crec && o0->crec->carrier && o0->crec->carrier == o1->crec->carrier)
            continue;
        const btManifoldPoint* touching = nullptr;
        // Bullet also keeps points that are close but still apart, with a positive distance; only
        // zero or less counts as touching.
        for (int k = 0; k < m->getNumContacts() && !touching; ++k)
            if (m->getContactPoint(k).getDistance() <= 0) touching = &m->getContactPoint(k);
        if (!touching) continue;
        Collider* c0 = partOf(*o0, touching->m_index0);
        Collider* c1 = partOf(*o1, touching->m_index1);
        if (!c0 || !c1) continue;
        // Ids 7 and 3 give the key {3, 7} whichever way round Bullet reports them. The colliders
        // swap too, so each stays with its object.
        if (o0->id > o1->id) {
            std::swap(o0, o1);
            std::swap(c0, c1);
        }
        // If a key turns up again, emplace keeps the first pair.
        now.emplace(Key{o0->id, o1->id}, Pair{o0, o1, c0, c1});
    }
    return now;
}

void PhysicsWorld::Impl::deliverTriggers() {
    std::map<Key, Pair> now = overlapping();
    struct Event {
        Key key;
        Pair pair;
        int kind;
    };
    std::vector<Event> events;
    for (auto& [k, p] : pairs)
        if (!now.count(k)) events.push_back({k, p, 2});
    for (auto& [k, p] : now) {
        auto old = pairs.find(k);
        if (old == pairs.end()) {
            events.push_back({k, p, 0});
        } else {
            p = old->second;  // the same colliders stand for the pair while it lasts
            events.push_back({k, p, 1});
        }
    }
    // Stored before any delivery, so that endPairs, when called from a handler, works on the
    // current set while the loop runs over its own list.
    pairs = std::move(now);
    ++delivering;
    for (const Event& e : events) {
        if (e.kind != 2) {
            auto it = pairs.find(e.key);
            if (it == pairs.end()) continue;  // ended by a handler before its turn
        }
        deliver(*e.pair.ca, *e.pair.cb, e.kind);
        // The first side's handler may have ended the pair, and endPairs has then dealt with it;
        // the other side must not get a late enter or stay.
        if (e.kind != 2 && !pairs.count(e.key)) continue;
        deliver(*e.pair.cb, *e.pair.ca, e.kind);
    }
    endDelivery();
}

}  // namespace wf
