/*
 * Covers loading design variables, JSON files in the GameDesign folder under the assets root, by
 * name through BaseVariable::GetGameDesignStruct. The tests write such files, ask for them, and
 * check both the returned pointer and the log: a missing variable is silently null, an unusable
 * one is null with one error line. Further tests cover names with parent steps, sharing of a
 * loaded object, and type constraints matched against an asset's runtime type.
 */
#include "engine/Resources.hpp"
#include "engine/VideoPlayer.hpp"
#include "framework/core/BaseVariable.hpp"
#include "framework/core/Bool.hpp"
#include "framework/core/TypeConstraintAttribute.hpp"
#include "support/EngineTest.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace {

class DesignVariableTest : public testing_support::EngineTest {
protected:
    DesignVariableTest() {
        engine::Resources::SetRoot(DataDir() / "Assets");
        // Lets the type string "VideoClip" in the JSON files resolve, so it has to come before a
        // test loads one.
        engine::Resources::RegisterType<engine::VideoClip>();
    }

    // `path` is relative to the assets folder and includes the extension.
    void Write(const std::filesystem::path& path, const std::string& text) {
        const auto file = DataDir() / "Assets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
};

TEST_F(DesignVariableTest, MissingAssetIsNullWithoutALogLine) {
    Write("GameDesign/Other.json", R"({"type": "Bool", "Value": true})");
    EXPECT_EQ(BaseVariable::GetGameDesignStruct<Bool>("Missing"), nullptr);
    // Other exists here as a file, Other.json, and not as a folder, so a path through it must
    // count as missing too.
    EXPECT_EQ(BaseVariable::GetGameDesignStruct<Bool>("Other/Missing"), nullptr);
    EXPECT_TRUE(LogLines().empty());

    // Any other missing asset is an error that names its path.
    EXPECT_EQ(engine::Resources::Load<Bool>("GameDesign/Missing"), nullptr);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(CountLog("Resources: no asset \"GameDesign/Missing\": there is no " +
                       (DataDir() / "Assets" / "GameDesign" / "Missing").string() + ".json"),
              1);
}

TEST_F(DesignVariableTest, BoolLoadsItsValueFromItsFolderAndSubfolders) {
    Write("GameDesign/ShowBanner.json", R"({"type": "Bool", "Value": true})");
    Write("GameDesign/Menu/Sound/Muted.json", R"({"type": "Bool", "Value": false})");
    Write("GameDesign/Unset.json", R"({"type": "Bool"})");
    // Outside the design folder: a name must not reach it.
    Write("Muted.json", R"({"type": "Bool", "Value": true})");

    const auto banner = BaseVariable::GetGameDesignStruct<Bool>("ShowBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->Value);
    EXPECT_EQ(banner->Name, "ShowBanner");

    const auto muted = BaseVariable::GetGameDesignStruct<Bool>("Menu/Sound/Muted");
    ASSERT_NE(muted, nullptr);
    EXPECT_FALSE(muted->Value);
    EXPECT_EQ(muted->Name, "Muted");

    const auto unset = BaseVariable::GetGameDesignStruct<Bool>("Unset");
    ASSERT_NE(unset, nullptr);
    EXPECT_FALSE(unset->Value);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(DesignVariableTest, UnusableAssetsAreNullWithOneErrorLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* logged; // what the error line must name
    };
    // Clip is a well-formed asset of another type, so its error names the asset path in quotes;
    // the other five have unusable contents, and their errors name the file. In Broken the literal
    // is cut to tru, and in WrongKind the value is a string where a bool is expected.
    const Case cases[] = {
        {"Clip", R"({"type": "VideoClip", "Length": 2})", "\"GameDesign/Clip\""},
        {"Broken", R"({"type": "Bool", "Value": tru)", "Broken.json"},
        {"Empty", "", "Empty.json"},
        {"Untyped", R"({"Value": true})", "Untyped.json"},
        {"Unknown", R"({"type": "Nope", "Value": true})", "Unknown.json"},
        {"WrongKind", R"({"type": "Bool", "Value": "yes"})", "WrongKind.json"},
    };
    for (const Case& c : cases) {
        Write(std::string("GameDesign/") + c.name + ".json", c.text);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are taken as differences because the log keeps the lines of earlier cases; each
        // bad asset must add one error, and one line that names it.
        const int errorsBefore = CountErrors();
        const int namingBefore = CountLog(c.logged);
        EXPECT_EQ(BaseVariable::GetGameDesignStruct<Bool>(c.name), nullptr);
        EXPECT_EQ(CountErrors() - errorsBefore, 1);
        EXPECT_EQ(CountLog(c.logged) - namingBefore, 1);
    }
}

TEST_F(DesignVariableTest, AssetOfAnotherTypeStaysLoadableAsItsOwnType) {
    Write("GameDesign/Clip.json", R"({"type": "VideoClip", "Length": 2})");
    EXPECT_EQ(BaseVariable::GetGameDesignStruct<Bool>("Clip"), nullptr);
    // The refused request as Bool must not spoil the asset for a caller that asks with the right
    // type, and this load must add no error of its own.
    const auto clip = engine::Resources::Load<engine::VideoClip>("GameDesign/Clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_DOUBLE_EQ(clip->Length, 2);
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(DesignVariableTest, NamesThatLeaveTheAssetsFolderAreRefused) {
    // Valid assets where an escaping name would land, so that only the refusal keeps them out.
    Write("x.json", R"({"type": "Bool", "Value": true})");
    std::ofstream(DataDir() / "y.json") << R"({"type": "Bool", "Value": true})";
    // Names start in GameDesign, so ../x and Sub/../../x both lead to x.json in the assets root,
    // while ../../y leads one folder higher, to y.json in the data directory. All three are
    // refused with one error each.
    for (const char* name : {"../x", "Sub/../../x", "../../y"}) {
        SCOPED_TRACE(name);
        const int errorsBefore = CountErrors();
        EXPECT_EQ(BaseVariable::GetGameDesignStruct<Bool>(name), nullptr);
        EXPECT_EQ(CountErrors() - errorsBefore, 1);
    }
}

TEST_F(DesignVariableTest, UsersOfOneNameShareOneObject) {
    Write("GameDesign/ShowBanner.json", R"({"type": "Bool", "Value": true})");
    const auto first = BaseVariable::GetGameDesignStruct<Bool>("ShowBanner");
    const auto second = BaseVariable::GetGameDesignStruct<Bool>("ShowBanner");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // first and second keep the object alive during the next load, so this shows sharing among
    // current users and says nothing about a reload after the last one lets go.
    first->Value = false;
    EXPECT_FALSE(second->Value);
    EXPECT_FALSE(BaseVariable::GetGameDesignStruct<Bool>("ShowBanner")->Value)
        << "a later load must not re-read the file over a changed value";
}

TEST_F(DesignVariableTest, ATypeConstraintTellsAnEditorWhichAssetsFitItsField) {
    Write("GameDesign/ShowBanner.json", R"({"type": "Bool", "Value": true})");
    Write("Video/Intro.json", R"({"type": "VideoClip", "Length": 2})");
    // A field's annotations, as an editor holds them: through their base.
    std::vector<std::unique_ptr<engine::PropertyAttribute>> annotations;
    annotations.push_back(
        std::make_unique<ThirdParty::Vantrel::Editor::TypeConstraintAttribute>(typeid(Bool)));
    // Compares the runtime type of the asset, since typeid on a polymorphic reference looks at the
    // object and not at Asset. The match is exact, so a class derived from Bool would not fit. The
    // first constraint found decides, and a field with no constraint accepts any asset.
    const auto fits = [&annotations](const engine::Asset& asset) {
        for (const auto& annotation : annotations) {
            if (const auto* constraint =
                    dynamic_cast<const ThirdParty::Vantrel::Editor::TypeConstraintAttribute*>(
                        annotation.get())) {
                return constraint->Type() == std::type_index(typeid(asset));
            }
        }
        return true;
    };
    const std::shared_ptr<engine::Asset> banner =
        BaseVariable::GetGameDesignStruct<Bool>("ShowBanner");
    const std::shared_ptr<engine::Asset> clip =
        engine::Resources::Load<engine::VideoClip>("Video/Intro");
    ASSERT_TRUE(banner && clip);
    EXPECT_TRUE(fits(*banner));
    EXPECT_FALSE(fits(*clip));
}

} // namespace
