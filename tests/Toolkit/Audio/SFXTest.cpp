// Sound effects: what SFX.Play creates (or does not), names, routing, templates, the sound
// object's end of life, and pitch shifting by semitones and along the scale tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioToolkitTestKit.h"
#include "Toolkit/Audio/SFX.h"
#include "Toolkit/Audio/SFXInstance.h"
#include "engine/core/Log.h"

namespace {

using audiotoolkittest::AudioScene;
using ORV::UvelToolkit::SFX;
using ORV::UvelToolkit::SFXInstance;

// Plays clips through short-lived SFX values and examines the SFXInstance each call hands back:
// its scene object, its audio source and the voice the test backend holds for it. Tests step time
// with Frames, so the end of a sound can be pinned to a particular frame. PitchTest builds on the
// same fixture, starts a long clip and compares the resulting pitch with powers of 1.06. The base
// SetUp must come first, because the holder is created in the scene it prepares.
class SFXTest : public AudioScene {
protected:
    void SetUp() override {
        AudioScene::SetUp();
        holder = scene->CreateObject("Holder");
        // Off the origin on purpose: a sound left at the world origin would have the local
        // position (-3, 0, -7) and fail the checks for zero.
        holder->GetTransform().SetPosition(engine::Vector3(3.f, 0.f, 7.f));
    }
    engine::SceneObject* holder = nullptr;
};

TEST_F(SFXTest, NothingToPlayCreatesNothing) {
    SFX sfx;
    EXPECT_EQ(sfx.Play(&holder->GetTransform()), nullptr);
    auto gone = audiotoolkittest::MakeClip(0.1f, "gone");
    // The clip is assigned while it still exists and destroyed afterwards, so the field holds a
    // stale reference, a different case from the never assigned one above.
    sfx.clip = gone.get();
    gone.reset();  // a destroyed clip counts as none
    EXPECT_EQ(sfx.Play(&holder->GetTransform()), nullptr);
    EXPECT_EQ(holder->ChildCount(), 0u);
    // The one root is the holder; a sound created at the top level would make it two.
    EXPECT_EQ(scene->RootCount(), 1u);
    // The backend is asked too, since a voice could be taken without any scene object appearing.
    EXPECT_EQ(backend->Count(engine::AudioCall::Kind::CREATE_VOICE), 0);
}

TEST_F(SFXTest, ClipAloneMakesAPlainSoundObjectThatGoesTheFrameAfterItEnds) {
    SFX sfx;
    sfx.clip = coin.get();
    sfx.group = mixer->FindGroup("SFX");
    SFXInstance* instance = sfx.Play(&holder->GetTransform());
    ASSERT_NE(instance, nullptr);
    engine::SceneObject& o = instance->GetSceneObject();
    EXPECT_EQ(o.Name(), "SFX_coin");
    EXPECT_EQ(o.Parent(), holder);
    EXPECT_EQ(o.GetTransform().LocalPosition(), engine::Vector3(0.f));
    EXPECT_TRUE(instance->autoDestroyOnEnd);
    engine::AudioSource* source = instance->audioSource.Get();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->outputGroup.Get(), mixer->FindGroup("SFX"));
    EXPECT_TRUE(source->IsPlaying());

    // Taken while the object lives, so that its destruction can be observed later without touching
    // a dangling reference.
    engine::Ref<engine::SceneObject> ref = &o;
    // A frame lasts about 0.0156 s, so fifteen of them leave the clip just short of its end and
    // the sixteenth reaches 0.25 s. The checks on either side pin the object's end to that one
    // frame.
    Frames(15);  // 0.234 s of 0.25
    EXPECT_TRUE(ref);
    Frames(1);   // the sound is over in this frame
    EXPECT_FALSE(ref);
    EXPECT_EQ(holder->ChildCount(), 0u);
    EXPECT_EQ(engine::AudioSystem::Voices().InUse(), 0u) << "the voice went back with it";
}

TEST_F(SFXTest, WithoutParentTheSoundGoesToTheTopLevel) {
    SFX sfx;
    sfx.clip = coin.get();
    SFXInstance* instance = sfx.Play(nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetSceneObject().Parent(), nullptr);
    // The holder and the sound are the two roots.
    EXPECT_EQ(scene->RootCount(), 2u);
}

TEST_F(SFXTest, TemplateIsCopiedAndItsClipReplacedWhenOneIsGiven) {
    auto tpl = std::make_unique<engine::SceneObject>("Chime");
    // The template's own offset must not carry over: copies are expected at local zero under the
    // holder.
    tpl->GetTransform().SetLocalPosition(engine::Vector3(5.f, 5.f, 5.f));
    auto* tplSource = tpl->AddComponent<engine::AudioSource>();
    tplSource->clip = music.get();
    tplSource->volume = 0.5f;
    // The copy inherits this setting, so a playing source below shows that SFX.Play started it
    // explicitly.
    tplSource->playOnCreate = false;
    auto* tplInstance = tpl->AddComponent<SFXInstance>();
    // Set to the opposite of what a sound made from a clip alone gets, so finding false in the
    // copy shows the value came from the template.
    tplInstance->autoDestroyOnEnd = false;

    // Without a clip of its own the SFX keeps the template's 4 s music; with one, the 0.25 s coin
    // replaces it. The object's name follows the clip that is really used.
    struct Case { engine::AudioClip* clip; const char* name; float length; } cases[] = {
        {nullptr, "SFX_theme", 4.f}, {coin.get(), "SFX_coin", 0.25f}};
    for (const Case& c : cases) {
        SFX sfx;
        sfx.customPrefab = tplInstance;
        sfx.clip = c.clip;
        SFXInstance* instance = sfx.Play(&holder->GetTransform());
        ASSERT_NE(instance, nullptr);
        EXPECT_NE(instance, tplInstance);
        EXPECT_EQ(instance->GetSceneObject().Name(), c.name);
        EXPECT_EQ(instance->GetTransform().LocalPosition(), engine::Vector3(0.f));
        EXPECT_FALSE(instance->autoDestroyOnEnd);
        engine::AudioSource* source = instance->audioSource.Get();
        ASSERT_NE(source, nullptr);
        EXPECT_NE(source, tplSource) << "the copy's own source";
        EXPECT_EQ(source->volume, 0.5f);
        EXPECT_TRUE(source->IsPlaying());
        // The length of the buffer behind the voice tells which clip was sent to the backend,
        // which the source's playing flag alone would not reveal.
        EXPECT_EQ(backend->BufferLength(backend->FindVoice(source->Voice())->buffer), c.length);
    }
    // About 4.7 s, longer than the 4 s music, so both sounds have ended by the time the children
    // are counted.
    Frames(300);
    EXPECT_EQ(holder->ChildCount(), 2u) << "sounds that do not destroy themselves stay";
}

TEST_F(SFXTest, TemplateWithoutAClipIsNamedNoclip) {
    auto tpl = std::make_unique<engine::SceneObject>("Mute");
    // No clip is set here or on the SFX, so the name has nothing to take from and falls back to a
    // fixed word.
    tpl->AddComponent<engine::AudioSource>()->playOnCreate = false;
    auto* tplInstance = tpl->AddComponent<SFXInstance>();
    SFX sfx;
    sfx.customPrefab = tplInstance;
    SFXInstance* instance = sfx.Play(&holder->GetTransform());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetSceneObject().Name(), "SFX_noclip");
    engine::Ref<engine::SceneObject> ref = &instance->GetSceneObject();
    Frames(1);
    EXPECT_FALSE(ref) << "nothing plays, so it is over at once";
}

TEST_F(SFXTest, DisablingDestroysTheSoundUnlessItIsKept) {
    for (bool autoDestroy : {true, false}) {
        SFX sfx;
        // The long clip cannot run out within the single frame below, so a vanished object must be
        // due to the disabling.
        sfx.clip = music.get();
        SFXInstance* instance = sfx.Play(&holder->GetTransform());
        instance->autoDestroyOnEnd = autoDestroy;
        engine::Ref<engine::SceneObject> ref = &instance->GetSceneObject();
        // The parent is switched off, not the sound itself, so the sound has to react to becoming
        // inactive through its parent.
        holder->SetActive(false);
        Frames(1);
        EXPECT_EQ(static_cast<bool>(ref), !autoDestroy);
        holder->SetActive(true);
        // A kept sound is removed by hand, and the holder is active again, so the second pass
        // starts from the same state as the first.
        if (ref) engine::SceneObject::Destroy(ref.Get());
        Frames(1);
    }
}

class PitchTest : public SFXTest {
protected:
    SFXInstance* Playing() {
        SFX sfx;
        // Several seconds long, so the sound still holds a voice after the frame some tests run.
        sfx.clip = music.get();
        return sfx.Play(&holder->GetTransform());
    }
    // Reads the pitch that reached the backend, as opposed to the source's own field. The instance
    // must still have a voice, since the result of the look-up is dereferenced directly.
    float VoicePitch(SFXInstance* i) { return backend->FindVoice(i->audioSource->Voice())->pitch; }
};

TEST_F(PitchTest, SemitonesRaiseByOnePointZeroSixEach) {
    // Zero must give exactly the original pitch, and negative steps lower it: -3 gives 1 / 1.191,
    // about 0.84.
    for (int n : {0, 1, 5, 12, -3}) {
        SFXInstance* i = Playing();
        i->RisingPitchShiftingSemiTone(n);
        // The source's field changes at once; the frame lets the new value reach the voice before
        // both are compared.
        Frames(1);
        EXPECT_NEAR(i->audioSource->pitch, std::pow(1.06f, static_cast<float>(n)), 1e-5f) << n;
        EXPECT_NEAR(VoicePitch(i), std::pow(1.06f, static_cast<float>(n)), 1e-5f) << n;
    }
    SFXInstance* i = Playing();
    i->RisingPitchShiftingSemiTone(12);
    // Twelve steps of 1.06 multiply to 2.0122, where a true octave would be 2.
    EXPECT_NEAR(i->audioSource->pitch, 2.0122f, 1e-4f) << "an octave comes out a little sharp, by design";
}

TEST_F(PitchTest, ScaleStepsAreSummedWrappingRoundTheTable) {
    using S = std::span<const int>;
    // Each row gives the sum expected after `count` steps. For majorScale a round of seven steps
    // is worth 12, so nine steps give 12 plus the first two, 4, which makes 16. A negative count
    // sums nothing. In majorScaleLoop the seventh step falls from 11 to -2, and the climb then
    // goes on from there.
    struct Case { const char* table; S scale; int count; int semitones; } cases[] = {
        {"majorScale", SFXInstance::majorScale, 0, 0},
        {"majorScale", SFXInstance::majorScale, 3, 5},
        {"majorScale", SFXInstance::majorScale, 7, 12},
        {"majorScale", SFXInstance::majorScale, 9, 16},
        {"majorScale", SFXInstance::majorScale, -2, 0},
        {"majorScaleMirrored", SFXInstance::majorScaleMirrored, 8, 11},
        {"majorScaleMirrored", SFXInstance::majorScaleMirrored, 14, 0},
        {"majorScaleLoop", SFXInstance::majorScaleLoop, 6, 11},
        {"majorScaleLoop", SFXInstance::majorScaleLoop, 7, -2},
        {"majorScaleLoop", SFXInstance::majorScaleLoop, 9, 2},
        {"test", SFXInstance::test, 4, 0},
        {"test", SFXInstance::test, 9, 7},
        {"test", SFXInstance::test, 10, 0},
    };
    for (const Case& c : cases) {
        SFXInstance* i = Playing();
        i->RisingPitchShiftingScale(c.scale, c.count);
        // The sum is turned into a pitch just as a plain semitone shift would be: 5 semitones give
        // 1.06 to the fifth, about 1.338.
        EXPECT_NEAR(i->audioSource->pitch, std::pow(1.06f, static_cast<float>(c.semitones)), 1e-5f)
            << c.table << " x " << c.count;
    }
}

TEST_F(PitchTest, EmptyScaleOrMissingSourceWarnsAndChangesNothing) {
    engine::LogCapture log;
    SFXInstance* i = Playing();
    // A value no shift here would produce, so finding it again proves that the call left the pitch
    // alone.
    i->audioSource->pitch = 1.5f;
    i->RisingPitchShiftingScale({}, 3);
    EXPECT_EQ(i->audioSource->pitch, 1.5f);
    i->RisingPitchShiftingScale({}, 0);  // nothing to sum: pitch 1
    EXPECT_EQ(i->audioSource->pitch, 1.f);
    auto* bare = scene->CreateObject("Bare")->AddComponent<SFXInstance>();
    bare->autoDestroyOnEnd = false;
    bare->RisingPitchShiftingSemiTone(2);
    // Two calls passed an empty scale but one warning is expected: with a count of zero no step is
    // read, so there is nothing to complain about.
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "empty scale"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "has no audio source"), 1);
}

}  // namespace
