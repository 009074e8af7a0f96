// arWithPropertyRows: a class with rows writes none of their lifecycle. The
// template binds and resets each class's rows after its base's at creation,
// copies and binds them on a clone, goes through the family's binding hook,
// and (arWithKeywordRows) chains the keyword handlers base first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ve_lexer.h"
#include "support/memory_file.h"
#include "utility/ar_editable.h"
#include "utility/ar_property_row.h"
#include "utility/ar_with_property_rows.h"

using namespace arProperties;

namespace {

int serialsMade = 0;
int NextSerial() { return 500 + serialsMade++; }

}  // namespace

// The head of a family of keyword lines: its own handlers over its own rows,
// and a binding hook that records the tables it binds.
class testKeywordHead : public arUtility::arWithPropertyRows<testKeywordHead, arUtility::arEditable> {
public:
    AR_CLASS_TYPE(testKeywordHead)

    testKeywordHead() = default;
    // Copies no property: the clone's OnCopy does.
    testKeywordHead(const testKeywordHead& source) : arWithPropertyRows(source) {}

    virtual void ResetToDefaults() { propertyRows.Reset(*this); }
    virtual bool LoadKeyword(const veToken& keyword, veLexer& lexer) {
        return propertyRows.Read(*this, keyword, lexer);
    }
    virtual void SaveKeywords(veFile& file) const { propertyRows.Write(*this, file); }
    bool Save(veFile& file) const override {
        SaveKeywords(file);
        return file.Good();
    }
    // Keyword lines to the end of the text; false at an unknown keyword.
    bool Load(veLexer& lexer) override {
        veToken keyword;
        while (lexer.ReadToken(keyword))
            if (!LoadKeyword(keyword, lexer)) return false;
        return true;
    }

    arPropertyValue<float> weight;
    std::vector<int> boundTables;  // the number of rows of each table bound, in order

protected:
    template <typename Owner>
    void BindRows(const arPropertyRows<Owner>& rows, Owner& owner) {
        rows.Bind(owner);
        boundTables.push_back(rows.NumRows());
    }

private:
    static const arPropertyRows<testKeywordHead> propertyRows;
};
AR_REGISTER_TYPE(testKeywordHead, arEditable)

const arPropertyRows<testKeywordHead> testKeywordHead::propertyRows{{
    {"weight",
     {"edit", "Weight.", "Test/Keywords/Weight"},
     &testKeywordHead::weight,
     0.5f,
     "weight",
     arFileForms::number},
}};

class testKeywordLeaf : public arUtility::arWithKeywordRows<testKeywordLeaf, testKeywordHead> {
public:
    AR_CLASS_TYPE(testKeywordLeaf)
    AR_CLASS_CREATABLE(testKeywordLeaf)
    AR_CLASS_CLONEABLE(testKeywordLeaf)

    std::string Saved() const {
        twMemoryFile file;
        EXPECT_TRUE(Save(file));
        return file.Text();
    }

    arPropertyValue<veStr> label;
    arPropertyValue<int> serial;

private:
    static const arPropertyRows<testKeywordLeaf> propertyRows;
};
AR_REGISTER_CLASS(testKeywordLeaf, testKeywordHead)

const arPropertyRows<testKeywordLeaf> testKeywordLeaf::propertyRows{{
    {"label", {"edit", "Label.", "Test/Keywords/Label"}, &testKeywordLeaf::label, "none", "label", arFileForms::quoted},
    {"serial",
     {"edit", "Serial.", "Test/Keywords/Serial"},
     &testKeywordLeaf::serial,
     &NextSerial,
     "serial",
     arFileForms::integer},
}};

namespace {

bool Read(testKeywordLeaf& leaf, const std::string& text) {
    veLexer lexer(LexNoFatalErrors);
    return lexer.LoadMemory(text.data(), int(text.size()), "leaf.txt") && leaf.Load(lexer) && !lexer.HadError();
}

std::vector<std::string> BoundNames(const testKeywordLeaf& leaf) {
    std::vector<std::string> names;
    for (int i = 0; i < leaf.GetProperties().Num(); ++i) names.push_back(leaf.GetProperties().GetName(i));
    return names;
}

TEST(WithPropertyRowsTest, CreationBindsEachTableAfterItsBaseAndMakesEachDefaultOnce) {
    int serialsBefore = serialsMade;
    testKeywordLeaf* leaf = testKeywordLeaf::Create();
    EXPECT_EQ(leaf->boundTables, (std::vector<int>{1, 2}));  // through the family's hook
    EXPECT_EQ(BoundNames(*leaf), (std::vector<std::string>{"weight", "label", "serial"}));
    EXPECT_EQ(serialsMade, serialsBefore + 1);
    EXPECT_EQ(leaf->Saved(), "weight 0.5\nlabel \"none\"\nserial " + std::to_string(leaf->serial.Get()) + "\n");
    // The reference of the formats still finds each class's own table.
    EXPECT_EQ(testKeywordLeaf::typeInfo.GetPropertyRows()->NumRows(), 2);
    EXPECT_EQ(testKeywordHead::typeInfo.GetPropertyRows()->NumRows(), 1);
    delete leaf;
}

TEST(WithPropertyRowsTest, KeywordHandlersTakeTheBaseRowsFirst) {
    testKeywordLeaf* leaf = testKeywordLeaf::Create();
    ASSERT_TRUE(Read(*leaf, "LABEL \"rock\" serial 7 weight 2"));
    EXPECT_EQ(leaf->Saved(), "weight 2\nlabel \"rock\"\nserial 7\n");
    EXPECT_FALSE(Read(*leaf, "colour 3"));

    leaf->ResetToDefaults();
    EXPECT_FLOAT_EQ(leaf->weight.Get(), 0.5f);
    EXPECT_STREQ(leaf->label.Get(), "none");
    EXPECT_EQ(leaf->serial.Get(), serialsMade - 1 + 500);
    delete leaf;
}

TEST(WithPropertyRowsTest, CloneTakesTheValuesAndBindsItsOwn) {
    testKeywordLeaf* leaf = testKeywordLeaf::Create();
    ASSERT_TRUE(Read(*leaf, "weight 3 label \"copied\" serial 9"));
    leaf->label.SetReadOnly(true);
    int serialsBefore = serialsMade;
    auto* copy = static_cast<testKeywordLeaf*>(leaf->Clone());
    EXPECT_EQ(serialsMade, serialsBefore);  // nothing reset
    EXPECT_EQ(copy->Saved(), leaf->Saved());
    EXPECT_TRUE(copy->label.IsReadOnly());
    EXPECT_EQ(copy->boundTables, (std::vector<int>{1, 2}));
    EXPECT_EQ(BoundNames(*copy), BoundNames(*leaf));
    EXPECT_EQ(copy->GetProperties().Get<veStr>("label"), &copy->label);
    EXPECT_EQ(copy->GetProperties().Get<float>("weight"), &copy->weight);
    delete leaf;
    delete copy;
}

}  // namespace
