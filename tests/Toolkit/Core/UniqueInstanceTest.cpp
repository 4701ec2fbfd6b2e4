// Singleton registration: first created wins, duplicates warn but still set themselves up, each
// class has its own slot, and a destroyed singleton gives way to the next one created.
#include <gtest/gtest.h>

#include "Toolkit/Pooling/PoolsManager.h"
#include "Toolkit/UniqueInstance.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace toolkittest {

// Test singleton that records what it sees during its own set-up, so the tests can check both that
// AwakeInstance ran and what the slot held at that moment.
class Jukebox : public ORV::UvelToolkit::UniqueInstance<Jukebox> {
public:
    int awakened = 0;
    // True only if the slot already held this very object when AwakeInstance ran; a duplicate
    // keeps it false because the slot then holds the first one.
    bool registeredWhenAwake = false;

protected:
    void AwakeInstance() override {
        ++awakened;
        registeredWhenAwake = Instance() == this;
    }
};

// Empty on purpose: it only supplies a second class, so that its slot can be told apart from that
// of Jukebox.
class Scoreboard : public ORV::UvelToolkit::UniqueInstance<Scoreboard> {};

}  // namespace toolkittest

namespace {

using engine::LogLevel;
using toolkittest::Jukebox;
using toolkittest::Scoreboard;

TEST(UniqueInstance, NoInstanceReadsNull) {
    engine::Scene scene;
    EXPECT_EQ(Jukebox::Instance(), nullptr);
}

TEST(UniqueInstance, RegistersAtCreationBeforeItsOwnSetUp) {
    engine::Scene scene;
    auto* first = scene.CreateObject("Music")->AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::Instance(), first);
    EXPECT_EQ(first->awakened, 1);
    EXPECT_TRUE(first->registeredWhenAwake);
}

TEST(UniqueInstance, SecondInstanceWarnsOnceAndStillSetsItselfUp) {
    engine::Scene scene;
    engine::LogCapture log;
    auto* first = scene.CreateObject("Music")->AddComponent<Jukebox>();
    auto* second = scene.CreateObject("Music2")->AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::Instance(), first);
    EXPECT_EQ(second->awakened, 1);
    EXPECT_FALSE(second->registeredWhenAwake);
    // An ASSERT, because the next line indexes the first message and must not run on an empty log.
    ASSERT_EQ(log.Count(LogLevel::WARNING), 1);
    EXPECT_EQ(log.Messages()[0].text, "There is more than one instance of type toolkittest::Jukebox");
}

TEST(UniqueInstance, CreatedInactiveRegistersWhenFirstActivated) {
    engine::Scene scene;
    engine::SceneObject* o = scene.CreateObject("Music");
    // Switched off before the component is added; on an active object AddComponent would register
    // the Jukebox at once, as in the tests above.
    o->SetActive(false);
    auto* j = o->AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::Instance(), nullptr);
    o->SetActive(true);
    EXPECT_EQ(Jukebox::Instance(), j);
}

TEST(UniqueInstance, EachClassHasItsOwnSlot) {
    engine::Scene scene;
    engine::LogCapture log;
    auto* jukebox = scene.CreateObject("Music")->AddComponent<Jukebox>();
    auto* board = scene.CreateObject("Score")->AddComponent<Scoreboard>();
    EXPECT_EQ(Jukebox::Instance(), jukebox);
    EXPECT_EQ(Scoreboard::Instance(), board);
    EXPECT_EQ(log.Count(LogLevel::WARNING), 0);
}

TEST(UniqueInstance, ReplacementAfterDestructionRegistersSilently) {
    engine::Scene scene;
    engine::SceneObject* o = scene.CreateObject("Music");
    o->AddComponent<Jukebox>();
    engine::SceneObject::Destroy(o);
    // The slot is read only after a frame has run, so the destruction has been carried out by
    // then.
    scene.Frame(0.02f);
    EXPECT_EQ(Jukebox::Instance(), nullptr);  // the stale registration reads as null

    // Capturing starts after the first Jukebox is gone, so the count covers the replacement's
    // registration alone.
    engine::LogCapture log;
    auto* next = scene.CreateObject("Music")->AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::Instance(), next);
    EXPECT_EQ(log.Count(LogLevel::WARNING), 0);
}

TEST(UniqueInstance, WarningNamesTheNamespaceQualifiedType) {
    // Works from typeid alone, so neither a scene nor an instance is needed.
    EXPECT_EQ(ORV::UvelToolkit::QualifiedTypeName(typeid(ORV::UvelToolkit::Pooling::PoolsManager)),
              "ORV::UvelToolkit::Pooling::PoolsManager");
}

}  // namespace
