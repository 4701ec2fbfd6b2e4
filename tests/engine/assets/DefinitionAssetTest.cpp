// Definition assets: loading, type checks, caching, failures and references between files.
#include "AssetTestSupport.h"

#include "engine/assets/AssetWriter.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace assets_test {
namespace {

using DefinitionAssetTest = AssetFolderTest;

TEST_F(DefinitionAssetTest, ReadsEveryFieldKindAndKeepsDefaultsOfAbsentOnes) {
    Write("defs/next.json", R"({"$type": "TuningDef", "count": 2})");
    Write("templates/racer.json", R"({"$type": "Template", "root": {"name": "Racer"}})");
    // The "walk" record gives only camFollow, and "count" is missing altogether, so defaults are
    // tested both inside a nested record and at the top level.
    Write("defs/core.json", R"({"$type": "TuningDef", "delay": 0.25, "label": "blue",
        "walk": {"camFollow": true}, "steps": [3, 1, 2],
        "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 2}]},
        "next": "defs/next.json", "racer": "templates/racer.json"})");
    TuningDef* def = db->Load<TuningDef>("defs/core.json");
    ASSERT_NE(def, nullptr);
    EXPECT_FLOAT_EQ(def->delay, 0.25f);
    EXPECT_EQ(def->count, 0);  // absent: default kept
    EXPECT_EQ(def->label, "blue");
    EXPECT_TRUE(def->walk.camFollow);
    EXPECT_FLOAT_EQ(def->walk.maxMoveSpeed, 7.f);
    EXPECT_EQ(def->steps, (std::vector<int>{3, 1, 2}));
    // Time 1 is the time of the last key, so the result is that key's value, 2, whatever the
    // tangents are.
    EXPECT_FLOAT_EQ(def->curve.Evaluate(1.f), 2.f);
    ASSERT_NE(def->next.Get(), nullptr);
    EXPECT_EQ(def->next->count, 2);
    EXPECT_EQ(def->next.Get(), db->Load<TuningDef>("defs/next.json"));  // shared through the cache
    ASSERT_NE(def->racer.Get(), nullptr);
    // The field points at the cached template itself, not at a copy made for this asset.
    EXPECT_EQ(def->racer.Get(), db->LoadTemplate("templates/racer.json"));
    EXPECT_EQ(def->AssetPath(), "defs/core.json");
}

TEST_F(DefinitionAssetTest, CachesByNormalisedPath) {
    Write("defs/a.json", R"({"$type": "OtherDef", "value": 1})");
    OtherDef* a = db->Load<OtherDef>("defs/a.json");
    ASSERT_NE(a, nullptr);
    // The "." drops out and "x/.." cancels, which leaves defs/a.json. No folder x is ever created,
    // so the path must resolve without one.
    EXPECT_EQ(db->Load<OtherDef>("defs/./x/../a.json"), a);
    // The requested type is not part of the cache key: asking for the base gives the same object.
    EXPECT_EQ(db->Load<Asset>("defs/a.json"), a);
}

TEST_F(DefinitionAssetTest, TypeMustBeTheRequestedOneOrDerivedFromIt) {
    Write("special.json", R"({"$type": "SpecialTuningDef", "special": true, "count": 4})");
    Write("other.json", R"({"$type": "OtherDef"})");
    SpecialTuningDef* special = db->Load<SpecialTuningDef>("special.json");
    ASSERT_NE(special, nullptr);
    EXPECT_TRUE(special->special);
    EXPECT_EQ(db->Load<TuningDef>("special.json"), special);  // base type asked: fine

    // TryLoad hands back the problems with the value. A wrong type in the requested file itself is
    // placed at its "$type"; when another file refers to it, the error sits at the reference
    // instead, as the ReferenceOfWrongType case below shows.
    auto wrong = db->TryLoad<TuningDef>("other.json");
    EXPECT_EQ(wrong.value, nullptr);
    ASSERT_EQ(wrong.ErrorCount(), 1);
    EXPECT_EQ(wrong.FirstError()->where.file, "other.json");
    EXPECT_EQ(wrong.FirstError()->where.pointer, "/$type");
    EXPECT_NE(wrong.FirstError()->where.message.find("not a TuningDef"), std::string::npos);
    // The file itself is fine: asking for its own type still works.
    EXPECT_NE(db->Load<OtherDef>("other.json"), nullptr);
}

// One row of the failure table. The pointer is a JSON pointer into bad.json, and an empty one
// stands for the whole document, used where there is no single member to blame.
struct BadAssetCase {
    const char* name;
    const char* text;      // content of bad.json
    const char* pointer;   // of the one expected error
    const char* fragment;  // in its message
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Failures then show the case name instead of raw bytes.
void PrintTo(const BadAssetCase& c, std::ostream* os) { *os << c.name; }


// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class BadDefinitionAsset : public AssetFolderTest, public ::testing::WithParamInterface<BadAssetCase> {};

TEST_P(BadDefinitionAsset, GivesOneErrorWithFileAndPointerAndCachesTheFailure) {
    const BadAssetCase& c = GetParam();
    // These two files exist for the rows whose "next" points at them; the other rows ignore them.
    Write("defs/ok.json", R"({"$type": "OtherDef", "value": 3})");
    Write("templates/t.json", R"({"$type": "Template", "root": {"name": "T"}})");
    Write("bad.json", c.text);
    // Created before the first load so that it can prove TryLoad silent, and kept through the Load
    // calls below to count their messages.
    LogCapture log;
    auto r = db->TryLoad<TuningDef>("bad.json");
    EXPECT_EQ(r.value, nullptr);
    EXPECT_TRUE(log.Messages().empty()) << "TryLoad must not log";
    auto errors = Errors(r.problems);
    // ASSERT rather than EXPECT, because errors[0] is read next. Warnings are filtered out first
    // and do not count.
    ASSERT_EQ(errors.size(), 1u) << Join(r.problems);
    EXPECT_EQ(errors[0].where.file, "bad.json");
    EXPECT_EQ(errors[0].where.pointer, c.pointer);
    EXPECT_NE(errors[0].where.message.find(c.fragment), std::string::npos) << errors[0].ToString();

    // Load logs the same error once; a repaired file is not re-read (the failure is cached).
    Write("bad.json", R"({"$type": "TuningDef"})");
    // TryLoad has already cached the failure without logging it, so the first Load still has to
    // report it, and the second must stay quiet. Together they give a count of 1. A null result
    // also proves that the now valid text on disk was not read.
    EXPECT_EQ(db->Load<TuningDef>("bad.json"), nullptr);
    EXPECT_EQ(db->Load<TuningDef>("bad.json"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "bad.json"), 1);
    EXPECT_EQ(log.Count(LogLevel::ERROR, c.fragment), 1);
}

// Some rows traced: in MalformedJson "tru" fills bytes 33 to 35, counted from 1, and the brace at
// byte 36 is where the "e" should be. 1e39 is a valid double but above the largest float, about
// 3.4e38. Errors in a referenced file or path are placed at "/next" in bad.json. RejectedAfterLoad
// holds an OtherDef while a TuningDef is asked for, and the one error is about the negative value,
// so OnLoaded speaks before the requested type is compared.
INSTANTIATE_TEST_SUITE_P(Table, BadDefinitionAsset, ::testing::Values(
    BadAssetCase{"MalformedJson", R"({"$type": "TuningDef", "delay": tru})", "", "at byte 36"},
    BadAssetCase{"TruncatedJson", R"({"$type": "TuningDef")", "", "malformed JSON"},
    BadAssetCase{"NotAnObject", R"([1, 2])", "", "expected an object"},
    BadAssetCase{"MissingType", R"({"delay": 1})", "", "missing \"$type\""},
    BadAssetCase{"TypeNotAString", R"({"$type": 5})", "/$type", "expected a type name"},
    BadAssetCase{"UnknownType", R"({"$type": "NoSuchDef"})", "/$type", "unknown asset type \"NoSuchDef\""},
    BadAssetCase{"FloatGivenString", R"({"$type": "TuningDef", "delay": "fast"})", "/delay", "expected a number"},
    BadAssetCase{"FloatBeyondAFloat", R"({"$type": "TuningDef", "delay": 1e39})", "/delay", "number out of range"},
    BadAssetCase{"IntGivenFraction", R"({"$type": "TuningDef", "count": 1.5})", "/count", "expected an integer"},
    BadAssetCase{"NestedRecordField", R"({"$type": "TuningDef", "walk": {"camFollow": 1}})", "/walk/camFollow", "expected true or false"},
    BadAssetCase{"ListElement", R"({"$type": "TuningDef", "steps": [1, "two"]})", "/steps/1", "expected an integer"},
    BadAssetCase{"CurveOutOfOrder", R"({"$type": "TuningDef", "curve": {"keys": [{"time": 1}, {"time": 0}]}})", "/curve", "in order of time"},
    BadAssetCase{"MissingReferencedFile", R"({"$type": "TuningDef", "next": "defs/none.json"})", "/next", "cannot open"},
    BadAssetCase{"ReferenceOfWrongType", R"({"$type": "TuningDef", "next": "defs/ok.json"})", "/next", "is a OtherDef, not a TuningDef"},
    BadAssetCase{"TemplateWhereAssetExpected", R"({"$type": "TuningDef", "next": "templates/t.json"})", "/next", "has no TuningDef"},
    BadAssetCase{"LocalIdInAsset", R"({"$type": "TuningDef", "next": "#a"})", "/next", "has no objects"},
    BadAssetCase{"PathLeavingRoot", R"({"$type": "TuningDef", "next": "../x.json"})", "/next", "inside the assets folder"},
    BadAssetCase{"SelfReference", R"({"$type": "TuningDef", "next": "bad.json"})", "/next", "reference cycle: bad.json -> bad.json"},
    BadAssetCase{"RejectedAfterLoad", R"({"$type": "OtherDef", "value": -1})", "", "must not be negative"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The first call caches the rejection under the path. The second asks for the base type, which an
// OtherDef would satisfy, and must still get null.
TEST_F(DefinitionAssetTest, RejectedBySubclassCheckIsNotReturnedAsBaseEither) {
    Write("o.json", R"({"$type": "OtherDef", "value": -1})");
    EXPECT_EQ(db->TryLoad<OtherDef>("o.json").value, nullptr);
    EXPECT_EQ(db->TryLoad<Asset>("o.json").value, nullptr);
}

TEST_F(DefinitionAssetTest, CycleThroughSeveralFilesNamesTheChain) {
    // Loading a.json pulls in b, then c, which asks for a while a is still being loaded. The cycle
    // is found at the third file but must surface as one error, with the chain starting and ending
    // at a.json, and not as one error for each file passed on the way out.
    Write("a.json", R"({"$type": "TuningDef", "next": "b.json"})");
    Write("b.json", R"({"$type": "TuningDef", "next": "c.json"})");
    Write("c.json", R"({"$type": "TuningDef", "next": "a.json"})");
    auto r = db->TryLoad<TuningDef>("a.json");
    EXPECT_EQ(r.value, nullptr);
    auto errors = Errors(r.problems);
    ASSERT_EQ(errors.size(), 1u) << Join(r.problems);
    EXPECT_EQ(errors[0].where.pointer, "/next");
    EXPECT_NE(errors[0].where.message.find("a.json -> b.json -> c.json -> a.json"), std::string::npos)
        << errors[0].ToString();
}

TEST_F(DefinitionAssetTest, UnknownMembersAreWarningsWithPointersAndTheLoadSucceeds) {
    // Three misspelt names at three depths: top level, nested record, and list element. Each real
    // field keeps its default, since nothing was given under its right name.
    Write("d.json", R"({"$type": "TuningDef", "dealy": 2, "walk": {"maxMoveSped": 3},
        "curve": {"keys": [{"time": 0, "valeu": 1}]}})");
    auto r = db->TryLoad<TuningDef>("d.json");
    ASSERT_NE(r.value, nullptr);
    EXPECT_EQ(r.ErrorCount(), 0);
    std::vector<std::string> pointers;
    for (const AssetProblem& w : Warnings(r.problems)) pointers.push_back(w.where.pointer);
    // Compared unsorted, so this also fixes the order of the warnings, which is that of the
    // members in the file.
    EXPECT_EQ(pointers, (std::vector<std::string>{"/dealy", "/walk/maxMoveSped", "/curve/keys/0/valeu"}));
    // The asset is cached by now, yet Load must still log the warning that TryLoad only returned;
    // warnings are therefore kept with the cached result.
    LogCapture log;
    EXPECT_NE(db->Load<TuningDef>("d.json"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::WARNING, "unknown member \"dealy\" of TuningDef"), 1);
}

TEST_F(DefinitionAssetTest, BadPathsAreRefusedWithoutTouchingTheDisk) {
    // "a/../../b.json" looks as if it started inside, but "a/.." cancels and leaves "../b.json",
    // which is outside. "dir/" names a folder and not a file. Each path must give exactly one
    // error.
    for (const char* path : {"", "/etc/passwd", "../outside.json", "a/../../b.json", "dir/"}) {
        auto r = db->TryLoad<TuningDef>(path);
        EXPECT_EQ(r.value, nullptr) << path;
        EXPECT_EQ(r.ErrorCount(), 1) << path;
    }
}

TEST_F(DefinitionAssetTest, ResourcesLoadFromTheResourcesFolderOfTheMainDatabase) {
    // The short name "Version" becomes "resources/Version.json": Resources adds the folder and the
    // extension.
    Write("resources/Version.json", R"({"$type": "OtherDef", "value": 42})");
    AssetDatabase::SetMain(db.get());
    OtherDef* v = Resources::Load<OtherDef>("Version");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value, 42);
    EXPECT_EQ(v->AssetPath(), "resources/Version.json");
    // The same pointer again: Resources goes through the database's cache.
    EXPECT_EQ(Resources::Load<OtherDef>("Version"), v);
    LogCapture log;
    EXPECT_EQ(Resources::Load<OtherDef>("Missing"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "resources/Missing.json"));
    // The main database is process-wide state and db is destroyed in TearDown, so the pointer is
    // taken back here. Main() still returns a reference afterwards, just not to this database.
    AssetDatabase::SetMain(nullptr);
    EXPECT_NE(&AssetDatabase::Main(), db.get());
}

TEST_F(DefinitionAssetTest, WrittenRecordKeepsDeclarationOrderAndReadsBackTheSame) {
    Write("defs/next.json", R"({"$type": "TuningDef"})");
    TuningDef def;
    // Has no exact binary form. It must be written as 0.1 and not with the extra digits that show
    // up when the float is widened to a double.
    def.delay = 0.1f;
    def.count = -3;
    def.label = "a \"quoted\" name";
    def.walk.maxMoveSpeed = 12.5f;
    def.steps = {5, 6};
    // The slope is (1 - 0) / (2 - 0) = 0.5. It appears below as the out tangent of the first key
    // and the in tangent of the second; the two outer tangents are 0.
    def.curve = AnimationCurve::Linear(0.f, 0.f, 2.f, 1.f);
    // Loaded through db so that the asset has a path to be written as.
    def.next = db->Load<TuningDef>("defs/next.json");
    AssetWriteContext context(db.get());
    std::string text = WriteAsset(def, &context).dump();
    // Members at their default, such as camFollow, are written too, and the empty racer becomes
    // null. Spaces, order and number format all count in this comparison.
    EXPECT_EQ(text,
              R"({"$type":"TuningDef","delay":0.1,"count":-3,"label":"a \"quoted\" name",)"
              R"("walk":{"maxMoveSpeed":12.5,"camFollow":false},"steps":[5,6],)"
              R"("curve":{"keys":[{"time":0.0,"value":0.0,"inTangent":0.0,"outTangent":0.5},)"
              R"({"time":2.0,"value":1.0,"inTangent":0.5,"outTangent":0.0}]},)"
              R"("next":"defs/next.json","racer":null})");
    Write("defs/copy.json", text);
    TuningDef* back = db->Load<TuningDef>("defs/copy.json");
    ASSERT_NE(back, nullptr);
    // Exact equality on purpose: the short text 0.1 must convert back to the very same float.
    EXPECT_EQ(back->delay, def.delay);
    EXPECT_EQ(back->count, def.count);
    EXPECT_EQ(back->label, def.label);
    EXPECT_EQ(back->walk.maxMoveSpeed, def.walk.maxMoveSpeed);
    EXPECT_EQ(back->steps, def.steps);
    EXPECT_EQ(back->curve.Evaluate(1.f), def.curve.Evaluate(1.f));
    EXPECT_EQ(back->next.Get(), def.next.Get());
    // Writing the copy again must give the same text, so a round trip loses nothing that the
    // writer can express.
    EXPECT_EQ(WriteAsset(*back, &context).dump(), text);
}

}  // namespace
}  // namespace assets_test
