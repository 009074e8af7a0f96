// arPropertyRows: one table of rows drives binding, defaults, copies, reading
// and writing, each in its own order where the class has one; compound
// editors over fields, and rows their class reads and writes itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ve_lexer.h"
#include "support/memory_file.h"
#include "support/recording_console.h"
#include "utility/ar_editable.h"
#include "utility/ar_property_row.h"

using namespace arProperties;

namespace {

// Counts the calls of NextSerial. Tests compare it, or the serials made from it, before and after
// a step to see whether a default was made.
int seedsMade = 0;
// A default that is made anew at each call: 100, 101, 102 and so on. Its values depend on how many
// owners earlier tests created, so tests never expect a fixed number.
int NextSerial() { return 100 + seedsMade++; }

// Warns about a negative weight.
void WarnIfNegative(veLexer& lexer, const char* className, const char* keyword, const float& value) {
    // Only warns: the value has been read and is kept as it is.
    if (value < 0) lexer.Warning("%s: %s %g is negative", className, keyword, value);
}
// Reads and writes as a plain number, with the check added to reading.
constexpr arFileForm<float> weightForm = arFileForms::Checked(arFileForms::number, &WarnIfNegative);

}  // namespace

// The main subject of the tests: it has listeners, an array whose elements have a row each, a
// default that is made by a function, and offset, a field with a default and a file line that is
// not registered as a property.
class testRowOwner : public arUtility::arEditable {
public:
    AR_CLASS_TYPE(testRowOwner)
    AR_CLASS_CREATABLE(testRowOwner)

    void OnCreate() override {
        // Reset comes last, so the listener already hears the defaults being set. Tests that look
        // at changes therefore empty it first.
        rows.Bind(*this);
        weight.AddListener(this, &testRowOwner::WeightChanged);
        rows.Reset(*this);
    }
    bool Save(veFile& file) const override {
        rows.Write(*this, file);
        return file.Good();
    }
    // Keyword lines to the end of the text; false at an unknown keyword.
    bool Load(veLexer& lexer) override {
        veToken keyword;
        // The end of the text is the normal way out. A value that cannot be read is also recorded
        // in the lexer, so callers check HadError as well.
        while (lexer.ReadToken(keyword))
            if (!rows.Read(*this, keyword, lexer)) return false;
        return true;
    }
    std::string Saved() const {
        twMemoryFile file;
        EXPECT_TRUE(Save(file));
        return file.Text();
    }
    void WeightChanged(const float& oldValue, const float& newValue) {
        // std::to_string prints six decimals, hence expectations such as "0.500000 -> 0.750000".
        changes.push_back(std::to_string(oldValue) + " -> " + std::to_string(newValue));
    }

    arPropertyValue<veStr> label;
    arPropertyValue<float> weight;
    arPropertyValue<bool> hidden;
    arPropertyValue<int> counts[2];
    arPropertyValue<int> serial;
    // Its row has empty metadata and the bind order leaves it out, so it is reset, copied, read
    // and written but cannot be found in the property table.
    arPropertyValue<veVec2> offset;
    std::vector<std::string> changes;

    // One table serves all the instances; they are passed to it as arguments.
    static const arPropertyRows<testRowOwner> rows;
};
AR_REGISTER_CLASS(testRowOwner, arEditable)

// Metadata in one order, binding in another, writing in a third.
const arPropertyRows<testRowOwner> testRowOwner::rows{
    {
        {"label", {"edit", "A label.", "Test/Label"}, &testRowOwner::label, "none", "label", arFileForms::quoted},
        {"weight", {"slider", "A weight.", "Test/Weight"}, &testRowOwner::weight, 0.5f, "w", weightForm},
        {"hidden", {"check", "Hidden.", "Test/Hidden"}, &testRowOwner::hidden, false, "hidden", arFileForms::flag},
        {"count0",
         {"edit", "First count.", "Test/Count 0"},
         arElement<&testRowOwner::counts, 0>(),
         3,
         "count0",
         arFileForms::integer},
        {"count1",
         {"edit", "Second count.", "Test/Count 1"},
         arElement<&testRowOwner::counts, 1>(),
         4,
         "count1",
         arFileForms::integer},
        {"serial",
         {"edit", "Serial.", "Test/Serial", nullptr, "serialNumber"},
         &testRowOwner::serial,
         &NextSerial,
         "serial",
         arFileForms::unsignedInteger},
        {"offset", {}, &testRowOwner::offset, veVec2(0.25f, 0.5f), "offset", arFileForms::vector<veVec2>},
    },
    {"weight", "label", "hidden", "count0", "count1", "serial"},
    {"offset", "weight", "label", "hidden", "count1", "count0", "serial"},
};

// A compound editor over three properties, one line the class writes itself
// and a plain field.
class testCompoundOwner : public arUtility::arEditable {
public:
    // edge is the compound editor, and edgeOn and edgeSoftness are its fields. All three are
    // properties, while tally is a plain field.
    AR_CLASS_TYPE(testCompoundOwner)
    AR_CLASS_CREATABLE(testCompoundOwner)

    void OnCreate() override {
        // Binding comes before Reset, as in testRowOwner, so the defaults go into properties that
        // are already registered.
        rows.Bind(*this);
        rows.Reset(*this);
    }
    bool Save(veFile& file) const override {
        rows.Write(*this, file);
        return file.Good();
    }
    // The tests read single rows.
    bool Load(veLexer&) override { return false; }

    arPropertyValue<float> edge;
    arPropertyValue<bool> edgeOn;
    arPropertyValue<float> edgeSoftness;
    arPropertyValue<int> tally;

    static const arPropertyRows<testCompoundOwner> rows;
};
AR_REGISTER_CLASS(testCompoundOwner, arEditable)

const arMetaDataPair edgeFields[] = {{"enabled", "edgeOn"}, {"fuzziness", "edgeSoftness"}, {nullptr, nullptr}};
// The rows of edge and edgeSoftness have no keyword, so Read refuses them and Write passes over
// them, yet they are still bound, reset and copied. edgeFields ties the editor's field names to
// property names and ends with a null pair. No orders are given, so the order of the rows is used
// throughout.
const arPropertyRows<testCompoundOwner> testCompoundOwner::rows{{
    {"edge", {"compound", "An edge.", "Test/Edge", edgeFields}, &testCompoundOwner::edge, 1.5f},
    {"edgeOn", arFieldOf("edge"), &testCompoundOwner::edgeOn, false, "edgeOn", arFileForms::flag},
    {"edgeSoftness", arFieldOf("edge"), &testCompoundOwner::edgeSoftness, 0.25f},
    {"tally", {}, &testCompoundOwner::tally, 7, "tally", arFileForms::integer},
}};

// Tables found through the class registry: a private table, a subclass that
// only inherits it, and one with a table of its own.
class testDescribedBase : public arUtility::arEditable {
public:
    // Registered without a creation function: the description tests reach its table through
    // typeInfo and need no object.
    AR_CLASS_TYPE(testDescribedBase)

private:
    arPropertyValue<float> height;
    arPropertyValue<bool> hidden;
    arPropertyValue<int> serial;
    arPropertyValue<veStr> mode;
    // Private on purpose, to show that the registry finds the table where outside code could not
    // name it.
    static const arPropertyRows<testDescribedBase> propertyRows;
};
AR_REGISTER_TYPE(testDescribedBase, arEditable)

constexpr arFileForm<veStr> modeForm{arFileForms::quoted.read, arFileForms::quoted.write, nullptr,
                                     "\"up\" or \"down\""};
// mode has a description but no widget, and the bind order leaves it out, so it is a plain field.
// The write order puts it first although its row is last, which is how the description test can
// tell the two orders apart. Its form reads and writes like a quoted string and differs only in
// the text that describes it.
const arPropertyRows<testDescribedBase> testDescribedBase::propertyRows{
    {
        {"height",
         {"edit", "A height.", "Test/Height"},
         &testDescribedBase::height,
         1.5f,
         "height",
         arFileForms::number},
        {"hidden", {"check", "Hidden.", "Test/Hidden"}, &testDescribedBase::hidden, false, "hidden", arFileForms::flag},
        {"serial",
         {"edit", "Serial.", "Test/Serial"},
         &testDescribedBase::serial,
         &NextSerial,
         "serial",
         arFileForms::integer},
        {"mode", {nullptr, "A plain field."}, &testDescribedBase::mode, "up", "mode", modeForm},
    },
    {"height", "hidden", "serial"},
    {"mode", "height", "hidden", "serial"},
};

// Declares no table, so a query through its own type record must arrive at the one of
// testDescribedBase.
class testInheritsRows : public testDescribedBase {
public:
    AR_CLASS_TYPE(testInheritsRows)
};
AR_REGISTER_TYPE(testInheritsRows, testDescribedBase)

class testOwnRows : public testDescribedBase {
public:
    AR_CLASS_TYPE(testOwnRows)

private:
    arPropertyValue<veVec3> tint;
    // Hides the inherited table of the same name, so this class is described by its tint row
    // alone.
    static const arPropertyRows<testOwnRows> propertyRows;
};
// Together with the line below, this gives the class both a table and a free text about its file
// lines; the base class has no such text.
AR_REGISTER_TYPE(testOwnRows, testDescribedBase)
AR_DESCRIBE_FILE_LINES(testOwnRows, "Its own lines.")

const arPropertyRows<testOwnRows> testOwnRows::propertyRows{{
    {"tint",
     {"color", "A tint.", "Test/Tint"},
     &testOwnRows::tint,
     veVec3(1, 0.5f, 0),
     "tint",
     arFileForms::vector<veVec3>},
}};

namespace {

class PropertyRowsTest : public ::testing::Test {
protected:
    // Create runs OnCreate, so each test starts with an owner that is bound and holds its
    // defaults, and each start uses up one serial.
    void SetUp() override { owner = testRowOwner::Create(); }
    void TearDown() override { delete owner; }

    // Reads text into owner; the lexer's messages go to the console.
    bool Read(const std::string& text) {
        // Without this flag an unreadable value would stop the program. With it the error is only
        // recorded, which is why the result below also asks HadError.
        veLexer lexer(LexNoFatalErrors);
        if (!lexer.LoadMemory(text.data(), int(text.size()), "rows.txt")) return false;
        return owner->Load(lexer) && !lexer.HadError();
    }

    // Collects the warnings, so a test can look at their text.
    twRecordingConsole console;
    testRowOwner* owner = nullptr;
};

TEST_F(PropertyRowsTest, BindsInItsOrderAndMakesTheMetadataInRowOrder) {
    const arPropertyTable& table = owner->GetProperties();
    const std::vector<std::string> bound = {"weight", "label", "hidden", "count0", "count1", "serial"};
    ASSERT_EQ(table.Num(), int(bound.size()));
    for (int i = 0; i < table.Num(); ++i) EXPECT_EQ(table.GetName(i), bound[size_t(i)]);
    // Names are found without regard to case, and the row made for an array element leads to that
    // very element.
    EXPECT_EQ(table.Get<int>("COUNT1"), &owner->counts[1]);
    EXPECT_EQ(table.Find("offset"), nullptr);  // a plain field is no property

    // The serial's metadata is keyed apart and describes no instance.
    const veList<arPropertyInfo*>& infos = owner->GetPropertyInfos();
    // Six properties are bound but five infos are attached: the metadata of serial goes by the
    // name serialNumber, which no property has. The others follow the bind order, so weight is
    // first and count0 fourth.
    ASSERT_EQ(infos.Num(), 5);
    EXPECT_EQ(infos[0], &testRowOwner::rows.Info("weight"));
    EXPECT_EQ(infos[3], &testRowOwner::rows.Info("count0"));
    arPropertyInfo& serial = testRowOwner::rows.Info("serial");
    EXPECT_STREQ(serial.GetName(), "serialNumber");
    EXPECT_EQ(serial.FindInstance(owner), nullptr);
    EXPECT_NE(testRowOwner::rows.Info("weight").FindInstance(owner), nullptr);
    EXPECT_STREQ(testRowOwner::rows.Info("weight").GetTypeName(), "float");
    EXPECT_STREQ(testRowOwner::rows.Info("hidden").GetWidget(), "check");

    // Infos are listed newest first: made in row order, label's comes last.
    std::vector<std::string> order;
    // The walk starts at serial, the last of this table's rows with metadata. Tables made later in
    // the program lie ahead of it in the list and are passed by, and the path filter drops infos
    // of other classes further on.
    for (arPropertyInfo* info = &serial; info != nullptr; info = info->GetNext())
        if (std::string(info->GetUIPath()).rfind("Test/", 0) == 0) order.push_back(info->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"serialNumber", "count1", "count0", "hidden", "weight", "label"}));
}

TEST_F(PropertyRowsTest, WritesInItsOrderAndReadsBackWhatItWrote) {
    // Nothing is written for hidden while it is false. The serial is taken from the object because
    // its number depends on how many owners were made before.
    EXPECT_EQ(owner->Saved(), "offset ( 0.25 0.5 )\nw 0.5\nlabel \"none\"\ncount1 4\ncount0 3\nserial " +
                                  std::to_string(owner->serial.Get()) + "\n");

    // Keywords are accepted in any order and case, and several may share a line. The serial is
    // larger than an int can show as positive: 4000000000 is held as -294967296, and the unsigned
    // form turns it back into the same digits when writing.
    ASSERT_TRUE(Read("label \"rock face\" HIDDEN w 0.125 count0 7 count1 -2 serial 4000000000 offset ( 1 -0.5 )"));
    EXPECT_STREQ(owner->label.Get(), "rock face");
    EXPECT_TRUE(owner->hidden.Get());
    EXPECT_EQ(owner->counts[1].Get(), -2);
    const std::string saved = owner->Saved();
    EXPECT_EQ(saved,
              "offset ( 1 -0.5 )\nw 0.125\nlabel \"rock face\"\nhidden\ncount1 -2\ncount0 7\nserial 4000000000\n");

    // Loads the saved text into a fresh owner and saves that again; equal texts mean that nothing
    // is lost between writing and reading.
    testRowOwner* again = testRowOwner::Create();
    veLexer lexer(LexNoFatalErrors);
    ASSERT_TRUE(lexer.LoadMemory(saved.data(), int(saved.size()), "saved.txt"));
    EXPECT_TRUE(again->Load(lexer));
    EXPECT_EQ(again->Saved(), saved);
    delete again;
}

TEST_F(PropertyRowsTest, ReadingSetsThroughThePropertyAndRefusesWhatItCannotRead) {
    // Drops the change recorded when OnCreate set the default.
    owner->changes.clear();
    EXPECT_TRUE(Read("w 0.75"));
    EXPECT_EQ(owner->changes, (std::vector<std::string>{"0.500000 -> 0.750000"}));

    // A value that is no number is a lexer error and leaves the property alone.
    EXPECT_FALSE(Read("w heavy"));
    EXPECT_FLOAT_EQ(owner->weight.Get(), 0.75f);
    // An unknown keyword fails as well, without any lexer error being needed.
    EXPECT_FALSE(Read("colour 3"));

    // The form's check sees the value read and names the class.
    console.Clear();
    // A warning is no error, so the read still succeeds.
    EXPECT_TRUE(Read("w -1"));
    ASSERT_EQ(console.warnings.size(), 1u);
    EXPECT_NE(console.warnings[0].find("testRowOwner: w -1 is negative"), std::string::npos) << console.warnings[0];
}

TEST_F(PropertyRowsTest, ResetGoesThroughThePropertiesAndRemakesMadeDefaults) {
    // Moves four values off their defaults, so that Reset has something to restore.
    ASSERT_TRUE(Read("w 0.25 label \"x\" offset ( 3 3 ) count0 9"));
    int serialBefore = owner->serial.Get();
    owner->changes.clear();
    testRowOwner::rows.Reset(*owner);
    // One entry for weight, the only property with a listener, shows that Reset sets values
    // through the properties and not behind their backs.
    EXPECT_EQ(owner->changes, (std::vector<std::string>{"0.250000 -> 0.500000"}));
    EXPECT_STREQ(owner->label.Get(), "none");
    EXPECT_EQ(owner->offset.Get(), veVec2(0.25f, 0.5f));
    EXPECT_EQ(owner->counts[0].Get(), 3);
    // The function is called again at each reset, so the serial moves on by one and does not
    // return to its earlier value.
    EXPECT_EQ(owner->serial.Get(), serialBefore + 1);
}

TEST_F(PropertyRowsTest, CopyTakesValuesAndFlagsAndTellsNobody) {
    ASSERT_TRUE(Read("w 0.25 count1 8 offset ( 2 1 )"));
    // A flag on a property whose value is unchanged, to show that flags are copied along with
    // values.
    owner->label.SetReadOnly(true);
    testRowOwner* copy = testRowOwner::Create();
    // The copy has a listener of its own that heard its defaults. It is emptied so that only
    // notices caused by Copy could appear.
    copy->changes.clear();
    // The target comes first, the source second.
    testRowOwner::rows.Copy(*copy, *owner);
    // The weight went from 0.5 to 0.25 and still no change was reported: unlike Reset and Read,
    // Copy does not call listeners.
    EXPECT_TRUE(copy->changes.empty());
    EXPECT_FLOAT_EQ(copy->weight.Get(), 0.25f);
    EXPECT_EQ(copy->counts[1].Get(), 8);
    EXPECT_EQ(copy->offset.Get(), veVec2(2, 1));
    EXPECT_TRUE(copy->label.IsReadOnly());
    delete copy;
}

// An empty order means the order of the rows and passes the check. message is searched for in what
// the dying program prints.
struct MisdeclaredCase {
    const char* label;
    std::vector<const char*> bindOrder;
    std::vector<const char*> writeOrder;
    const char* message;
};

class MisdeclaredRows : public ::testing::TestWithParam<MisdeclaredCase> {};

// A table whose orders contradict its rows stops the program while it is made,
// so that a row left out of an order cannot go unwritten unnoticed.
TEST_P(MisdeclaredRows, StopTheProgramAsTheTableIsMade) {
    // In this style the child process starts the test program afresh and runs just this test,
    // which does not depend on the state of threads at the time of a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MisdeclaredCase& c = GetParam();
    // Built inside a lambda because EXPECT_DEATH runs its statement in a child process. The
    // metadata these rows would make therefore never reaches the lists that other tests walk.
    auto make = [&c] {
        arPropertyRows<testRowOwner> rows(
            {{"label",
              {"edit", "A label.", "Misdeclared/Label"},
              &testRowOwner::label,
              "",
              "label",
              arFileForms::quoted},
             {"weight",
              {"edit", "A weight.", "Misdeclared/Weight"},
              &testRowOwner::weight,
              0.0f,
              "w",
              arFileForms::number},
             {"offset", {}, &testRowOwner::offset, veVec2(), "offset", arFileForms::vector<veVec2>}},
            c.bindOrder, c.writeOrder);
    };
    EXPECT_DEATH(make(), c.message);
}

// The table has label, weight and the plain field offset, and each case breaks one rule.
// "PlainFieldBound" names a row that is no property, "PropertyNotBound" forgets label, and
// "RowNotWritten" forgets weight, with an empty bind order so that the check gets as far as the
// write order. The label becomes part of the test's name and so may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Orders, MisdeclaredRows,
    ::testing::Values(MisdeclaredCase{"UnknownName", {"weight", "colour"}, {}, "the bind order names 'colour'"},
                      MisdeclaredCase{"PlainFieldBound", {"weight", "offset"}, {}, "the bind order names 'offset'"},
                      MisdeclaredCase{"NamedTwice", {"weight", "weight"}, {}, "the bind order names 'weight'"},
                      MisdeclaredCase{"PropertyNotBound", {"weight"}, {}, "the bind order leaves a row out"},
                      MisdeclaredCase{"RowNotWritten", {}, {"offset", "label"}, "the write order leaves a row out"}),
    [](const ::testing::TestParamInfo<MisdeclaredCase>& info) { return std::string(info.param.label); });

TEST(PropertyRowsOfACompound, FieldsAreRegisteredByNameWithTheCompoundsMetadataOnly) {
    testCompoundOwner* owner = testCompoundOwner::Create();
    const arPropertyTable& table = owner->GetProperties();
    // edge, edgeOn and edgeSoftness; tally is a plain field and is not counted.
    EXPECT_EQ(table.Num(), 3);
    EXPECT_EQ(table.Get<float>("edgeSoftness"), &owner->edgeSoftness);
    EXPECT_EQ(table.Get<bool>("edgeOn"), &owner->edgeOn);
    // The two fields are registered as properties but bring no metadata of their own, so a tool
    // sees one editor and finds its parts through the field names.
    ASSERT_EQ(owner->GetPropertyInfos().Num(), 1);
    arPropertyInfo& compound = testCompoundOwner::rows.Info("edge");
    EXPECT_EQ(owner->GetPropertyInfos()[0], &compound);
    EXPECT_NE(compound.FindInstance(owner), nullptr);
    EXPECT_STREQ(compound.FindMetaData("fuzziness"), "edgeSoftness");
    EXPECT_FLOAT_EQ(owner->edgeSoftness.Get(), 0.25f) << "reset like any row";
    // Having no keyword keeps a row out of the file only: setting the property by name still
    // works.
    EXPECT_TRUE(owner->SetPropertyFromText("edgeSoftness", "0.75"));
    EXPECT_FLOAT_EQ(owner->edgeSoftness.Get(), 0.75f);
    delete owner;
}

TEST(PropertyRowsOfACompound, RowsWithoutKeywordAreLeftToTheirClassAndNamedRowsWriteInTheirOrder) {
    testCompoundOwner* owner = testCompoundOwner::Create();
    twRecordingConsole console;
    veLexer lexer(LexNoFatalErrors);
    const char text[] = "2.5 0.5";
    // The size leaves out the terminating zero of the array.
    ASSERT_TRUE(lexer.LoadMemory(text, int(sizeof(text) - 1), "rows.txt"));
    // The keyword is passed in by the caller, so the text holds only values. False tells the class
    // that it has to read this line itself.
    EXPECT_FALSE(testCompoundOwner::rows.Read(*owner, "edge", lexer));
    EXPECT_FALSE(testCompoundOwner::rows.Read(*owner, "edgeSoftness", lexer));
    // A flag is switched on by its keyword alone, so this succeeds although numbers are waiting in
    // the lexer.
    EXPECT_TRUE(testCompoundOwner::rows.Read(*owner, "EDGEON", lexer));
    EXPECT_TRUE(owner->edgeOn.Get());

    twMemoryFile all, named;
    ASSERT_TRUE(owner->Save(all));
    EXPECT_EQ(all.Text(), "edgeOn\ntally 7\n");
    // Rows named here are written in the order given. edgeSoftness has no keyword and leaves no
    // line even when it is named.
    testCompoundOwner::rows.Write(*owner, named, {"tally", "edgeSoftness", "edgeOn"});
    EXPECT_EQ(named.Text(), "tally 7\nedgeOn\n");

    // Differs from the default of 1.5, so the copy can have the value only from Copy.
    owner->edge.Set(9);
    testCompoundOwner* copy = testCompoundOwner::Create();
    testCompoundOwner::rows.Copy(*copy, *owner);
    EXPECT_FLOAT_EQ(copy->edge.Get(), 9) << "copied like any row";
    delete copy;
    delete owner;
}

TEST(PropertyRowsDescription, TheRegistryFindsEachClassesTableEvenPrivateAndInherited) {
    const arUtility::arTypeInfo& base = testDescribedBase::typeInfo;
    ASSERT_NE(base.GetPropertyRows(), nullptr);
    // The same pointer is expected, not just an equal table: the lookup goes on to the super-class
    // when a class has no table of its own.
    EXPECT_EQ(testInheritsRows::typeInfo.GetPropertyRows(), base.GetPropertyRows());
    ASSERT_NE(testOwnRows::typeInfo.GetPropertyRows(), nullptr);
    EXPECT_NE(testOwnRows::typeInfo.GetPropertyRows(), base.GetPropertyRows());
    // The root class has no table and nothing above it to ask, so the answer is null, which
    // callers must expect.
    EXPECT_EQ(arUtility::arClass::typeInfo.GetPropertyRows(), nullptr);
    EXPECT_STREQ(testOwnRows::typeInfo.GetFileLines(), "Its own lines.");
    EXPECT_EQ(base.GetFileLines(), nullptr);
}

TEST(PropertyRowsDescription, RowsComeInWriteOrderWithFormAndTheDefaultsLine) {
    const arPropertyRowsDescription& rows = *testDescribedBase::typeInfo.GetPropertyRows();
    ASSERT_EQ(rows.NumRows(), 4);
    // Taken before the loop, because describing the serial row must not call NextSerial and use up
    // a number.
    int seedsBefore = seedsMade;
    struct Expected {
        const char* keyword;
        const char* form;
        const char* defaultLine;
        bool made;
        const char* description;
    } expected[] = {
        {"mode", "\"up\" or \"down\"", "mode \"up\"", false, "A plain field."},
        {"height", "number", "height 1.5", false, "A height."},
        {"hidden", "flag (the keyword alone)", "", false, "Hidden."},
        {"serial", "integer", "", true, "Serial."},
    };
    for (int i = 0; i < rows.NumRows(); ++i) {
        arRowDescription row = rows.DescribeRow(i);
        // Adds the keyword to any failure below, so the row at fault can be told.
        SCOPED_TRACE(expected[i].keyword);
        EXPECT_STREQ(row.keyword, expected[i].keyword);
        EXPECT_STREQ(row.form.c_str(), expected[i].form);
        EXPECT_STREQ(row.defaultLine.c_str(), expected[i].defaultLine);
        EXPECT_EQ(row.defaultIsMade, expected[i].made);
        EXPECT_STREQ(row.description, expected[i].description);
    }
    EXPECT_EQ(seedsMade, seedsBefore) << "describing makes no default";
    // A vector's form shows one letter per component, and its default line has the layout that
    // Write uses, with spaces inside the brackets.
    arRowDescription tint = testOwnRows::typeInfo.GetPropertyRows()->DescribeRow(0);
    EXPECT_STREQ(tint.form.c_str(), "( x y z )");
    EXPECT_STREQ(tint.defaultLine.c_str(), "tint ( 1 0.5 0 )");
}

}  // namespace
