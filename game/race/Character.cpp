/*
 * Runs a racer's dealings with its cable, from taking a socket to plugging into a door. Staying in
 * a socket's volume leads through TakeAnchor to the ResetRope routine, which drops the old cable
 * and lays a new one. Entering other volumes plugs the cable in, raises its maximum length,
 * cancels or wins. OnFrame then eases the cable's rest length towards a target chosen from the
 * walking speed and sets its thickness from the stretch. These paths share `rope`, `currentAnchor`
 * and `canLoseRope`, the last of which holds back length changes and release while a cable is
 * being laid.
 */
#include "game/race/Character.h"

#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeCursor.h"
#include "game/core/CoreController.h"
#include "game/race/DoorTrigger.h"
#include "game/race/MoveToPosition.h"
#include "game/race/PickupLength.h"
#include "game/race/RotationTowards.h"
#include "game/race/TriggerCancel.h"
#include "game/race/WinTrigger.h"

using ORV::UvelToolkit::Vibration::VibrationManager;

// Copies the references and settings but not the running state, such as `core`, `currentAnchor` or
// `maxRopeSize`. A field added to the class is not copied until it is listed here.
Character::Character(const Character& o)
    : CoreBehaviour(o),
      walker(o.walker),
      chain(o.chain),
      rope(o.rope),
      ropePrefab(o.ropePrefab),
      character(o.character),
      characterBody(o.characterBody),
      lumoSolver(o.lumoSolver),
      timeToPutInPlug(o.timeToPutInPlug),
      modifierRopeLength(o.modifierRopeLength),
      color(o.color),
      skins(o.skins),
      maxStrechVisualLen(o.maxStrechVisualLen),
      defaultThickness(o.defaultThickness),
      minThickness(o.minThickness) {}

engine::Animator* Character::Anim() const {
    const Walker* w = walker.Get();
    return w ? w->anim.Get() : nullptr;
}

void Character::Vibrate(bool medium) const {
    VibrationManager::Vibrate(medium ? VibrationManager::VibrationType::MEDIUM : VibrationManager::VibrationType::SMALL);
}

void Character::Init(CoreController* coreController, const std::string& colorName, bool isPlayerRacer) {
    core = coreController;
    player = isPlayerRacer;
    // The chain becomes the racer's sibling, so it no longer inherits the racer's movement.
    if (engine::Transform* branch = chain.Get()) branch->SetParent(GetTransform().Parent(), true);
    won = false;
    isAlive = true;
    SetSkin(colorName);
}

void Character::SetSkin(const std::string& colorName) {
    color = colorName;
    // The search result is kept in `skins`, so later colour changes reuse it.
    if (skins.empty()) {
        // A racer whose look is a nested template cannot name the look's skins (ids stay inside
        // the file that declares them): an empty list means every skin below the racer.
        std::vector<engine::SkinnedMeshRenderer*> found;
        GetSceneObject().FindAllInDescendants<engine::SkinnedMeshRenderer>(found, true);
        for (engine::SkinnedMeshRenderer* r : found) skins.emplace_back(r);
    }
    const std::string wanted = SKIN_PREFIX + colorName;
    // Matching is by exact object name, so a colour with no matching skin hides all the listed
    // ones.
    for (const auto& skin : skins)
        if (engine::SkinnedMeshRenderer* r = skin.Get()) r->GetSceneObject().SetActive(r->GetSceneObject().Name() == wanted);
}

void Character::Die() {
    isAlive = false;
    if (Walker* w = walker.Get()) w->StopMove();
}

engine::Vector3 Character::GetVelocity() const {
    const Walker* w = walker.Get();
    return w ? w->GetVelocity() : engine::Vector3(0.f);
}

// ---- taking a socket ------------------------------------------------------------------------

void Character::OnTriggerStaying(engine::Collider& volume) {
    NewAnchorTrigger* newAnchor = volume.GetSceneObject().Find<NewAnchorTrigger>();
    // 1-2. A free socket, and for a racer holding one: another collider and a later step.
    if (!newAnchor || !newAnchor->CanBeTakenFrom(currentAnchor.Get())) return;
    TakeAnchor(*newAnchor);
}

void Character::TakeAnchor(NewAnchorTrigger& newAnchor) {
    // 3. Before the old socket is let go: the elimination rule still sees it.
    if (CoreController* c = core.Get()) c->WillTakeAnchor(*this, currentAnchor.Get(), newAnchor);
    // 4.
    if (NewAnchorTrigger* old = currentAnchor.Get()) {
        // This only marks the socket. Its cable is still in `rope` and is let go when ResetRope
        // starts.
        old->shouldRetract = true;
        currentAnchor = nullptr;
    }
    // 5.
    if (ColorRopeString* piece = newAnchor.color.Get()) {
        // Painted before ResetRope starts, because that routine reads the new cable's colour back
        // from this piece.
        piece->color = color;
        piece->UpdateMeshes();
    }
    // 6-10.
    ++currentAnchorIdx;
    lastAnchorStep = newAnchor.eliminationStep;
    if (player) Vibrate(false);
    newAnchor.shouldRetract = false;
    if (engine::Animator* a = Anim()) a->SetTrigger("GrabCable");
    StartRoutine(ResetRope(&newAnchor, newAnchor.lengthNewAnchor, newAnchor.anchorOffset));
}

engine::Routine Character::ResetRope(engine::Ref<NewAnchorTrigger> attachTo, float length, engine::Vector3 anchorOffset) {
    // Part one, at once.
    canLoseRope = false;
    // Computed afresh for each socket, so length gained from pickups on the previous cable is not
    // carried over. A length of 10 with a modifier of 2 gives 12.
    maxRopeSize = length + modifierRopeLength;
    if (OrvLumoRope* old = rope.Get()) old->LoseFirstConstraint();  // its socket reels it in
    currentAnchor = attachTo;
    rope = nullptr;
    const OrvLumoRope* prefab = ropePrefab.Get();
    lumo::Solver* solver = lumoSolver.Get();
    NewAnchorTrigger* socket = attachTo.Get();
    if (!prefab || !solver || !socket) {
        engine::Log::Error("Racer {} cannot lay a cable: {}", Name(),
                           !prefab ? "it has no cable template (ropePrefab)" : !solver ? "it has no rope solver (lumoSolver)"
                                                                                      : "the socket is gone");
        co_return;
    }
    engine::InstantiateParams params;
    params.parent = &solver->GetTransform();
    OrvLumoRope* created = engine::Instantiate(*prefab, params);
    if (!created) co_return;
    // Stored before the wait, so the second part can tell whether this cable is still the racer's
    // current one.
    rope = created;
    socket->SetCurrentRope(created);

    co_await engine::EndOfFrame();

    // Part two, once the frame has been drawn. The level may have been torn down meanwhile.
    OrvLumoRope* cable = rope.Get();
    socket = attachTo.Get();
    // Another socket may have been taken during the wait. `rope` then holds that grab's cable, and
    // this run must not lay it a second time.
    if (!cable || !socket || cable != created) co_return;
    cable->GetTransform().SetPosition(socket->GetTransform().Position() + engine::Vector3(0.f, -3.f, 0.f));
    const engine::Vector3 path[] = {{0.f, 1.f, 0.f}, {0.f, 1.f, -maxRopeSize}, {0.f, 0.f, 0.f}};
    const ColorRopeString* piece = socket->color.Get();
    cable->Init(path, piece ? piece->color : color);
    lumo::RigidBodyWrapper* body = characterBody.Get();
    // Keeps the cable from dragging the racer while it is pinned and cut to its standing length
    // below.
    if (body) body->kinematicForParticles = true;
    ResetConstraints(socket->lumoCollider.Get(), anchorOffset);
    cable->ChangeLength(STANDING_LENGTH);
    for (const auto& r : cable->meshRenderers)
        if (engine::MeshRenderer* mr = r.Get()) mr->SetEnabled(true);
    cable->GetSceneObject().SetActive(true);
    // A starting value only: OnFrame picks the target again from the walking speed on each frame
    // with a cable.
    targetLength = maxRopeSize;
    if (body) body->kinematicForParticles = false;  // from now on the cable pulls the racer
    canLoseRope = true;
}

void Character::ResetConstraints(lumo::ColliderWrapper* attachTo, const engine::Vector3& anchorOffset) {
    OrvLumoRope* cable = rope.Get();
    lumo::Rope* simulated = cable ? cable->rope.Get() : nullptr;
    if (!simulated || !simulated->IsLoaded()) return;  // Init has logged why
    // Must come before the cursor is placed, since the cursor's position is taken from the rest
    // length.
    simulated->RecalculateRestLength();
    if (lumo::RopeCursor* cursor = cable->cursor.Get()) {
        cursor->SetPositionParameter(simulated->RestLength());
        cursor->SetDirection(true);
    }
    // The racer's end is pinned with no offset, the socket's end with the offset that socket
    // supplies.
    cable->Pin(character.Get(), engine::Vector3(0.f), attachTo, anchorOffset);
}

// ---- each frame -----------------------------------------------------------------------------

float Character::ThicknessFor(float current, float rest) const {
    if (current <= rest) return defaultThickness;
    // A zero stretch range means "thinnest as soon as stretched" rather than a division by zero.
    const float t = maxStrechVisualLen > 0.f ? (current - rest) / maxStrechVisualLen : 1.f;
    // With a rest length of 10, a stretch range of 4 and a current length of 12, t is 0.5 and the
    // thickness lies halfway between default and minimum.
    return engine::math::Lerp(defaultThickness, minThickness, t);
}

void Character::OnFrame() {
    engine::Animator* a = Anim();
    OrvLumoRope* cable = rope.Get();
    // Set ahead of the early return so that the flag also turns false on frames without a cable.
    if (a) a->SetBool("HasCable", cable != nullptr);
    if (!cable) return;
    // After a release `cable` no longer belongs to the racer, so the rest of the frame must not
    // resize it.
    if (wantToLoseRope && CheckLoseCable()) return;

    const Walker* w = walker.Get();
    const float speed = w ? engine::math::Magnitude(w->MoveSpeed()) : 0.f;
    // A racer at or below 0.1 speed winds the cable in to its standing length; a faster one lets
    // it out up to the current maximum.
    targetLength = speed <= 0.1f ? STANDING_LENGTH : maxRopeSize;
    const float rest = cable->RestLength();
    const lumo::Rope* simulated = cable->rope.Get();
    // Being held back blocks only shortening. A cable that needs to grow is let out regardless.
    if (rest != targetLength && canLoseRope && !(targetLength < rest && IsCableHeldBack())) {
        // Scaled by frame time, so the rate does not depend on the frame rate: a speed of 10 over
        // a 0.02 second frame changes the length by at most 0.2.
        const float step = GetCoreDef()->player.ropeUnwindSpeed * engine::Time::FrameTime();
        cable->ChangeLength(engine::math::MoveTowards(rest, targetLength, step));
    }
    lumo::RopeTube* tube = cable->ropeExtrudedRenderer.Get();
    if (simulated && tube) tube->thicknessScale = ThicknessFor(simulated->CalculateLength(), simulated->RestLength());
}

// Measures the gap on the ground between the racer and the cable's first particle, ignoring
// height. Offsets of 3 in x and 4 in z give 5, which is compared with WIND_IN_GAP. Without a
// simulated cable the answer is false.
bool Character::IsCableHeldBack() const {
    const OrvLumoRope* held = rope.Get();
    const lumo::Rope* simulated = held ? held->rope.Get() : nullptr;
    if (!simulated || simulated->Elements().empty()) return false;
    const engine::Vector3 end = simulated->ParticleWorldPosition(simulated->Elements().front());
    const engine::Vector3 at = GetTransform().Position();
    return std::hypot(end.x - at.x, end.z - at.z) > WIND_IN_GAP;
}

// Releases the cable and its socket together and returns true if it did so. A refused request
// leaves `wantToLoseRope` set, so OnFrame tries again on later frames while there is a cable.
bool Character::CheckLoseCable() {
    if (!GetCoreDef()->player.loseCableOnRelease || !wantToLoseRope || !canLoseRope) return false;
    wantToLoseRope = false;
    StopAllRoutines();
    // Stopping the routines may cut StopForDuration off during its wait, before it clears this
    // flag, and the racer would then stay halted.
    if (Walker* w = walker.Get()) w->isStoppedTemp = false;
    if (OrvLumoRope* cable = rope.Get()) {
        cable->LoseFirstConstraint();
        rope = nullptr;
    }
    if (NewAnchorTrigger* anchor = currentAnchor.Get()) {
        anchor->shouldRetract = true;
        currentAnchor = nullptr;
    }
    return true;
}

engine::Routine Character::StopForDuration(float timeToStop) {
    if (Walker* w = walker.Get()) w->isStoppedTemp = true;
    co_await engine::WaitSeconds(timeToStop);
    // The walker is looked up again because it may have gone during the wait.
    if (Walker* w = walker.Get()) w->isStoppedTemp = false;
}

// ---- entering volumes -----------------------------------------------------------------------

void Character::OnTriggerEntered(engine::Collider& volume) {
    engine::SceneObject& o = volume.GetSceneObject();
    // The first kind of volume that applies decides.
    if (DoorTrigger* door = o.Find<DoorTrigger>()) {
        // A door that refuses the cable still ends the checks, so the kinds below are not tried on
        // the same object.
        if (door->CanAccept(rope.Get()) && currentAnchor) PlugInto(*door);
        return;
    }
    if (TriggerCancel* cancel = o.Find<TriggerCancel>()) {
        cancel->CancelAll();
        return;
    }
    // Unlike the other kinds, a pickup may sit on a parent of the object that holds the collider.
    PickupLength* pickup = o.FindInAncestors<PickupLength>();
    const ColorRopeString* pickupColour = pickup ? pickup->color.Get() : nullptr;
    // A pickup that is unavailable or of another colour does not return; the win check below still
    // runs.
    if (pickup && pickup->CanBeTaken() && pickupColour && pickupColour->color == color) {
        pickup->WasTaken(GetCoreDef()->pickupRespawnDelay);
        // Raises only the limit, for example from 12 to 15. OnFrame lets the extra length out
        // gradually while the racer moves.
        maxRopeSize += pickup->lengthToAdd;
        if (player) Vibrate(false);
        if (CoreController* c = core.Get()) c->PickupTaken(*this, *pickup);
        OnRopeCountUp.Invoke();
        return;
    }
    if (o.Find<WinTrigger>()) {
        if (CoreController* c = core.Get()) c->Win(*this);
        won = true;
        if (Walker* w = walker.Get()) w->StopMove();
    }
}

// Hands the cable over to the door. In contrast to CheckLoseCable, the socket is not told to
// retract and the cable keeps its constraint, so it stays laid out.
void Character::PlugInto(DoorTrigger& door) {
    // The cable now runs from the door socket to the racer's socket; the racer holds nothing.
    door.Plug(*rope, *currentAnchor);
    rope = nullptr;
    currentAnchor = nullptr;
    engine::Animator* a = Anim();
    if (door.winTrigger) {
        if (CoreController* c = core.Get()) c->Win(*this);
        won = true;
        if (Walker* w = walker.Get()) w->StopMove();
        if (a) {
            a->SetBool("IsWin", true);
            // The turn goes on the animator's object and the move on the racer's own, so the two
            // run separately.
            auto* turn = a->GetSceneObject().AddComponent<RotationTowards>();
            turn->speedRotation = 500.f;
            turn->targetRotation = engine::math::LookRotation(engine::Vector3(0.f, 0.f, -1.f));
        }
        GetSceneObject().AddComponent<MoveToPosition>()->targetPosition = door.GetTransform().Position();
    } else {
        Vibrate(true);
    }
    if (a) a->SetTrigger("PutInPlug");
    // Both kinds of door pause the walker for the plugging time.
    StartRoutine(StopForDuration(timeToPutInPlug));
}
