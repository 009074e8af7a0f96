/*
 * Exercises the property system from a single value outward. A value runs validators and
 * listeners, a table finds values by name, handles turn them into text and back, and an editable
 * object ties its values to infos that describe them. Dictionary tests then write key pairs to
 * memory and read them back through a lexer. The two infos are globals, so their instance maps and
 * metadata outlast a single test, which is why instance counts are compared with an earlier count
 * and objects are deleted at the end of their test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ve_lexer.h"
#include "support/memory_file.h"
#include "support/recording_console.h"
#include "utility/ar_editable.h"
#include "utility/ar_property_text.h"

using namespace arProperties;

namespace {

// Records every validator and listener call of one string value.
struct ValueObserver {
    // One log for the validator and both listeners, so a single comparison checks which of them
    // ran and in what order.
    std::vector<std::string> calls;
    // The answer Validate gives; false vetoes the change, though the call is still logged.
    bool accept = true;

    bool Validate(const veStr& value) {
        calls.push_back("validate " + std::string(value.c_str()));
        return accept;
    }
    void Changed(const veStr& oldValue, const veStr& newValue) {
        calls.push_back("changed " + std::string(oldValue.c_str()) + " -> " + newValue.c_str());
    }
    // Logs a fixed word after the empty slot's turn, so "again" in the log proves that the null
    // listener didn't end the walk.
    void ChangedAgain(const veStr& oldValue, const veStr& newValue) { calls.push_back("again"); }
};

// The observer is declared before the value, so it is built first and destroyed last. The value's
// callables point at it and must not outlive it.
class PropertyValueTest : public ::testing::Test {
protected:
    PropertyValueTest() {
        value.AddValidator(&observer, &ValueObserver::Validate);
        value.AddListener(&observer, &ValueObserver::Changed);
        value.AddListener(nullptr);  // empty slots are skipped
        value.AddListener(&observer, &ValueObserver::ChangedAgain);
    }

    ValueObserver observer;
    arPropertyValue<veStr> value{"blend"};
};

TEST_F(PropertyValueTest, ChangeRunsValidatorsThenListenersInOrder) {
    EXPECT_TRUE(value.Set("add"));
    EXPECT_STREQ(value.Get(), "add");
    // The validator sees only the proposed value, while the listener gets the old and the new one,
    // here "blend" and "add".
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"validate add", "changed blend -> add", "again"}));
}

TEST_F(PropertyValueTest, EqualValueCallsNothing) {
    // The equality check comes before the validators, otherwise the log would hold "validate
    // blend". False therefore means that nothing changed, not only that a validator refused.
    EXPECT_FALSE(value.Set("blend"));
    EXPECT_TRUE(observer.calls.empty());
}

TEST_F(PropertyValueTest, ReadOnlyValueIgnoresSet) {
    value.SetReadOnly(true);
    EXPECT_FALSE(value.Set("add"));
    EXPECT_STREQ(value.Get(), "blend");
    EXPECT_TRUE(observer.calls.empty());
}

TEST_F(PropertyValueTest, VetoingValidatorCancelsBeforeLaterValidatorsAndListeners) {
    int laterValidatorCalls = 0;
    // The lambda refers to a local variable, but the value is a fixture member and lives longer,
    // so no Set may follow the end of this test body.
    value.AddValidator(arFunctions::NewCaller<bool, const veStr&>([&](const veStr&) {
        ++laterValidatorCalls;
        return true;
    }));
    observer.accept = false;
    EXPECT_FALSE(value.Set("add"));
    EXPECT_STREQ(value.Get(), "blend");
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"validate add"}));
    EXPECT_EQ(laterValidatorCalls, 0);
}

TEST_F(PropertyValueTest, FlagsSwitchValidationAndNotificationOff) {
    observer.accept = false;
    value.SetFlags(0);
    // The observer would veto, so success shows that the validator wasn't asked at all.
    EXPECT_TRUE(value.Set("add"));
    EXPECT_TRUE(observer.calls.empty());
}

// The callables point at the source's owner. A copy that carried them along would report its own
// changes to that other owner.
TEST_F(PropertyValueTest, CopyTakesValueAndFlagsButNotTheOwnersCallables) {
    value.SetReadOnly(true);
    arPropertyValue<veStr> copy(value);
    EXPECT_STREQ(copy.Get(), "blend");
    EXPECT_TRUE(copy.IsReadOnly());
    EXPECT_EQ(copy.NumListeners(), 0);
    EXPECT_EQ(copy.NumValidators(), 0);
}

TEST(PropertyTableTest, NamesAreCaseInsensitiveAndRegisteringTwiceKeepsTheHandle) {
    arPropertyTable table;
    arPropertyValue<veStr> modelName("<none>");
    arPropertyHandle* handle = table.Register("modelName", modelName);
    EXPECT_EQ(table.Register("modelName", modelName), handle);
    EXPECT_EQ(table.Find("MODELNAME"), handle);
    EXPECT_EQ(table.Find("modelname"), handle);
    // The table keeps the name in lower case, so "modelName" comes back as "modelname".
    EXPECT_STREQ(table.GetName(0), "modelname");
    EXPECT_EQ(table.Num(), 1);
    EXPECT_EQ(handle->type, PT_STRING);
    // The lookup returns the address of the registered value itself, so that value must live as
    // long as the table is used to reach it.
    EXPECT_EQ(table.Get<veStr>("ModelName"), &modelName);
}

TEST(PropertyTableTest, ATypedLookupOfAnotherTypeWarns) {
    twRecordingConsole console;
    arPropertyTable table;
    arPropertyValue<float> alpha(1.0f);
    table.Register("alpha", alpha);
    // A wrong type and an unknown name both give null and the same form of warning, so the message
    // alone doesn't tell them apart.
    EXPECT_EQ(table.Get<int>("alpha"), nullptr);
    EXPECT_EQ(table.Get<float>("missing"), nullptr);
    EXPECT_EQ(console.warnings, (std::vector<std::string>{"Property 'alpha' of type 'int' not found",
                                                          "Property 'missing' of type 'float' not found"}));
}

TEST(PropertyTableTest, RegisteringANameWithAnotherTypeTurnsItsHandleOver) {
    arPropertyTable table;
    arPropertyValue<float> asFloat(1.0f);
    arPropertyValue<int> asInt(2);
    arPropertyHandle* handle = table.Register("seed", asFloat);
    // The existing handle is redirected to the new value and type instead of being replaced. Code
    // that kept the handle pointer must read its type again before using the value.
    EXPECT_EQ(table.Register("seed", asInt), handle);
    EXPECT_EQ(handle->type, PT_INT);
    EXPECT_EQ(table.Get<int>("seed"), &asInt);
    EXPECT_EQ(table.Num(), 1);
}

TEST(PropertyReferenceTest, BindTakesTypeAndReadOnlyBitFromTheHandle) {
    arPropertyTable table;
    arPropertyValue<bool> locked(true);
    locked.SetReadOnly(true);
    arPropertyReference reference;
    // A type of -1 marks a reference that isn't bound yet.
    EXPECT_EQ(reference.GetType(), -1);
    reference.Bind(table.Register("locked", locked), "locked");
    EXPECT_EQ(reference.GetType(), PT_BOOL);
    EXPECT_TRUE(reference.IsReadOnly());
    EXPECT_STREQ(reference.GetName(), "locked");
}

// Text forms of the seven value types, both ways.
template <typename T>
void ExpectTextRoundTrip(const T& value, const char* text) {
    // The value is written to text first, then the expected text is parsed into a separate
    // default-made property, so an error in one direction can't hide one in the other.
    arPropertyValue<T> property(value);
    arPropertyHandle handle(&property, arPropertyValue<T>::typeCode);
    EXPECT_STREQ(PropertyToText(handle), text);
    arPropertyValue<T> parsed;
    arPropertyHandle parsedHandle(&parsed, arPropertyValue<T>::typeCode);
    PropertyFromText(parsedHandle, text);
    EXPECT_TRUE(parsed.Get() == value) << text;
}

TEST(PropertyTextTest, SevenValueTypesConvertBothWays) {
    ExpectTextRoundTrip(-42, "-42");
    ExpectTextRoundTrip(0.5f, "0.5");
    ExpectTextRoundTrip(true, "1");
    ExpectTextRoundTrip(false, "0");
    ExpectTextRoundTrip(veStr("textures/a b.tga"), "textures/a b.tga");
    // The vector components here fit in two decimals, as -1.25 does, so they survive the trip and
    // can be compared exactly.
    ExpectTextRoundTrip(veVec2(1, 0.5f), "1 0.5");
    ExpectTextRoundTrip(veVec3(0.5f, 2, -1.25f), "0.5 2 -1.25");
    ExpectTextRoundTrip(veVec4(0, 1, 100, -0.25f), "0 1 100 -0.25");
}

TEST(PropertyTextTest, VectorComponentsAreWrittenWithTwoDecimals) {
    // 2/3 rounds to 0.67 and 1/3 to 0.33, while 10 loses its trailing zeros. Such rounding loses
    // precision, so these values couldn't pass the exact round trip.
    arPropertyValue<veVec3> color(veVec3(2.0f / 3, 1.0f / 3, 10));
    arPropertyHandle handle(&color, PT_VEC3);
    EXPECT_STREQ(PropertyToText(handle), "0.67 0.33 10");
}

TEST(PropertyTextTest, BadVectorTextsReadAsZerosAndNonNumbersAsZero) {
    arPropertyValue<veVec3> value(veVec3(7, 7, 7));
    arPropertyHandle handle(&value, PT_VEC3);
    // Three parts match the three components, so only the "x" becomes 0. Four parts don't match,
    // and then the whole vector is zeroed instead of keeping its old value or taking the first
    // three.
    PropertyFromText(handle, "1 x 3");
    EXPECT_TRUE(value.Get() == veVec3(1, 0, 3));
    PropertyFromText(handle, "1 2 3 4");
    EXPECT_TRUE(value.Get() == veVec3(0, 0, 0));
}

TEST(PropertyTextTest, TextGoesThroughSet) {
    arPropertyValue<int> value(3);
    value.SetReadOnly(true);
    arPropertyHandle handle(&value, PT_INT);
    // Writing from text obeys the read-only flag like a direct Set, so 3 stays.
    PropertyFromText(handle, "5");
    EXPECT_EQ(value.Get(), 3);
}

TEST(PropertyTextTest, HandlesWithoutValueOrValueTypeGiveEmptyText) {
    arPropertyValue<int> value(3);
    // The value pointer is valid throughout, so the type code alone causes the empty text.
    // PT_NUM_TYPES is the first code past the valid range.
    for (int type : {-1, int(PT_WSTRING), int(PT_NUM_TYPES), 99}) {
        arPropertyHandle handle(&value, type);
        EXPECT_STREQ(PropertyToText(handle), "") << type;
    }
    arPropertyHandle empty(nullptr, PT_INT);
    EXPECT_STREQ(PropertyToText(empty), "");
}

TEST(PropertyTextTest, EnforceNumericFormat) {
    // The part count is checked before the parts: "1 2 @" has three parts for two numbers and
    // becomes "0 0", while "1 x 3" has the right count and loses only its middle part. Extra
    // blanks collapse, a number keeps its spelling, as "-1e2" does, and empty text gives one zero
    // per component.
    struct Case {
        int count;
        const char* text;
        const char* expected;
    } cases[] = {
        {3, "1 x 3", "1 0 3"},           {2, "-2 5", "-2 5"}, {3, "1 2", "0 0 0"}, {3, "1 2 3 4", "0 0 0"},
        {2, " 0.5   -1e2 ", "0.5 -1e2"}, {2, "1 2 @", "0 0"}, {4, "", "0 0 0 0"},
    };
    for (const Case& c : cases) EXPECT_STREQ(arEnforceNumericFormat(c.count, c.text), c.expected) << c.text;
}

TEST(PropertyTextTest, TableSetsByNameAndSkipsUnknownNames) {
    twRecordingConsole console;
    arPropertyTable table;
    arPropertyValue<veVec2> texScale(veVec2(1, 1));
    table.Register("texScale", texScale);
    EXPECT_TRUE(table.SetFromText("TEXSCALE", "2 0.5"));
    EXPECT_TRUE(texScale.Get() == veVec2(2, 0.5f));
    EXPECT_STREQ(table.GetAsText("texscale"), "2 0.5");
    EXPECT_FALSE(table.SetFromText("nope", "1"));
    EXPECT_EQ(console.warnings, (std::vector<std::string>{"Couldn't find property 'nope'"}));
}

// An editable class with two described properties, bound in OnCreate and OnCopy.
const arMetaDataPair alphaMetaData[] = {
    {"range", "0.01|1.0|"}, {"step", "0.01"}, {"numeric", ""}, {"useredit", ""}, {nullptr, nullptr}};
arPropertyInfo alphaInfo("slider", PT_FLOAT, "Opacity.", "Properties/Color Properties/Alpha", "alpha", alphaMetaData);
// Starts without metadata; tests add "declIdentifier" at run time.
arPropertyInfo labelInfo("edit", PT_STRING, "Object's name.", "Object/Name", "label", nullptr, 8192);

// Binding links the object's table, its references and the global infos to members of this very
// object. A clone can't reuse those links, so OnCopy binds again just as OnCreate does.
class testEditable : public arUtility::arEditable {
public:
    AR_CLASS_TYPE(testEditable)
    AR_CLASS_CREATABLE(testEditable)
    AR_CLASS_CLONEABLE(testEditable)

    void OnCreate() override { BindProperties(); }
    void OnCopy(const arClass&) override { BindProperties(); }
    bool Save(veFile&) const override { return true; }
    bool Load(veLexer&) override { return true; }

    arPropertyValue<float> alpha{1.0f};
    arPropertyValue<veStr> label;
    // The infos hand out the addresses of these members, so they must stay in place while the
    // object is bound.
    arPropertyReference alphaReference, labelReference;

private:
    void BindProperties() {
        BindProperty(alphaInfo, alpha, alphaReference);
        BindProperty(labelInfo, label, labelReference);
    }
};
AR_REGISTER_CLASS(testEditable, arEditable)

TEST(MetaDataTest, BindingRecordsTheInstanceInTheInfoAndTheInfoInTheInstance) {
    testEditable* object = testEditable::Create();
    EXPECT_TRUE(object->IsType(arUtility::arEditable::typeInfo));
    EXPECT_EQ(object->GetPropertyInfos().Num(), 2);
    EXPECT_EQ(object->GetPropertyInfos()[0], &alphaInfo);
    EXPECT_TRUE(alphaInfo.IsBound());
    EXPECT_EQ(alphaInfo.FindInstance(object), &object->alphaReference);
    EXPECT_EQ(object->alphaReference.GetHandle(), object->GetProperties().Find("ALPHA"));

    arUtility::arClass* clone = object->Clone();
    auto* copy = static_cast<testEditable*>(clone);
    // The clone's table has to lead to the clone's own member; a pointer taken over from the
    // source would dangle once the source is deleted below.
    EXPECT_EQ(copy->GetProperties().Get<float>("alpha"), &copy->alpha);
    EXPECT_EQ(alphaInfo.FindInstance(copy), &copy->alphaReference);
    // Counted while both objects exist, so deleting one must lower it by exactly one and leave the
    // clone's entry alone.
    int bound = alphaInfo.NumInstances();

    delete object;
    EXPECT_EQ(alphaInfo.FindInstance(copy), &copy->alphaReference);
    EXPECT_EQ(alphaInfo.NumInstances(), bound - 1);
    delete clone;
}

TEST(MetaDataTest, BindingTwiceKeepsOneEntry) {
    testEditable* object = testEditable::Create();
    // Create has already run OnCreate, so this call binds the same members a second time.
    object->OnCreate();
    EXPECT_EQ(object->GetPropertyInfos().Num(), 2);
    EXPECT_EQ(object->GetProperties().Num(), 2);
    delete object;
}

TEST(MetaDataTest, TextAccessGoesThroughTheInstanceTable) {
    testEditable* object = testEditable::Create();
    EXPECT_TRUE(object->SetPropertyFromText("Alpha", "0.25"));
    EXPECT_EQ(object->alpha.Get(), 0.25f);
    EXPECT_STREQ(object->GetPropertyText("alpha"), "0.25");
    delete object;
}

TEST(PropertyInfoTest, DescribesThePropertyForEditors) {
    EXPECT_STREQ(alphaInfo.GetTypeName(), "float");
    EXPECT_STREQ(alphaInfo.GetWidget(), "slider");
    EXPECT_STREQ(alphaInfo.FindMetaData("range"), "0.01|1.0|");
    // A key with an empty value gives "", an absent key gives null, so flags such as "useredit"
    // are tested by pointer, not by content.
    EXPECT_STREQ(alphaInfo.FindMetaData("useredit"), "");
    EXPECT_EQ(alphaInfo.FindMetaData("choices"), nullptr);
    // This changes a global info, and the entry stays after the test. The shutdown test sets the
    // key itself and so doesn't depend on this one having run.
    labelInfo.GetMetaData().Set("declIdentifier", "surfaceType");
    EXPECT_STREQ(labelInfo.FindMetaData("declIdentifier"), "surfaceType");
    EXPECT_STREQ(arPropertyTypeNameForMessage(11), "<<INVALID TYPE>>");
}

TEST(PropertyInfoTest, ShutdownEmptiesEveryInfo) {
    testEditable* object = testEditable::Create();
    labelInfo.GetMetaData().Set("declIdentifier", "surfaceType");
    twRecordingConsole console;
    int infos = 0;
    // The list links the infos of the whole program, so the expected number is counted instead of
    // written down as two.
    for (arPropertyInfo* info = arPropertyInfo::GetFirst(); info != nullptr; info = info->GetNext()) ++infos;

    EXPECT_EQ(arPropertyInfo::ShutdownMemory(), infos);
    EXPECT_EQ(console.prints, (std::vector<std::string>{"arPropertyInfo::ShutdownMemory: shutdown " +
                                                        std::to_string(infos) + " instances\n"}));
    EXPECT_EQ(alphaInfo.NumInstances(), 0);
    EXPECT_EQ(labelInfo.FindMetaData("declIdentifier"), nullptr);
    delete object;  // leaving an emptied map is harmless
}

TEST(EditableTest, KeyValuesLiveInTheDictionary) {
    testEditable object;
    object.SetKeyValue("Comment", "road to the mill");
    ASSERT_NE(object.FindKey("comment"), nullptr);
    EXPECT_STREQ(object.GetKeyValue("COMMENT", "none"), "road to the mill");
    EXPECT_STREQ(object.GetKeyValue("missing", "none"), "none");
}

TEST(EditableTest, ChangeSignalReachesItsObservers) {
    testEditable object;
    arUtility::arEditable::ChangeSignal changed;
    std::vector<const arUtility::arEditable*> seen;
    changed.connect([&](arUtility::arEditable& editable) { seen.push_back(&editable); });
    changed(object);
    // Comparing addresses shows that the observer received the object itself and not a copy.
    EXPECT_EQ(seen, (std::vector<const arUtility::arEditable*>{&object}));
}

TEST(DictionaryTest, SavesAndLoadsItsPairs) {
    arUtility::arDictionary dictionary;
    dictionary.GetDict().Set("author", "Ann");
    dictionary.GetDict().Set("note", "two words");
    twMemoryFile file;
    ASSERT_TRUE(dictionary.Save(file));
    EXPECT_EQ(file.Text(), "arDictionary {\n\t\"author\"\t\"Ann\"\n\t\"note\"\t\"two words\"\n}\n");

    twRecordingConsole console;
    veLexer lexer(LexNoFatalErrors);
    ASSERT_TRUE(lexer.LoadMemory(file.Text().c_str(), int(file.Text().size()), "dict"));
    veToken className;
    // The caller reads the class name and uses it to create the object; Load then starts at the
    // opening brace.
    ASSERT_TRUE(lexer.ReadToken(className));
    EXPECT_STREQ(className, "arDictionary");
    auto* loaded = static_cast<arUtility::arDictionary*>(arUtility::arClass::CreateInstance(className));
    ASSERT_NE(loaded, nullptr);
    // Load must replace the contents, not merge into them: this pair has to vanish, leaving the
    // two from the file.
    loaded->GetDict().Set("stale", "x");
    ASSERT_TRUE(loaded->Load(lexer));
    EXPECT_EQ(loaded->GetDict().GetNumKeyVals(), 2);
    EXPECT_STREQ(loaded->GetDict().GetString("note"), "two words");
    EXPECT_EQ(loaded->GetDict().FindKey("stale"), nullptr);
    delete loaded;
}

TEST(DictionaryTest, EmptyDictionaryWritesNothing) {
    arUtility::arDictionary dictionary;
    twMemoryFile file;
    // Success with no output: not even the class name or braces are written for an empty
    // dictionary.
    EXPECT_TRUE(dictionary.Save(file));
    EXPECT_EQ(file.Text(), "");
}

TEST(DictionaryTest, MissingClosingBraceFailsWithFileAndLine) {
    twRecordingConsole console;
    // The text ends after the key "c", with neither a value nor a closing brace. The size passed
    // below leaves out the terminating zero.
    const char text[] = "{ \"a\" \"b\"\n \"c\"";
    veLexer lexer(LexNoFatalErrors);
    ASSERT_TRUE(lexer.LoadMemory(text, int(sizeof(text) - 1), "broken.dict"));
    arUtility::arDictionary dictionary;
    EXPECT_FALSE(dictionary.Load(lexer));
    ASSERT_EQ(console.warnings.size(), 1u);
    EXPECT_NE(console.warnings[0].find("broken.dict"), std::string::npos);
    EXPECT_NE(console.warnings[0].find("EOF without closing brace"), std::string::npos);
}

}  // namespace
