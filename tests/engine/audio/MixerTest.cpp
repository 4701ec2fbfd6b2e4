// The mixer: building the group tree (and refusing bad ones), exposed parameters in dB, gains
// along the chain of groups, group references by mixer and name, and the shipped mixer asset.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "AudioTestKit.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "support/TempFolder.h"

namespace {

using engine::AudioMixer;
using engine::AudioMixerGroupDesc;
using engine::ExposedParameterDesc;
using engine::LogLevel;

// Builds small mixers in memory and loads others from JSON, then checks the group tree, the gains
// and the exposed parameters. Most tests start from MakeMixer, which fills the plain descriptions
// and then calls Build; groups and parameters can be looked up only once Build has accepted them.
// Volumes go in as decibels and come out as linear gains, read from a group or from a recording
// back end. Music alone starts away from 0 dB, so a value read from the wrong group shows up.
std::unique_ptr<AudioMixer> MakeMixer() {
    auto m = std::make_unique<AudioMixer>();
    m->groups = {{"Master", "", 0.f}, {"SFX", "Master", 0.f}, {"Music", "Master", -6.f}, {"Jingles", "Music", 0.f}};
    m->exposedParameters = {{"SFXVolume", "SFX"}, {"MusicVolume", "Music"}};
    std::string error;
    EXPECT_TRUE(m->Build(error)) << error;
    return m;
}

TEST(Decibels, ToLinearGain) {
    struct Case { float db; float gain; } cases[] = {
        {0.f, 1.f}, {-6.0206f, 0.5f}, {-20.f, 0.1f}, {6.0206f, 2.f}, {-79.9f, 1.0116e-4f},
        {-80.f, 0.f}, {-100.f, 0.f}, {NAN, 0.f}, {40.f, 10.f} /* capped at +20 dB */};
    // The tolerance is a thousandth of the expected gain plus 1e-7. Where 0 is expected only the
    // 1e-7 remains, so -80 dB must really be cut to silence: the bare formula gives 10^(-80/20) =
    // 1e-4 and would fail.
    for (const Case& c : cases) EXPECT_NEAR(engine::DecibelsToGain(c.db), c.gain, c.gain * 1e-3f + 1e-7f) << c.db;
}

TEST(Mixer, GroupGainIsTheProductAlongItsChain) {
    auto m = MakeMixer();
    ASSERT_EQ(m->GroupCount(), 4u);
    EXPECT_EQ(m->Root()->Name(), "Master");
    EXPECT_EQ(m->FindGroup("Jingles")->Parent(), m->FindGroup("Music"));
    // Jingles and Master are at 0 dB, a factor of 1 each, so Music's -6 dB decides the product:
    // about 0.501.
    EXPECT_NEAR(m->FindGroup("Jingles")->Gain(), std::pow(10.f, -6.f / 20.f), 1e-5f);
    // -100 dB lies below the -80 dB floor, so Music's factor is exactly 0 and the product can be
    // compared without a tolerance.
    ASSERT_TRUE(m->SetFloat("MusicVolume", -100.f));
    EXPECT_EQ(m->FindGroup("Jingles")->Gain(), 0.f) << "a silent parent silences its children";
    EXPECT_EQ(m->FindGroup("SFX")->Gain(), 1.f);
}

TEST(Mixer, ExposedParametersSetAndReadTheGroupVolume) {
    auto m = MakeMixer();
    float v = 123.f;
    ASSERT_TRUE(m->GetFloat("MusicVolume", v));
    EXPECT_EQ(v, -6.f) << "starts at the authored volume";
    EXPECT_TRUE(m->SetFloat("SFXVolume", -100.f));
    ASSERT_TRUE(m->GetFloat("SFXVolume", v));
    EXPECT_EQ(v, -100.f) << "kept as set, below the silence floor";
    ASSERT_TRUE(m->GetFloat("MusicVolume", v));
    EXPECT_EQ(v, -6.f) << "the other group is untouched";
    // Clearing drops the value set at run time, so the parameter reads SFX's authored 0 dB again
    // instead of -100.
    EXPECT_TRUE(m->ClearFloat("SFXVolume"));
    ASSERT_TRUE(m->GetFloat("SFXVolume", v));
    EXPECT_EQ(v, 0.f);
}

TEST(Mixer, UnknownParametersAndBadValuesWarnAndChangeNothing) {
    auto m = MakeMixer();
    engine::LogCapture log;
    float v = 7.f;
    // A failed read must leave the caller's variable as it was, hence the 7 that no group has as
    // its volume.
    EXPECT_FALSE(m->GetFloat("Volume", v));
    EXPECT_EQ(v, 7.f);
    EXPECT_FALSE(m->SetFloat("Volume", 0.f));
    EXPECT_FALSE(m->SetFloat("SFXVolume", NAN));
    EXPECT_FALSE(m->ClearFloat("Volume"));
    // Three calls above use the unknown name, yet exactly one warning is expected for all of them
    // together.
    EXPECT_EQ(log.Count(LogLevel::WARNING, "no exposed parameter \"Volume\""), 1);
    EXPECT_EQ(log.Count(LogLevel::WARNING, "\"SFXVolume\" cannot be set"), 1);
    // The refused NaN must not have replaced the old value, which is still the authored 0 dB.
    ASSERT_TRUE(m->GetFloat("SFXVolume", v));
    EXPECT_EQ(v, 0.f);
}

TEST(Mixer, SettingAParameterTellsTheBackEnd) {
    auto recording = std::make_unique<engine::RecordingAudioBackend>();
    // The raw pointer is taken before ownership moves to the audio system, and is good only while
    // this back end stays installed.
    auto* backend = recording.get();
    engine::AudioSystem::SetBackend(std::move(recording));
    auto m = MakeMixer();
    m->SetFloat("MusicVolume", -20.f);
    // -20 dB is a gain of 10^(-20/20) = 0.1, so the back end is told linear gain, not decibels.
    EXPECT_NEAR(backend->LastGroupGain("Music"), 0.1f, 1e-5f);
    // No gain is negative: -1 stands for a group the back end has heard nothing about.
    EXPECT_EQ(backend->LastGroupGain("SFX"), -1.f);
    engine::AudioSystem::SetBackend(nullptr);
}

TEST(Mixer, BadTreesAreRefusedWithTheEntry) {
    using G = std::vector<AudioMixerGroupDesc>;
    using P = std::vector<ExposedParameterDesc>;
    // Each row breaks one rule and gives the text its error must begin with, where the number is
    // the index of the guilty entry. In the loop row A and B name each other as parent, and the
    // first of the two, entry 1, is blamed.
    struct Case { const char* what; G groups; P params; const char* where; } cases[] = {
        {"no groups", {}, {}, "groups:"},
        {"root with parent", {{"Master", "Other", 0.f}}, {}, "groups/0/parent"},
        {"orphan", {{"Master", "", 0.f}, {"SFX", "", 0.f}}, {}, "groups/1/parent"},
        {"unknown parent", {{"Master", "", 0.f}, {"SFX", "Mastr", 0.f}}, {}, "groups/1/parent: no group is called \"Mastr\""},
        {"loop", {{"Master", "", 0.f}, {"A", "B", 0.f}, {"B", "A", 0.f}}, {}, "groups/1/parent"},
        {"self parent", {{"Master", "", 0.f}, {"A", "A", 0.f}}, {}, "groups/1/parent"},
        {"duplicate", {{"Master", "", 0.f}, {"Master", "Master", 0.f}}, {}, "groups/1/name"},
        {"nameless", {{"", "", 0.f}}, {}, "groups/0/name"},
        {"nan volume", {{"Master", "", NAN}}, {}, "groups/0/volume"},
        {"param group", {{"Master", "", 0.f}}, {{"V", "SFX"}}, "exposedParameters/0/group"},
        {"param twice", {{"Master", "", 0.f}}, {{"V", "Master"}, {"V", "Master"}}, "exposedParameters/1/name"},
        {"group twice", {{"Master", "", 0.f}}, {{"V", "Master"}, {"W", "Master"}}, "exposedParameters/1/group"},
        {"param nameless", {{"Master", "", 0.f}}, {{"", "Master"}}, "exposedParameters/0/name"},
    };
    for (const Case& c : cases) {
        AudioMixer m;
        m.groups = c.groups;
        m.exposedParameters = c.params;
        std::string error;
        EXPECT_FALSE(m.Build(error)) << c.what;
        // rfind from position 0 can only match at the very start, so this is a "starts with" test;
        // any other result is npos.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.what << ": " << error;
        // A refused Build leaves no groups behind, not even the valid ones that came before the
        // bad entry.
        EXPECT_EQ(m.GroupCount(), 0u) << c.what;
    }
}

TEST(MixerGroupRef, ResolvesByMixerAndNameAndEmptiesWithTheMixer) {
    auto m = MakeMixer();
    // Assigning a group fills in both halves of the reference, its mixer and its name.
    engine::AudioMixerGroupRef ref = m->FindGroup("SFX");
    EXPECT_EQ(ref.Get(), m->FindGroup("SFX"));
    EXPECT_EQ(ref.group, "SFX");
    engine::AudioMixerGroupRef byName;
    byName.mixer = m.get();
    byName.group = "Music";
    EXPECT_EQ(byName.Get(), m->FindGroup("Music"));
    // Changing the name alone changes what Get finds, so the reference must not hold on to the
    // group it found before.
    byName.group = "Nope";
    EXPECT_EQ(byName.Get(), nullptr);
    // The reference does not keep the mixer alive; once the mixer is gone, Get must give null
    // rather than a stale pointer.
    m.reset();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(ref);
}

TEST(MixerAsset, LoadsFromJsonWithGroupReferences) {
    tr::test::TempFolder folder{"tr-audio"};
    folder.Write("mix.json", R"({"$type": "AudioMixer",
        "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master", "volume": -3}],
        "exposedParameters": [{"name": "SFXVolume", "group": "SFX"}]})");
    // This is well-formed JSON whose tree is wrong, so the failure has to come from the check of
    // the groups and not from the parser.
    folder.Write("bad.json", R"({"$type": "AudioMixer", "groups": [{"name": "Master"}, {"name": "X", "parent": "Y"}]})");
    engine::AssetDatabase db(folder.path);
    auto* m = db.Load<AudioMixer>("mix.json");
    ASSERT_NE(m, nullptr);
    float v = 0.f;
    // Reading the parameter works only on a built mixer, so this also shows that loading an asset
    // builds it.
    ASSERT_TRUE(m->GetFloat("SFXVolume", v));
    EXPECT_EQ(v, -3.f);
    auto bad = db.TryLoad<AudioMixer>("bad.json");
    ASSERT_FALSE(bad);
    // The path may stand anywhere in the message here, unlike in the direct Build test, where the
    // error must begin with it.
    EXPECT_NE(bad.FirstError()->ToString().find("groups/1/parent"), std::string::npos) << bad.FirstError()->ToString();
}

TEST(MixerAsset, ShippedMixerExposesTheEffectAndMusicVolumes) {
    engine::AssetDatabase db(std::filesystem::path(TR_SOURCE_DIR) / "assets");
    auto r = db.TryLoad<AudioMixer>("audio/mixer.json");
    ASSERT_TRUE(r) << (r.FirstError() ? r.FirstError()->ToString() : "");
    float v = 1.f;
    // Only the names matter: the shipped volumes may be retuned without breaking this test, but
    // renaming a parameter or moving either group away from the root will.
    EXPECT_TRUE(r.value->GetFloat("SFXVolume", v));
    EXPECT_TRUE(r.value->GetFloat("MusicVolume", v));
    EXPECT_EQ(r.value->FindGroup("SFX")->Parent(), r.value->Root());
    EXPECT_EQ(r.value->FindGroup("Music")->Parent(), r.value->Root());
}

}  // namespace
