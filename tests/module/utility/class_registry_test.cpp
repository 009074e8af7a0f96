/*
 * Exercises the class registry with a few small classes that are registered at namespace scope,
 * before any test runs. Type records name their super-class by string, and IsType answers from the
 * tree built out of those names. Creation functions are kept per type name, so CreateInstance can
 * build an object from a string or warn with a close name. The registry is shared by all the tests
 * here, so those that try to register duplicates also check that nothing was changed by the
 * attempt.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/ve_exception.h"
#include "support/recording_console.h"
#include "utility/ar_class.h"
#include "utility/ar_dictionary.h"
#include "utility/ar_editable.h"

using arUtility::arClass;
using arUtility::arTypeInfo;

namespace {

// A small class tree:  arClass > testShape > testCircle > testRing
//                                          > testSquare
// and testLoose, whose super-class is not registered.
class testShape : public arClass {
public:
    AR_CLASS_TYPE(testShape)
};

// The class that can be both created by name and cloned. Its two fields record which hooks ran, so
// a test can tell a fresh object from a copy.
class testCircle : public testShape {
public:
    AR_CLASS_TYPE(testCircle)
    AR_CLASS_CREATABLE(testCircle)
    AR_CLASS_CLONEABLE(testCircle)

    void OnCreate() override { ++created; }
    // Keeps the address of the source for comparison. It runs after the fields were copied, so it
    // replaces the copied pointer with the real source.
    void OnCopy(const arClass& source) override { copiedFrom = &source; }

    int created = 0;
    const arClass* copiedFrom = nullptr;
};

// Adds neither a creation function nor a clone of its own, and serves as the deepest node of the
// tree.
class testRing : public testCircle {
public:
    AR_CLASS_TYPE(testRing)
};

class testSquare : public testShape {
public:
    AR_CLASS_TYPE(testSquare)
    AR_CLASS_CREATABLE(testSquare)
};

class testLoose : public arClass {
public:
    AR_CLASS_TYPE(testLoose)
};

// Classes with a creation function use AR_REGISTER_CLASS, the others AR_REGISTER_TYPE. The second
// argument is what places a type in the tree: testLoose derives from arClass in C++ but names
// testMissing, so it hangs in no known tree.
AR_REGISTER_TYPE(testShape, arClass)
AR_REGISTER_CLASS(testCircle, testShape)
AR_REGISTER_TYPE(testRing, testCircle)
AR_REGISTER_CLASS(testSquare, testShape)
AR_REGISTER_TYPE(testLoose, testMissing)

TEST(ClassRegistryTest, IsTypeFollowsTheTreeOfSuperClassNames) {
    testRing ring;
    testSquare square;
    testLoose loose;
    // The object is held by reference to arClass, so GetType has to find the real class at run
    // time. The row for loose against arClass is false although the C++ inheritance exists,
    // because the registered names decide.
    struct Case {
        const arClass& object;
        const arTypeInfo& type;
        bool expected;
    } cases[] = {
        {ring, testRing::typeInfo, true},      {ring, testCircle::typeInfo, true},  {ring, testShape::typeInfo, true},
        {ring, arClass::typeInfo, true},       {ring, testSquare::typeInfo, false}, {square, testShape::typeInfo, true},
        {square, testCircle::typeInfo, false}, {square, testRing::typeInfo, false}, {loose, arClass::typeInfo, false},
        {loose, testLoose::typeInfo, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object.IsType(c.type), c.expected) << c.object.GetType().GetName() << " as " << c.type.GetName();

    // A type is not one of its own sub-classes: the relation holds upwards only.
    testCircle circle;
    EXPECT_FALSE(circle.IsType(testRing::typeInfo));
    testShape shape;
    EXPECT_FALSE(shape.IsType(testCircle::typeInfo));
}

TEST(ClassRegistryTest, IsTypeKnowsTheSystemClasses) {
    arUtility::arDictionary dictionary;
    EXPECT_TRUE(dictionary.IsType(arUtility::arSerializable::typeInfo));
    EXPECT_FALSE(dictionary.IsType(arUtility::arMetaData::typeInfo));
    // Looked up by name, which also shows that the system classes are registered under their plain
    // names.
    const arTypeInfo* editable = arTypeInfo::FindType("arEditable", true);
    ASSERT_NE(editable, nullptr);
    EXPECT_TRUE(editable->IsType(arUtility::arMetaData::typeInfo));
    EXPECT_FALSE(arUtility::arMetaData::typeInfo.IsType(*editable));
    EXPECT_EQ(editable->GetSuper(), &arUtility::arMetaData::typeInfo);
}

TEST(ClassRegistryTest, RecordsRegisteredLaterAreNumberedOnTheNextQuery) {
    testCircle circle;
    EXPECT_TRUE(circle.IsType(testShape::typeInfo));  // numbers the tree
    // Allocated once and never freed, because the record stays in the registry. Being static, it
    // also survives a repeated run of the test, where a second record of the same name would
    // throw.
    static arTypeInfo* late = new arTypeInfo("testLate", "testCircle");
    EXPECT_TRUE(late->IsType(testShape::typeInfo));
    EXPECT_FALSE(circle.IsType(*late));
}

TEST(ClassRegistryTest, FindTypeIsCaseSensitiveAndThrowsUnlessSilent) {
    EXPECT_EQ(arTypeInfo::FindType("testCircle", true), &testCircle::typeInfo);
    EXPECT_EQ(arTypeInfo::FindType("testcircle", true), nullptr);
    twRecordingConsole console;
    try {
        arTypeInfo::FindType("noSuchType", false);
        FAIL() << "expected veException";
    } catch (const veException& error) {
        EXPECT_STREQ(error.GetError(), "Unknown type noSuchType");
    }
    // An unknown type is reported by the exception alone, with no warning beside it.
    EXPECT_TRUE(console.warnings.empty());
}

TEST(ClassRegistryTest, DuplicateTypeNameThrowsAndIsNotRegistered) {
    int before = arTypeInfo::NumTypes();
    try {
        // The constructor itself throws, so no object exists and no destructor runs. The count and
        // the lookup below show that the failed record did not stay behind.
        arTypeInfo duplicate("testCircle", "arClass");
        FAIL() << "expected veException";
    } catch (const veException& error) {
        EXPECT_STREQ(error.GetError(), "Type 'testCircle' is already defined");
    }
    EXPECT_EQ(arTypeInfo::NumTypes(), before);
    EXPECT_EQ(arTypeInfo::FindType("testCircle", true), &testCircle::typeInfo);
}

TEST(ClassRegistryTest, DuplicateCreationFunctionThrowsAndKeepsTheFirst) {
    // Wraps a function returning testSquare* as one returning arClass*, the form in which creation
    // functions are stored. A testSquare maker is used so that a wrongly replaced function would
    // show in the type of the object made below.
    arUtility::arCreationFunction* callable =
        new arFunctions::arCallableCaller0<testSquare* (*)(), arClass*>(&testSquare::Create);
    try {
        arClass::RegisterCreationFunction("testCircle", callable);
        FAIL() << "expected veException";
    } catch (const veException& error) {
        EXPECT_STREQ(error.GetError(), "Type testCircle already has a creation function defined");
    }
    // The failed call also sets the caller's pointer to null, so there is nothing left here to
    // delete.
    EXPECT_EQ(callable, nullptr);
    arClass* made = arClass::CreateInstance("testCircle");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&made->GetType(), &testCircle::typeInfo);
    delete made;
}

TEST(ClassRegistryTest, CreateInstanceWarnsForNamesWithoutCreationFunction) {
    twRecordingConsole console;
    // Suggestions come from names that can be created. testShape is a registered type, but it has
    // no creation function, so it gets testSquare, three edits away. The last two have no name
    // near enough and get no suggestion.
    const std::pair<const char*, const char*> cases[] = {
        {"testcircle", "; did you mean 'testCircle'?"},
        {"testShape", "; did you mean 'testSquare'?"},
        {"arEditable", ""},
        {"unknownThing", ""},
    };
    for (const auto& [name, suggestion] : cases) {
        // One console collects for all the rows, so it is emptied to make the count of one warning
        // hold for each name.
        console.warnings.clear();
        EXPECT_EQ(arClass::CreateInstance(name), nullptr) << name;
        ASSERT_EQ(console.warnings.size(), 1u) << name;
        EXPECT_EQ(console.warnings[0],
                  "Type '" + std::string(name) + "' doesn't have a creation function defined" + suggestion);
    }
}

TEST(ClassRegistryTest, CreatedObjectsRunOnCreateAndClonesRunOnCopy) {
    arClass* made = arClass::CreateInstance("testCircle");
    auto* circle = static_cast<testCircle*>(made);
    EXPECT_EQ(circle->created, 1);
    EXPECT_EQ(circle->copiedFrom, nullptr);

    arClass* cloned = circle->Clone();
    auto* copy = static_cast<testCircle*>(cloned);
    EXPECT_EQ(&copy->GetType(), &testCircle::typeInfo);
    EXPECT_EQ(copy->copiedFrom, circle);
    EXPECT_EQ(copy->created, 1);  // copied with the object, OnCreate not run again
    delete cloned;
    delete made;

    // testSquare does not declare itself cloneable, and Clone then returns null instead of a
    // partial copy.
    testSquare square;
    EXPECT_EQ(square.Clone(), nullptr);
}

// Both classes expect the same 8 extra bytes on top of their own sizeof, so GetSize must use the
// size of the real class and not that of the base.
TEST(ClassRegistryTest, SizeIsTheObjectSizePlusTheExtraSize) {
    testCircle circle;
    EXPECT_EQ(circle.GetSize(), unsigned(sizeof(testCircle)) + 8u);
    arClass base;
    EXPECT_EQ(base.GetSize(), unsigned(sizeof(arClass)) + 8u);
}

TEST(CallableTest, ClonesOutliveTheOriginalAndCallTheSameMember) {
    struct Counter {
        int total = 0;
        // Weighting the first argument by ten makes the order visible: (1, 2) gives 12, while
        // swapped arguments would give 21.
        void Add(const int& a, const int& b) { total += a * 10 + b; }
    } counter;
    auto* callable = arFunctions::NewMemberCaller(&counter, &Counter::Add);
    auto* clone = callable->Clone();
    // Deleted before the clone is called, so a clone that leaned on it would fail. Counter itself
    // is not copied: the clone adds to the same object.
    delete callable;
    (*clone)(1, 2);
    EXPECT_EQ(counter.total, 12);
    delete clone;
}

}  // namespace
