// The physics world: keeps Box2D in step with the scene's transforms and components, and turns
// Box2D's sensor contacts into trigger reports. See PhysicsWorld.h for the order of a step.
//
// Bookkeeping in brief:
// - Every active, enabled collider is registered (colliders[]), has a proxy in the query tree
//   (its 3D bounds' x-z footprint) and, unless it is floor or degenerate, up to three fixtures
//   on its host body (the nearest registered RigidBody up the hierarchy) or on a body of its
//   own. A static collider's own body is a Box2D static body; a static trigger's own body is a
//   dynamic body with nothing but a sensor, created asleep: Box2D only looks for contacts where
//   one side is dynamic, and this lets kinematic racers meet static triggers.
// - Trigger pairs count the touching fixture contacts Box2D reports. A fixture rebuilt because
//   its shape changed ends and begins contacts inside one step, which the count absorbs; only a
//   count left at zero when the step's reports go out is an exit.
// - A collider that is switched off drops its pairs at once, queuing an exit for each pair that
//   was reported; exits go out immediately unless reports are being delivered (then at the end
//   of that delivery), so nobody ever hears of a collider after it was deleted.
#include "engine/physics/PhysicsWorld.h"

#include <box2d/b2_contact.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace {

constexpr float MIN_HALF_EXTENT = 1e-3f;      // thinner fixtures are left out (warned once)
constexpr float MAX_KINEMATIC_STEP = 1.9f;    // Box2D clamps a step's translation at 2 units
constexpr float MAX_KINEMATIC_TURN = 1.5f;    // and its rotation at pi/2
constexpr float SHAPE_TOLERANCE = 1e-4f;      // relative fixture placement treated as unchanged

std::vector<PhysicsWorld*>& Worlds() {
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Yaw of a rotation in radians (positive turns +z towards +x), read from its right axis so that
// a pitched-up forward does not disturb it.
float YawOf(const Quaternion& q) {
    Vector3 r = q * Vector3(1.f, 0.f, 0.f);
    if (r.x * r.x + r.z * r.z > 1e-6f) return std::atan2(-r.z, r.x);
    Vector3 f = q * Vector3(0.f, 0.f, 1.f);
    return std::atan2(f.x, f.z);
}

float WrapPi(float a) { return std::remainder(a, 2.f * math::PI); }

// Box2D's angle turns +x towards +y, that is world +x towards +z: the opposite of the yaw.
b2Transform PoseOf(const Transform& t) {
    Vector3 p = t.Position();
    return b2Transform(b2Vec2(p.x, p.z), b2Rot(-YawOf(t.Rotation())));
}

bool SamePose(const b2Transform& a, const b2Transform& b) {
    return std::fabs(a.p.x - b.p.x) <= 1e-6f && std::fabs(a.p.y - b.p.y) <= 1e-6f &&
           std::fabs(WrapPi(a.q.GetAngle() - b.q.GetAngle())) <= 1e-6f;
}

}  // namespace

// ---- Box2D side ---------------------------------------------------------------------------

struct PhysicsWorld::Impl final : public b2ContactListener, public b2ContactFilter {
    explicit Impl(PhysicsWorld& o) : owner(o), world(b2Vec2(0.f, 0.f)) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
    }

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return owner.ShouldCollide(ColliderOf(a), ColliderOf(b));
    }
    void BeginContact(b2Contact* c) override {
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
            owner.OnContactBegin(ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB()));
    }
    void EndContact(b2Contact* c) override {
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
            owner.OnContactEnd(ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB()));
    }

    PhysicsWorld& owner;
    b2World world;
    b2DynamicTree tree;  // every registered collider's x-z footprint, for sphere overlaps
};

// ---- life ---------------------------------------------------------------------------------

namespace {
// Box2D keeps its contacts in pooled blocks and takes a new chunk from malloc whenever more
// shapes touch at once than ever before, which happens in the middle of a race. The pool is
// filled up front instead: a throw-away body gets fixtures whose proxy arrays are blocks of the
// contacts' size (one proxy per child of a chain), and is destroyed before any step, which hands
// the blocks to the pool's free list for the contacts to come.
constexpr int PREWARMED_CONTACTS = 512;

void PrewarmContactBlocks(b2World& world) {
    constexpr int children = static_cast<int>((sizeof(b2Contact) + sizeof(b2FixtureProxy) - 1) / sizeof(b2FixtureProxy));
    b2Vec2 points[children + 1];
    for (int i = 0; i <= children; ++i) points[i].Set(static_cast<float>(i), 0.f);
    b2ChainShape chain;
    chain.CreateChain(points, children + 1, points[0], points[children]);
    b2BodyDef def;
    def.enabled = false;  // the proxy arrays are taken all the same; the broad phase never sees them
    b2Body* body = world.CreateBody(&def);
    b2FixtureDef fixture;
    fixture.shape = &chain;
    fixture.isSensor = true;
    for (int i = 0; i < PREWARMED_CONTACTS; ++i) body->CreateFixture(&fixture);
    world.DestroyBody(body);
}
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& s, const PhysicsSettings& st) : scene(s), settings(st), impl(std::make_unique<Impl>(*this)) {
    impl->world.SetAllowSleeping(settings.allowSleeping);
    PrewarmContactBlocks(impl->world);
    if (Find(&scene)) Log::Error("The scene already has a physics world; colliders keep using the first one");
    Worlds().push_back(this);
    scene.AddSystem(this);
    colliders.reserve(256);
    bodies.reserve(16);
    pairs.reserve(64);
    exits.reserve(16);

    // Pick up what the scene already holds: bodies first, so colliders attach to them directly.
    std::vector<RigidBody*> existingBodies;
    scene.FindAll(existingBodies);
    for (RigidBody* b : existingBodies)
        if (b->IsEnabledInScene() && Find(&scene) == this) AddBody(*b);
    std::vector<Collider*> existing;
    scene.FindAll(existing);
    for (Collider* c : existing)
        if (c->IsEnabledInScene() && Find(&scene) == this) AddCollider(*c);
}

PhysicsWorld::~PhysicsWorld() {
    scene.RemoveSystem(this);
    for (Collider* c : colliders) c->rt = Collider::Runtime{};
    for (RigidBody* b : bodies) {
        b->velocity = b->Velocity();
        b->angularVelocity = b->AngularVelocity();
        b->rt = RigidBody::Runtime{};
    }
    std::erase(Worlds(), this);
    impl.reset();  // Box2D frees its bodies without calling the listener
}

PhysicsWorld* PhysicsWorld::Find(const Scene* s) {
    if (!s) return nullptr;
    for (PhysicsWorld* w : Worlds())
        if (&w->scene == s) return w;
    return nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return Find(Scene::Current()); }

b2World& PhysicsWorld::Box2D() { return impl->world; }

int PhysicsWorld::FixtureCount() const {
    int n = 0;
    for (const b2Body* b = impl->world.GetBodyList(); b; b = b->GetNext())
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

size_t PhysicsWorld::TriggerPairCount() const {
    return static_cast<size_t>(std::count_if(pairs.begin(), pairs.end(), [](const TriggerPair& p) { return !p.dead; }));
}

// ---- registration -------------------------------------------------------------------------

namespace {
RigidBody* FindHost(PhysicsWorld& w, const Collider& c) {
    for (SceneObject* o = c.GetSceneObjectPtr(); o; o = o->Parent())
        if (RigidBody* rb = o->Find<RigidBody>(); rb && rb->IsInPhysicsWorld() && rb->IsEnabledInScene())
            if (PhysicsWorld::Find(rb->GetScene()) == &w) return rb;
    return nullptr;
}
}  // namespace

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.rt.world == this) return;
    if (c.rt.world) c.rt.world->RemoveCollider(c);
    c.rt = Collider::Runtime{};
    c.rt.world = this;
    c.rt.index = static_cast<int>(colliders.size());
    colliders.push_back(&c);
    SyncCollider(c, true);
}

void PhysicsWorld::RemoveCollider(Collider& c, bool notify) {
    if (c.rt.world != this) return;
    // Pairs first, so that the contacts ended by destroying the fixtures find nothing to count.
    RigidBody* host = c.rt.host;
    for (TriggerPair& p : pairs) {
        if (p.dead || (p.a != &c && p.b != &c)) continue;
        if (p.reported && notify) exits.push_back({p.a, p.b, p.a->rt.host, p.b->rt.host});
        p.dead = true;
    }
    if (!delivering) std::erase_if(pairs, [](const TriggerPair& p) { return p.dead; });

    DestroyFixtures(c);
    if (c.rt.ownBody) impl->world.DestroyBody(c.rt.ownBody);
    c.rt.ownBody = nullptr;
    DetachFromHost(c);
    if (host && host->rt.body) ApplyMass(*host);
    if (c.rt.queryProxy >= 0) impl->tree.DestroyProxy(c.rt.queryProxy);

    int index = c.rt.index;
    if (index >= 0 && index < static_cast<int>(colliders.size()) && colliders[static_cast<size_t>(index)] == &c) {
        colliders[static_cast<size_t>(index)] = colliders.back();
        colliders[static_cast<size_t>(index)]->rt.index = index;
        colliders.pop_back();
    }
    c.rt = Collider::Runtime{};
    if (notify) DrainExits();
}

void PhysicsWorld::AddBody(RigidBody& rb) {
    if (rb.rt.world == this) return;
    if (rb.rt.world) rb.rt.world->RemoveBody(rb);
    rb.rt = RigidBody::Runtime{};
    rb.rt.world = this;
    rb.rt.index = static_cast<int>(bodies.size());
    bodies.push_back(&rb);

    Transform& t = rb.GetTransform();
    b2Transform pose = PoseOf(t);
    b2BodyDef def;
    def.type = rb.kinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = pose.p;
    def.angle = pose.q.GetAngle();
    def.linearVelocity = b2Vec2(rb.velocity.x, rb.velocity.z);
    def.angularVelocity = rb.fixedRotation ? 0.f : -rb.angularVelocity;
    def.linearDamping = std::max(0.f, rb.linearDamping);
    def.angularDamping = std::max(0.f, rb.angularDamping);
    def.fixedRotation = rb.fixedRotation;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.rt.body = impl->world.CreateBody(&def);
    rb.rt.kinematic = rb.kinematic;
    rb.rt.fixedRotation = rb.fixedRotation;
    rb.rt.linearDamping = rb.linearDamping;
    rb.rt.angularDamping = rb.angularDamping;
    rb.rt.version = t.ChangeVersion();
    if (rb.pendingForce != Vector3(0.f)) {
        rb.rt.body->ApplyForceToCenter(b2Vec2(rb.pendingForce.x, rb.pendingForce.z), true);
        rb.pendingForce = Vector3(0.f);
    }

    // Colliders below the new body move onto it.
    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider& c = *colliders[i];
        if (FindHost(*this, c) != c.rt.host) SyncCollider(c, true);
    }
    ApplyMass(rb);
}

void PhysicsWorld::RemoveBody(RigidBody& rb) {
    if (rb.rt.world != this) return;
    rb.velocity = rb.Velocity();
    rb.angularVelocity = rb.AngularVelocity();
    std::vector<Collider*> moving;
    moving.swap(rb.rt.attached);
    for (Collider* c : moving) {
        DestroyFixtures(*c);
        c->rt.host = nullptr;
        c->rt.forceRebuild = true;
    }
    impl->world.DestroyBody(rb.rt.body);
    int index = rb.rt.index;
    if (index >= 0 && index < static_cast<int>(bodies.size()) && bodies[static_cast<size_t>(index)] == &rb) {
        bodies[static_cast<size_t>(index)] = bodies.back();
        bodies[static_cast<size_t>(index)]->rt.index = index;
        bodies.pop_back();
    }
    rb.rt = RigidBody::Runtime{};
    // Its colliders fall back to the next body up, or become static.
    for (Collider* c : moving) {
        if (c->rt.world != this) continue;
        if (c->IsEnabledInScene()) SyncCollider(*c, true);
        else RemoveCollider(*c);
    }
}

// ---- synchronisation ----------------------------------------------------------------------

void PhysicsWorld::DestroyFixtures(Collider& c) {
    for (int i = 0; i < c.rt.fixtureCount; ++i) {
        b2Fixture* f = c.rt.fixtures[i];
        f->GetBody()->DestroyFixture(f);  // ends its touching contacts through the listener
        c.rt.fixtures[i] = nullptr;
    }
    c.rt.fixtureCount = 0;
    c.rt.localCount = 0;
}

void PhysicsWorld::DetachFromHost(Collider& c) {
    if (RigidBody* h = c.rt.host) std::erase(h->rt.attached, &c);
    c.rt.host = nullptr;
}

void PhysicsWorld::UpdateQueryProxy(Collider& c) {
    const Aabb& b = c.rt.bounds;
    if (!Finite(b.min) || !Finite(b.max)) {
        if (c.rt.queryProxy >= 0) impl->tree.DestroyProxy(c.rt.queryProxy);
        c.rt.queryProxy = -1;
        return;
    }
    b2AABB box;
    box.lowerBound = b2Vec2(b.min.x, b.min.z);
    box.upperBound = b2Vec2(b.max.x, b.max.z);
    if (c.rt.queryProxy < 0) c.rt.queryProxy = impl->tree.CreateProxy(box, &c);
    else impl->tree.MoveProxy(c.rt.queryProxy, box, b2Vec2(0.f, 0.f));
}

namespace {

using Shape2D = Collider::FixtureShape2D;

// Fixture shapes of a world shape in world 2D coordinates. Returns -1 when the shape is too
// small (or not finite) to give a fixture.
int MakeParts(const ColliderWorldShape& s, Shape2D out[3]) {
    switch (s.kind) {
        case ColliderWorldShape::Kind::BOX: {
            // Footprint: the two box axes that lie flattest; yaw from the first of them.
            glm::mat3 r = glm::mat3_cast(s.rotation);
            int up = 0;
            for (int i = 1; i < 3; ++i)
                if (std::fabs(r[i].y) > std::fabs(r[up].y)) up = i;
            int i1 = (up + 1) % 3, i2 = (up + 2) % 3;
            Vector2 dir(r[i1].x, r[i1].z);
            float angle = glm::dot(dir, dir) > 1e-8f ? std::atan2(dir.y, dir.x) : 0.f;
            Shape2D p;
            p.cx = s.center.x;
            p.cy = s.center.z;
            p.angle = angle;
            p.hx = s.halfExtents[i1];
            p.hy = s.halfExtents[i2];
            if (!(p.hx >= MIN_HALF_EXTENT && p.hy >= MIN_HALF_EXTENT)) return -1;
            out[0] = p;
            return 1;
        }
        case ColliderWorldShape::Kind::SPHERE: {
            if (!(s.radius >= MIN_HALF_EXTENT)) return -1;
            out[0] = Shape2D{true, s.center.x, s.center.z, 0.f, s.radius, s.radius};
            return 1;
        }
        case ColliderWorldShape::Kind::CAPSULE: {
            if (!(s.radius >= MIN_HALF_EXTENT)) return -1;
            Vector2 a(s.segmentA.x, s.segmentA.z), b(s.segmentB.x, s.segmentB.z);
            Vector2 d = b - a;
            float len = glm::length(d);
            if (len < MIN_HALF_EXTENT) {
                Vector2 m = (a + b) * 0.5f;
                out[0] = Shape2D{true, m.x, m.y, 0.f, s.radius, s.radius};
                return 1;
            }
            Vector2 m = (a + b) * 0.5f;
            out[0] = Shape2D{false, m.x, m.y, std::atan2(d.y, d.x), len * 0.5f, s.radius};
            out[1] = Shape2D{true, a.x, a.y, 0.f, s.radius, s.radius};
            out[2] = Shape2D{true, b.x, b.y, 0.f, s.radius, s.radius};
            return 3;
        }
    }
    return -1;
}

Shape2D ToFrame(const Shape2D& p, const b2Transform& frame) {
    Shape2D r = p;
    b2Vec2 c = b2MulT(frame, b2Vec2(p.cx, p.cy));
    r.cx = c.x;
    r.cy = c.y;
    r.angle = p.circle ? 0.f : WrapPi(p.angle - frame.q.GetAngle());
    return r;
}

bool Near(const Shape2D& a, const Shape2D& b) {
    return a.circle == b.circle && std::fabs(a.cx - b.cx) <= SHAPE_TOLERANCE && std::fabs(a.cy - b.cy) <= SHAPE_TOLERANCE &&
           std::fabs(WrapPi(a.angle - b.angle)) <= SHAPE_TOLERANCE && std::fabs(a.hx - b.hx) <= SHAPE_TOLERANCE &&
           std::fabs(a.hy - b.hy) <= SHAPE_TOLERANCE;
}

b2Fixture* CreateFixture(b2Body* body, const Shape2D& p, Collider& c, bool trigger, float friction) {
    b2FixtureDef fd;
    fd.isSensor = trigger;
    fd.density = trigger ? 0.f : 1.f;  // sensors carry no mass
    fd.friction = friction;
    fd.restitution = 0.f;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    if (p.circle) {
        b2CircleShape cs;
        cs.m_p = b2Vec2(p.cx, p.cy);
        cs.m_radius = p.hx;
        fd.shape = &cs;
        return body->CreateFixture(&fd);
    }
    b2PolygonShape ps;
    ps.SetAsBox(p.hx, p.hy, b2Vec2(p.cx, p.cy), p.angle);
    fd.shape = &ps;
    return body->CreateFixture(&fd);
}

// A new coefficient for a fixture that may already touch others: the contacts mix theirs when
// they begin, so they are told again.
void SetFriction(b2Fixture& f, float friction) {
    f.SetFriction(friction);
    for (b2ContactEdge* e = f.GetBody()->GetContactList(); e; e = e->next)
        if (e->contact->GetFixtureA() == &f || e->contact->GetFixtureB() == &f) e->contact->ResetFriction();
}

}  // namespace

void PhysicsWorld::SyncCollider(Collider& c, bool force) {
    Collider::Runtime& r = c.rt;
    Transform& t = c.GetTransform();
    const std::uint64_t version = t.ChangeVersion();
    const Collider::ShapeParams params = c.Params();
    const bool trigger = c.isTrigger;
    const int layer = c.Layer();

    if (layer != r.layer) {
        if (layer < 0 || layer >= Layers::MAX_LAYERS)
            Log::Warning("Collider on {} has layer {}, outside 0..31; it meets nothing", c.Name(), layer);
        r.layer = layer;
        for (int i = 0; i < r.fixtureCount; ++i) r.fixtures[i]->Refilter();
    }
    const float friction = std::isfinite(c.friction) && c.friction > 0.f ? c.friction : 0.f;
    if (friction != r.friction) {
        r.friction = friction;
        for (int i = 0; i < r.fixtureCount; ++i) SetFriction(*r.fixtures[i], friction);
    }
    force = force || r.forceRebuild;
    if (!force && version == r.version && params == r.params && trigger == r.trigger) return;

    // Moves may come from re-parenting, which can change the host.
    RigidBody* host = FindHost(*this, c);
    r.version = version;
    r.params = params;
    r.forceRebuild = false;

    ColliderWorldShape ws = c.WorldShape();
    bool finite = Finite(ws.center) && Finite(ws.halfExtents) && Finite(ws.segmentA) && Finite(ws.segmentB) &&
                  Finite(ws.rotation) && std::isfinite(ws.radius);
    r.shape = ws;
    r.bounds = finite ? ws.Bounds() : Aabb{};
    if (!finite) r.bounds.min = r.bounds.max = Vector3(NAN);
    UpdateQueryProxy(c);
    r.floor = finite && r.bounds.max.y <= settings.groundHeight + settings.floorTolerance;

    Shape2D parts[Collider::MAX_FIXTURES];
    int n = finite ? MakeParts(ws, parts) : -1;
    if (n < 0) {
        if (!c.warnedDegenerate) {
            Log::Warning("Collider on {} has no size or an invalid placement; it is left out of the physics", c.Name());
            c.warnedDegenerate = true;
        }
        n = 0;
    }
    if (r.floor) n = 0;
    const b2Transform frame = host ? PoseOf(host->GetTransform()) : PoseOf(t);
    for (int i = 0; i < n; ++i) parts[i] = ToFrame(parts[i], frame);

    bool same = host == r.host && trigger == r.trigger && n == r.localCount && n == r.fixtureCount;
    for (int i = 0; same && i < n; ++i) same = Near(parts[i], r.local[i]);
    if (same) {
        // Only the placement of a static collider's own body may have changed.
        if (!host && r.ownBody && !SamePose(r.ownBody->GetTransform(), frame)) {
            r.ownBody->SetTransform(frame.p, frame.q.GetAngle());
            if (r.ownBody->GetType() == b2_dynamicBody) r.ownBody->SetAwake(true);
        }
        return;
    }

    // Rebuild.
    RigidBody* oldHost = r.host;
    DestroyFixtures(c);
    const bool ownBodyDynamic = trigger;  // see below
    if (r.ownBody && (host || n == 0 || (r.ownBody->GetType() == b2_dynamicBody) != ownBodyDynamic)) {
        impl->world.DestroyBody(r.ownBody);
        r.ownBody = nullptr;
    }
    if (host != oldHost) {
        DetachFromHost(c);
        if (host) host->rt.attached.push_back(&c);
        r.host = host;
    }
    r.trigger = trigger;

    b2Body* target = nullptr;
    if (n > 0) {
        if (host) {
            target = host->rt.body;
        } else {
            if (!r.ownBody) {
                b2BodyDef def;
                // A static trigger sits on a sleeping dynamic body so that kinematic bodies
                // meet it (Box2D pairs a kinematic body only with dynamic ones).
                def.type = trigger ? b2_dynamicBody : b2_staticBody;
                def.awake = false;
                def.fixedRotation = true;
                def.gravityScale = 0.f;
                r.ownBody = impl->world.CreateBody(&def);
            }
            r.ownBody->SetTransform(frame.p, frame.q.GetAngle());
            target = r.ownBody;
        }
        for (int i = 0; i < n; ++i) {
            r.fixtures[i] = CreateFixture(target, parts[i], c, trigger, r.friction);
            r.local[i] = parts[i];
        }
    }
    r.fixtureCount = n;
    r.localCount = n;
    if (oldHost && oldHost != host && oldHost->rt.body) ApplyMass(*oldHost);
    if (host) ApplyMass(*host);
}

void PhysicsWorld::ApplyMass(RigidBody& rb) {
    b2Body* b = rb.rt.body;
    if (!b) return;
    b->ResetMassData();
    rb.rt.mass = rb.mass;
    if (b->GetType() != b2_dynamicBody) return;
    b2MassData md;
    b->GetMassData(&md);
    float m = rb.mass > 1e-4f && std::isfinite(rb.mass) ? rb.mass : 1e-4f;
    if (md.mass > 0.f && std::isfinite(md.I)) {
        md.I *= m / md.mass;
    } else {
        md.center = b2Vec2(0.f, 0.f);
        md.I = m * 0.125f;  // a disc of radius 0.5 about its centre
    }
    md.mass = m;
    b->SetMassData(&md);
}

void PhysicsWorld::ApplyBodyFields(RigidBody& rb) {
    RigidBody::Runtime& r = rb.rt;
    b2Body* b = r.body;
    if (rb.kinematic != r.kinematic) {
        r.kinematic = rb.kinematic;
        b->SetType(rb.kinematic ? b2_kinematicBody : b2_dynamicBody);
        ApplyMass(rb);
    }
    if (rb.fixedRotation != r.fixedRotation) {
        r.fixedRotation = rb.fixedRotation;
        float spin = b->GetAngularVelocity();
        b->SetFixedRotation(rb.fixedRotation);  // which also stops any spin
        if (!rb.fixedRotation) b->SetAngularVelocity(spin);
        ApplyMass(rb);
    }
    if (rb.mass != r.mass) ApplyMass(rb);
    if (rb.linearDamping != r.linearDamping) {
        r.linearDamping = rb.linearDamping;
        b->SetLinearDamping(std::max(0.f, rb.linearDamping));
    }
    if (rb.angularDamping != r.angularDamping) {
        r.angularDamping = rb.angularDamping;
        b->SetAngularDamping(std::max(0.f, rb.angularDamping));
    }
}

void PhysicsWorld::SyncBody(RigidBody& rb) {
    ApplyBodyFields(rb);
    Transform& t = rb.GetTransform();
    const std::uint64_t version = t.ChangeVersion();
    if (version == rb.rt.version) return;
    rb.rt.version = version;
    b2Transform pose = PoseOf(t);
    if (!std::isfinite(pose.p.x) || !std::isfinite(pose.p.y) || !std::isfinite(pose.q.s) || !std::isfinite(pose.q.c)) {
        Log::Warning("RigidBody on {} was placed at a position that is not a number; the move is ignored", rb.Name());
        return;
    }
    if (!SamePose(rb.rt.body->GetTransform(), pose)) {
        rb.rt.body->SetTransform(pose.p, pose.q.GetAngle());
        rb.rt.body->SetAwake(true);
    }
}

void PhysicsWorld::SweepSwitchedOff() {
    // Objects being destroyed (and their children) are switched off without OnDisabled until
    // the end of the frame; nothing of them may take part in a step.
    for (size_t i = colliders.size(); i-- > 0;) {
        if (i >= colliders.size()) continue;
        Collider* c = colliders[i];
        if (!c->IsEnabledInScene()) RemoveCollider(*c);
    }
    for (size_t i = bodies.size(); i-- > 0;) {
        if (i >= bodies.size()) continue;
        RigidBody* b = bodies[i];
        if (!b->IsEnabledInScene()) RemoveBody(*b);
    }
}

void PhysicsWorld::SyncTransforms() {
    SweepSwitchedOff();
    for (RigidBody* b : bodies) SyncBody(*b);
    for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i], false);
}

void PhysicsWorld::SyncMovedBody(RigidBody& body) {
    // A body or collider switched off since the step is left to the next step's sweep, as
    // SyncTransforms would have removed it: either way nothing of it is synced now.
    if (!body.rt.body || !body.IsEnabledInScene()) return;
    SyncBody(body);
    for (Collider* c : body.rt.attached)
        if (c->IsEnabledInScene()) SyncCollider(*c, false);
}

void PhysicsWorld::RefilterAll() {
    for (Collider* c : colliders)
        for (int i = 0; i < c->rt.fixtureCount; ++i) c->rt.fixtures[i]->Refilter();
}

bool PhysicsWorld::ShouldCollide(const Collider* a, const Collider* b) const {
    if (!a || !b || a == b) return false;
    if (!a->rt.host && !b->rt.host) return false;  // static against static never meets
    return Layers::Collide(a->rt.layer, b->rt.layer);
}

// ---- the step -----------------------------------------------------------------------------

void PhysicsWorld::ApplyPendingMoves() {
    for (RigidBody* rb : bodies) {
        RigidBody::Runtime& r = rb->rt;
        Transform& t = rb->GetTransform();
        if (r.hasMoveTo) {
            r.hasMoveTo = false;
            const Vector3 p = r.movePosition;
            if (!Finite(p)) {
                Log::Warning("MoveTo on {} to a position that is not a number is ignored", rb->Name());
            } else if (rb->kinematic) {
                Vector3 cur = t.Position();
                if (cur.y != p.y) t.SetPosition(Vector3(cur.x, p.y, cur.z));
                r.kinematicMove = true;
                r.kinematicTarget = {p.x, p.z};
            } else {
                t.SetPosition(p);
            }
        }
        if (r.hasTurnTo) {
            r.hasTurnTo = false;
            const Quaternion q = glm::normalize(r.moveRotation);
            if (!Finite(q)) {
                Log::Warning("TurnTo on {} to a rotation that is not a number is ignored", rb->Name());
            } else if (rb->kinematic) {
                // Tilt at once, yaw through the step.
                float yawNow = YawOf(t.Rotation());
                float yawTarget = YawOf(q);
                t.SetRotation(glm::angleAxis(yawNow - yawTarget, Vector3(0.f, 1.f, 0.f)) * q);
                r.kinematicTurn = true;
                r.kinematicAngle = -yawTarget;
            } else {
                t.SetRotation(q);
            }
        }
    }
}

void PhysicsWorld::OnPhysicsStep(float dt) {
    if (!(dt > 0.f)) return;
    lastStep = dt;
    SweepSwitchedOff();
    ApplyPendingMoves();
    for (RigidBody* b : bodies) SyncBody(*b);
    for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i], false);

    // Kinematic moves become the velocities that reach their targets in this step.
    for (RigidBody* rb : bodies) {
        RigidBody::Runtime& r = rb->rt;
        b2Body* b = r.body;
        if (r.kinematicMove) {
            r.kinematicMove = false;
            b2Vec2 target(r.kinematicTarget.x, r.kinematicTarget.y);
            b2Vec2 d = target - b->GetPosition();
            if (d.Length() > MAX_KINEMATIC_STEP) {
                b->SetTransform(target, b->GetAngle());
            } else {
                r.savedVelocity = rb->Velocity();
                r.restoreVelocity = true;
                b->SetLinearVelocity((1.f / dt) * d);
            }
        }
        if (r.kinematicTurn) {
            r.kinematicTurn = false;
            float delta = WrapPi(r.kinematicAngle - b->GetAngle());
            if (std::fabs(delta) > MAX_KINEMATIC_TURN) {
                b->SetTransform(b->GetPosition(), r.kinematicAngle);
            } else {
                r.savedAngular = rb->AngularVelocity();
                r.restoreAngular = true;
                b->SetAngularVelocity(delta / dt);
            }
        }
        if (r.kinematicMove || r.restoreVelocity || r.restoreAngular) b->SetAwake(true);
    }

    impl->world.Step(dt, settings.velocityIterations, settings.positionIterations);
    WriteBack();
    DeliverTriggers();
}

void PhysicsWorld::WriteBack() {
    for (RigidBody* rb : bodies) {
        RigidBody::Runtime& r = rb->rt;
        b2Body* b = r.body;
        if (r.restoreVelocity) {
            r.restoreVelocity = false;
            b->SetLinearVelocity(b2Vec2(r.savedVelocity.x, r.savedVelocity.z));
        }
        if (r.restoreAngular) {
            r.restoreAngular = false;
            b->SetAngularVelocity(-r.savedAngular);
        }
        Transform& t = rb->GetTransform();
        const b2Vec2 p = b->GetPosition();
        Vector3 cur = t.Position();
        bool changed = false;
        if (cur.x != p.x || cur.z != p.y) {
            t.SetPosition(Vector3(p.x, cur.y, p.y));
            changed = true;
        }
        if (!rb->fixedRotation) {
            Quaternion q = t.Rotation();
            float delta = WrapPi(-b->GetAngle() - YawOf(q));
            if (std::fabs(delta) > 1e-6f) {
                t.SetRotation(glm::angleAxis(delta, Vector3(0.f, 1.f, 0.f)) * q);
                changed = true;
            }
        }
        r.version = t.ChangeVersion();
        if (!changed) continue;
        // The body carried its colliders along: refresh what queries see, without a rebuild.
        for (Collider* c : r.attached) {
            c->rt.version = c->GetTransform().ChangeVersion();
            c->rt.shape = c->WorldShape();
            c->rt.bounds = c->rt.shape.Bounds();
            UpdateQueryProxy(*c);
        }
    }
}

// ---- triggers -----------------------------------------------------------------------------

PhysicsWorld::TriggerPair* PhysicsWorld::FindPair(const Collider* a, const Collider* b) {
    for (TriggerPair& p : pairs)
        if (!p.dead && ((p.a == a && p.b == b) || (p.a == b && p.b == a))) return &p;
    return nullptr;
}

void PhysicsWorld::OnContactBegin(Collider* a, Collider* b) {
    if (!a || !b) return;
    if (TriggerPair* p = FindPair(a, b)) {
        ++p->touching;
        return;
    }
    TriggerPair p;
    p.a = a;
    p.b = b;
    p.touching = 1;
    pairs.push_back(p);
}

void PhysicsWorld::OnContactEnd(Collider* a, Collider* b) {
    if (TriggerPair* p = FindPair(a, b)) p->touching = std::max(0, p->touching - 1);
}

namespace {
void NotifyObject(SceneObject& o, Collider& other, int e) {
    // By index: callbacks may add components to the object.
    for (size_t i = 1; i < o.ComponentCount(); ++i) {
        Component& comp = o.ComponentAt(i);
        if (e == 0) comp.NotifyTriggerEntered(other);
        else if (e == 1) comp.NotifyTriggerStaying(other);
        else comp.NotifyTriggerExited(other);
    }
}
}  // namespace

void PhysicsWorld::Notify(Collider& self, RigidBody* host, Collider& other, TriggerEvent e) {
    SceneObject* o = self.GetSceneObjectPtr();
    if (!o) return;
    NotifyObject(*o, other, static_cast<int>(e));
    if (host && host->GetSceneObjectPtr() && host->GetSceneObjectPtr() != o)
        NotifyObject(host->GetSceneObject(), other, static_cast<int>(e));
}

void PhysicsWorld::DeliverTriggers() {
    delivering = true;
    // New pairs only appear inside Box2D's step, so the list does not grow while we walk it;
    // entries are re-read by index because callbacks may mark them dead.
    // A collider whose object was destroyed by an earlier callback (still allocated until the
    // end of the frame) leaves at once: its pairs die and their exits go out after this loop.
    auto live = [this](size_t i) {
        if (pairs[i].dead) return false;
        Collider* a = pairs[i].a;
        Collider* b = pairs[i].b;
        bool okA = a->IsEnabledInScene(), okB = b->IsEnabledInScene();
        if (okA && okB) return true;
        if (!okA) RemoveCollider(*a);
        if (!okB && b->rt.world == this) RemoveCollider(*b);
        return false;
    };
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (!live(i)) continue;
        Collider* a = pairs[i].a;
        Collider* b = pairs[i].b;
        if (pairs[i].touching <= 0) {
            bool wasReported = pairs[i].reported;
            pairs[i].dead = true;
            if (wasReported) {
                Notify(*a, a->rt.host, *b, TriggerEvent::EXITED);
                Notify(*b, b->rt.host, *a, TriggerEvent::EXITED);
            }
            continue;
        }
        if (!pairs[i].reported) {
            pairs[i].reported = true;
            Notify(*a, a->rt.host, *b, TriggerEvent::ENTERED);
            if (!live(i)) continue;
            Notify(*b, b->rt.host, *a, TriggerEvent::ENTERED);
            if (!live(i)) continue;
        }
        Notify(*a, a->rt.host, *b, TriggerEvent::STAYING);
        if (!live(i)) continue;
        Notify(*b, b->rt.host, *a, TriggerEvent::STAYING);
    }
    std::erase_if(pairs, [](const TriggerPair& p) { return p.dead; });
    delivering = false;
    DrainExits();
}

void PhysicsWorld::DrainExits() {
    if (delivering || draining) return;
    draining = true;
    // Exits raised by these callbacks are appended and delivered in the same loop.
    for (size_t i = 0; i < exits.size(); ++i) {
        PendingExit e = exits[i];
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        Notify(*a, e.hostA.Get(), *b, TriggerEvent::EXITED);
        Notify(*b, e.hostB.Get(), *a, TriggerEvent::EXITED);
    }
    exits.clear();
    draining = false;
}

void PhysicsWorld::OnBeforeDestroy() {
    // Exits go out while both objects still exist.
    SweepSwitchedOff();
}

// ---- queries ------------------------------------------------------------------------------

template <class Accept>
int PhysicsWorld::QueryTree(const b2AABB& footprint, std::span<Collider*> buffer, std::uint32_t layerMask,
                            bool includeTriggers, const Accept& accept) const {
    // A local class shares this function's access to the colliders' live state.
    struct Query {
        const b2DynamicTree* tree;
        std::span<Collider*> out;
        size_t count;
        std::uint32_t mask;
        bool triggers;
        const Accept* accept;

        bool QueryCallback(int32 proxyId) {
            Collider* c = static_cast<Collider*>(tree->GetUserData(proxyId));
            const Collider::Runtime& r = c->rt;
            if (!triggers && r.trigger) return true;
            if (r.layer < 0 || r.layer >= Layers::MAX_LAYERS || !((mask >> r.layer) & 1u)) return true;
            if (!(*accept)(r)) return true;
            out[count++] = c;
            return count < out.size();
        }
    };
    Query q{&impl->tree, buffer, 0, layerMask, includeTriggers, &accept};
    impl->tree.Query(&q, footprint);
    return static_cast<int>(q.count);
}

int PhysicsWorld::QuerySphere(const Vector3& center, float radius, std::span<Collider*> buffer,
                              std::uint32_t layerMask, bool includeTriggers) const {
    if (buffer.empty() || !(radius >= 0.f) || !Finite(center)) return 0;
    b2AABB footprint;
    footprint.lowerBound = b2Vec2(center.x - radius, center.z - radius);
    footprint.upperBound = b2Vec2(center.x + radius, center.z + radius);
    return QueryTree(footprint, buffer, layerMask, includeTriggers, [&](const Collider::Runtime& r) {
        if (center.y < r.bounds.min.y - radius || center.y > r.bounds.max.y + radius) return false;
        return r.shape.SqrDistance(center) <= radius * radius;
    });
}

int PhysicsWorld::QueryBox(const Aabb& box, std::span<Collider*> buffer, std::uint32_t layerMask,
                           bool includeTriggers) const {
    if (buffer.empty() || !Finite(box.min) || !Finite(box.max)) return 0;
    b2AABB footprint;
    footprint.lowerBound = b2Vec2(box.min.x, box.min.z);
    footprint.upperBound = b2Vec2(box.max.x, box.max.z);
    // The tree knows x and z only.
    return QueryTree(footprint, buffer, layerMask, includeTriggers,
                     [&](const Collider::Runtime& r) { return r.bounds.Intersects(box); });
}

std::optional<RayHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            std::uint32_t layerMask) const {
    Vector2 dir(direction.x, direction.z);
    float len = glm::length(dir);
    if (!(len > 1e-6f) || !(maxDistance > 0.f) || !Finite(origin) || !std::isfinite(maxDistance)) return std::nullopt;
    dir /= len;
    struct Callback final : public b2RayCastCallback {
        std::uint32_t mask = 0;
        RayHit hit;
        bool found = false;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            Collider* c = ColliderOf(f);
            if (!c || f->IsSensor()) return -1.f;
            int layer = c->Layer();
            if (layer < 0 || layer >= Layers::MAX_LAYERS || !((mask >> layer) & 1u)) return -1.f;
            found = true;
            hit.collider = c;
            hit.point = Vector3(point.x, 0.f, point.y);
            hit.normal = Vector3(normal.x, 0.f, normal.y);
            hit.distance = fraction;
            return fraction;  // keep looking for a closer one
        }
    } cb;
    cb.mask = layerMask;
    b2Vec2 p1(origin.x, origin.z);
    b2Vec2 p2(origin.x + dir.x * maxDistance, origin.z + dir.y * maxDistance);
    impl->world.RayCast(&cb, p1, p2);
    if (!cb.found) return std::nullopt;
    cb.hit.distance *= maxDistance;
    cb.hit.point.y = origin.y;
    return cb.hit;
}

}  // namespace engine
