// The declaration manager with a type of the test's own: folders, lookups,
// defaults, parse errors, reload and unregistering.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/test_host.h"

namespace {

// A declaration that keeps the text it was given. A text holding "broken" does
// not parse; one holding "fatal" raises the host's error, as a lexer does.
class twTestDecl : public veDecl {
public:
    // The console is kept by reference, so it must outlive the declaration.
    explicit twTestDecl(HostConsole& console) : console(console) {}
    const char* DefaultDefinition() const override { return "{ default }"; }
    bool Parse(const char* text, int length) override {
        // Counted before the text is looked at, so a failing parse counts too. The tests read the
        // counter to tell a cached lookup from a fresh parse.
        ++parses;
        // The length decides how much is copied, so nothing here relies on a terminating zero.
        body.assign(text, size_t(length));
        if (body.find("fatal") != std::string::npos)
            console.Error("%s(%d): fatal error in '%s'", GetFileName(), GetLineNum(), GetName());
        // The default definition holds neither marker word, so a declaration falling back to its
        // default does parse.
        return body.find("broken") == std::string::npos;
    }
    // The parse counter is left alone, so it keeps adding up across reloads.
    void FreeData() override { body.clear(); }

    HostConsole& console;
    std::string body;
    int parses = 0;
};

// Records what the manager does with a type: the number it hands out, how many declarations are
// allocated and not yet freed, and the names it reports as changed.
class twTestDeclType : public veDeclType {
public:
    twTestDeclType(HostConsole& console, const char* name, bool makesDefaults)
        : console(console), name(name), makesDefaults(makesDefaults) {}
    const char* GetName() const override { return name; }
    bool MakesDefaults() const override { return makesDefaults; }
    veDecl* AllocDecl() override {
        ++alive;
        return new twTestDecl(console);
    }
    void FreeDecl(veDecl* decl) override {
        --alive;
        delete decl;
    }
    void SetTypeIndex(int newIndex) override { index = newIndex; }
    // The name is stored as a string of its own, so the list can be sorted and compared by
    // content.
    void DeclChanged(veDecl* decl) override { changed.push_back(decl->GetName()); }

    HostConsole& console;
    // Just the pointer is kept, so the name passed in must outlive the type. The tests pass string
    // literals.
    const char* name;
    bool makesDefaults;
    int index = -1;
    int alive = 0;
    std::vector<std::string> changed;
};

class DeclManagerTest : public testing::Test {
protected:
    void SetUp() override {
        test.WriteFile("things/a.thing",
                       "one { 1 }\n"
                       "two { 2 }\n"
                       "testThing three {\n"
                       "\tbroken\n"
                       "}\n"
                       "table ramp { { 0, 1 } }\n");
        test.WriteFile("things/sub/b.thing", "four { fatal }\n");
        test.WriteFile("things/ignored.txt", "five { 5 }\n");
        // The type is made here but not registered, so a test can write more files first or
        // capture the warnings of the registration.
        type = std::make_unique<twTestDeclType>(test.Host().console, "testThing", true);
    }
    // The manager holds a plain pointer to the type, so it has to let go before the fixture's
    // members are destroyed.
    void TearDown() override { Decls().UnregisterDeclType(type.get()); }
    twDeclManager& Decls() { return *test.Host().decls; }
    void Register() {
        // The type goes first because the folder is registered under the index it receives. A
        // failed ASSERT leaves just this helper, not the calling test.
        ASSERT_GE(Decls().RegisterDeclType(type.get()), 0);
        Decls().RegisterDeclFolder("things", ".thing", type->index);
    }
    twTestDecl* Find(const char* name, bool makeDefault = false) {
        // The cast holds because AllocDecl of this type makes nothing but twTestDecl objects.
        return static_cast<twTestDecl*>(Decls().FindDecl(type->index, name, makeDefault));
    }

    twTestHost test;
    std::unique_ptr<twTestDeclType> type;
};

TEST_F(DeclManagerTest, FoldersAreReadAndDeclarationsParsedOnDemand) {
    Register();
    EXPECT_EQ(Decls().GetDeclTypeFromName("TESTTHING"), type->index);
    EXPECT_EQ(Decls().GetDeclTypeFromName("nothing"), -1);
    // Three declarations come from a.thing and one from the subfolder. They are counted before any
    // lookup has parsed them.
    ASSERT_EQ(Decls().GetNumDecls(type->index), 4);

    // The lookup ignores case, while GetName below still gives the spelling of the file.
    twTestDecl* one = Find("One");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->body, "one { 1 }");
    EXPECT_EQ(one->parses, 1);
    EXPECT_STREQ(one->GetName(), "one");
    EXPECT_STREQ(one->GetFileName(), "things/a.thing");
    EXPECT_EQ(one->GetLineNum(), 1);
    EXPECT_STREQ(one->GetText(), "one { 1 }");
    EXPECT_EQ(one->GetTextLength(), 9);
    EXPECT_EQ(one->GetType(), type->index);
    EXPECT_FALSE(one->IsDefault());
    EXPECT_EQ(Find("one"), one);
    // The second lookup found the parsed object and did not parse again.
    EXPECT_EQ(one->parses, 1);

    twTestDecl* two = static_cast<twTestDecl*>(Decls().DeclByIndex(type->index, 1));
    ASSERT_NE(two, nullptr);
    EXPECT_STREQ(two->GetName(), "two");
    EXPECT_EQ(two->GetIndex(), 1);
    // With four declarations the valid indices are 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(Decls().DeclByIndex(type->index, 4), nullptr);
    EXPECT_EQ(Decls().DeclByIndex(type->index, -1), nullptr);
    EXPECT_EQ(Decls().DeclByIndex(99, 0), nullptr);

    // A declaration typed with another type's word goes to that type.
    int tableType = Decls().GetDeclTypeFromName(DECL_TABLE);
    EXPECT_NE(Decls().FindDecl(tableType, "ramp", false), nullptr);
    EXPECT_EQ(Find("five"), nullptr);
}

TEST_F(DeclManagerTest, AMissingNameIsMadeFromTheDefaultOnlyWhenAskedAndAllowed) {
    Register();
    EXPECT_EQ(Find("missing"), nullptr);
    EXPECT_EQ(Decls().GetNumDecls(type->index), 4);
    twTestDecl* made = Find("missing", true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsDefault());
    // The text is the requested name followed by DefaultDefinition, in the same form as a text
    // read from a file.
    EXPECT_EQ(made->body, "missing { default }");
    EXPECT_STREQ(made->GetFileName(), "");
    EXPECT_EQ(Decls().GetNumDecls(type->index), 5);
    EXPECT_EQ(Find("MISSING", true), made);

    twTestDeclType strict(test.Host().console, "strictThing", false);
    int strictIndex = Decls().RegisterDeclType(&strict);
    EXPECT_EQ(Decls().FindDecl(strictIndex, "missing", true), nullptr);
    // The type lives on the stack, so it must be unregistered before the test returns.
    Decls().UnregisterDeclType(&strict);
}

TEST_F(DeclManagerTest, ABrokenDeclarationIsReportedWithFileAndLineAndBehavesAsDefault) {
    Register();
    twTestDecl* three = nullptr;
    // The complaint comes with the first lookup, not with Register, which ran outside the capture.
    std::string warnings = CaptureStderr([&] { three = Find("three"); });
    ASSERT_NE(three, nullptr);
    EXPECT_NE(warnings.find("things/a.thing(3): testThing 'three' does not parse; it behaves as its default"),
              std::string::npos)
        << warnings;
    EXPECT_TRUE(three->IsDefault());
    EXPECT_EQ(three->body, "three { default }");

    // An error raised through the host console inside the parse is caught and reported too.
    twTestDecl* four = nullptr;
    warnings = CaptureStderr([&] { four = Find("four"); });
    ASSERT_NE(four, nullptr);
    EXPECT_NE(warnings.find("things/sub/b.thing(1): fatal error in 'four'"), std::string::npos) << warnings;
    EXPECT_TRUE(four->IsDefault());
    EXPECT_EQ(four->body, "four { default }");
}

TEST_F(DeclManagerTest, MalformedFilesAreReportedWithFileAndLineAndTheRestIsRead) {
    test.WriteFile("things/c.thing", "good { }\n}\nunknownType x { }\nlast {\n");
    // Errors in the structure of a file appear while the folder is read, so here the registration
    // itself is captured.
    std::string warnings = CaptureStderr([&] { Register(); });
    EXPECT_NE(warnings.find("things/c.thing(2): unexpected '}'"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("things/c.thing(3): unknown declaration type 'unknownType'"), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("things/c.thing(4): '{' not closed"), std::string::npos) << warnings;
    EXPECT_NE(Find("good"), nullptr);
    EXPECT_EQ(Find("last"), nullptr);
}

TEST_F(DeclManagerTest, ADuplicateNameKeepsTheFirstAndNamesBothPlaces) {
    test.WriteFile("things/z.thing", "\none { again }\n");
    std::string warnings = CaptureStderr([&] { Register(); });
    EXPECT_NE(warnings.find("things/z.thing(2): testThing 'one' is already defined in things/a.thing(1)"),
              std::string::npos)
        << warnings;
    EXPECT_EQ(Find("one")->body, "one { 1 }");
}

TEST_F(DeclManagerTest, ReloadParsesChangedDeclarationsAgainAndTellsTheType) {
    Register();
    twTestDecl* one = Find("one");
    twTestDecl* two = Find("two");
    twTestDecl* madeEarlier = Find("six", true);
    // The file is rewritten whole: "one" changes, "two" keeps its text, and "three" and "ramp" are
    // gone.
    test.WriteFile("things/a.thing", "one { 1 changed }\ntwo { 2 }\n");
    test.WriteFile("things/new.thing", "six { 6 from a file }\nseven { 7 }\n");
    Decls().Reload(false, false);

    EXPECT_EQ(Find("one"), one);
    EXPECT_EQ(one->body, "one { 1 changed }");
    // One parse came from the first lookup and one from the changed text.
    EXPECT_EQ(one->parses, 2);
    EXPECT_EQ(two->parses, 1);  // unchanged
    // Read through the old pointer without another lookup: the reload filled the existing object
    // and did not replace it.
    EXPECT_EQ(madeEarlier->body, "six { 6 from a file }");
    EXPECT_FALSE(madeEarlier->IsDefault());
    ASSERT_NE(Find("seven"), nullptr);
    // "three" left the file: it behaves as its default.
    twTestDecl* three = Find("three");
    EXPECT_TRUE(three->IsDefault());
    // The order of the notifications is not part of the expectation. "three" is missing from the
    // list; it had not been looked up before the reload.
    std::sort(type->changed.begin(), type->changed.end());
    EXPECT_EQ(type->changed, (std::vector<std::string>{"one", "six"}));

    type->changed.clear();
    // With the first argument true, unchanged text is parsed again as well, so "two" goes from one
    // parse to two.
    Decls().Reload(true, false);
    EXPECT_EQ(two->parses, 2);
    EXPECT_FALSE(type->changed.empty());
}

TEST_F(DeclManagerTest, ReloadOfADeletedFileTurnsItsDeclarationsIntoDefaults) {
    Register();
    twTestDecl* four = Find("four");
    std::remove((test.SavePath() + "/things/sub/b.thing").c_str());
    test.WriteFile("things/a.thing", "one { 1 }\ntwo { 2 }\n");
    Decls().Reload(false, true);
    EXPECT_TRUE(four->IsDefault());
    // "four" already behaved as its default because its text raises an error, so the emptied file
    // name is what shows that the reload noticed the deletion.
    EXPECT_STREQ(four->GetFileName(), "");
    EXPECT_EQ(four->body, "four { default }");
}

TEST_F(DeclManagerTest, UnregisteringFreesEveryDeclarationAndRegisteringAgainReadsTheFiles) {
    Register();
    Find("one");
    Find("made", true);
    // Four objects belong to the files, though just "one" was looked up, and the fifth is the
    // made-up "made". Objects are thus allocated before they are parsed.
    EXPECT_EQ(type->alive, 5);
    Decls().UnregisterDeclFolder("things", ".thing");
    Decls().UnregisterDeclType(type.get());
    EXPECT_EQ(type->alive, 0);
    EXPECT_EQ(type->index, -1);
    EXPECT_EQ(Decls().GetDeclTypeFromName("testThing"), -1);
    EXPECT_EQ(Decls().GetNumDecls(-1), 0);

    Register();
    // Four again, not five: the declaration made from the default did not survive the
    // unregistering.
    EXPECT_EQ(Decls().GetNumDecls(type->index), 4);
    EXPECT_EQ(Find("one")->body, "one { 1 }");
}

TEST_F(DeclManagerTest, ATypeNameIsRegisteredOnce) {
    Register();
    twTestDeclType twin(test.Host().console, "TestThing", true);
    // The names differ in case alone, which still counts as the same name. The index of the twin
    // stays at its initial -1.
    std::string warnings = CaptureStderr([&] { EXPECT_EQ(Decls().RegisterDeclType(&twin), -1); });
    EXPECT_NE(warnings.find("'TestThing' is already registered"), std::string::npos) << warnings;
    EXPECT_EQ(twin.index, -1);
}

}  // namespace
