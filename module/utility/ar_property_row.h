#pragma once
// arPropertyRows<Owner>: a class's properties as one table with a row per
// property, holding all the class says about it — its name, its editor
// metadata, the member that holds it, its default, and its keyword and form in
// the class's text block. Binding, resetting, copying, reading and writing walk
// the table, so a property is added as its member plus its row:
//
//     const arPropertyRows<arImageRenderer> arImageRenderer::propertyRows{{
//         {"projectionAngle",
//          {"edit", "Direction to sideways project from. [ Angle ]", "Properties/Image Renderer/Projection Angle"},
//          &arImageRenderer::projectionAngle, 0.0f, "projectionAngle", arFileForms::number},
//     }};
//
// The table is a static member of its class, so that its rows may name private
// members. It makes the rows' arPropertyInfos in row order: the order editors
// meet the metadata in. Where a class binds or writes its properties in another
// order, the table takes that order as a list of row names.
//
// A row without editor metadata is a plain field of the text block: it is
// reset, copied, read and written, but not bound as a property. A row that is
// a field of another property's compound editor (arFieldOf) is registered by
// its name, without metadata of its own. A row without keyword is a property
// outside what the table reads and writes: its class reads and writes it
// itself (a line that carries two properties, a count kept by the class).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <type_traits>
#include <variant>
#include <vector>

#include "lib/text_utilities.h"
#include "lib/ve_str.h"
#include "lib/ve_vector.h"
#include "utility/ar_file_form.h"
#include "utility/ar_meta_data.h"
#include "utility/ar_property_info.h"
#include "utility/ar_property_rows_description.h"
#include "utility/ar_property_table.h"
#include "utility/ar_property_value.h"

class veFile;
class veLexer;

namespace arProperties {

// What an editor is told about a property (arPropertyInfo without the name and
// the type code, which come from the row).
struct arPropertyMetaData {
    const char* widget = nullptr;  // null: the row is a plain field, not a property
    const char* description = nullptr;
    const char* uiPath = nullptr;
    const arMetaDataPair* extra = nullptr;
    // The name editors find the metadata by, when it is not the property's own.
    // Such metadata describes no instance: the property is registered by its
    // name alone.
    const char* keyedAs = nullptr;
    // The property whose compound editor shows this one as a field: this one
    // is registered by its name alone, with no metadata of its own.
    const char* fieldOf = nullptr;
};

// The metadata of a field of a compound editor; the description is for the
// reference of the file formats only.
inline arPropertyMetaData arFieldOf(const char* compound, const char* description = nullptr) {
    arPropertyMetaData metaData;
    metaData.fieldOf = compound;
    metaData.description = description;
    return metaData;
}

// Element index of an array member, as the place of a row:
//     arElement<&arRootNode::detailTextures, 2>()
template <auto array, int index>
struct arElement {
    template <typename Owner>
    static auto In(Owner& owner) -> decltype((owner.*array)[index]) {
        return (owner.*array)[index];
    }
};

// Where a row's value lives in its owner: a member, or an element of an array member.
template <typename Owner, typename T>
class arPropertyPlace {
public:
    arPropertyPlace(arPropertyValue<T> Owner::*member) : member(member) {}
    template <auto array, int index>
    arPropertyPlace(arElement<array, index>)
        : element(&arElement<array, index>::template In<Owner>),
          constElement(&arElement<array, index>::template In<const Owner>) {}

    arPropertyValue<T>& In(Owner& owner) const { return member != nullptr ? owner.*member : element(owner); }
    const arPropertyValue<T>& In(const Owner& owner) const {
        return member != nullptr ? owner.*member : constElement(owner);
    }

private:
    arPropertyValue<T> Owner::*member = nullptr;
    arPropertyValue<T>& (*element)(Owner&) = nullptr;
    const arPropertyValue<T>& (*constElement)(const Owner&) = nullptr;
};

// A row's default: a value, or a function that gives one at every reset.
template <typename T>
class arPropertyDefault {
public:
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U, T>>>
    arPropertyDefault(const U& value) : value(value) {}
    arPropertyDefault(T (*make)()) : make(make) {}

    T Get() const { return make != nullptr ? make() : value; }
    // Whether the default is made anew at every reset rather than fixed.
    bool IsMade() const { return make != nullptr; }

private:
    T value{};
    T (*make)() = nullptr;
};

// How a value of a form stands after its keyword, for a reference of the
// formats: the form's own name, else one for its value type.
template <typename T>
veStr arFormName(const arFileForm<T>& form) {
    return form.name != nullptr ? veStr(form.name) : arValueFormName(form);
}
inline veStr arValueFormName(const arFileForm<int>&) { return "integer"; }
inline veStr arValueFormName(const arFileForm<float>&) { return "number"; }
inline veStr arValueFormName(const arFileForm<bool>& form) {
    return form.write("k", false).IsEmpty() ? "flag (the keyword alone)" : "0 or 1";
}
inline veStr arValueFormName(const arFileForm<veStr>&) { return "\"text\""; }
inline veStr arValueFormName(const arFileForm<veVec2>&) { return "( x y )"; }
inline veStr arValueFormName(const arFileForm<veVec3>&) { return "( x y z )"; }
inline veStr arValueFormName(const arFileForm<veVec4>&) { return "( x y z w )"; }

template <typename T>
struct arNonDeducedType {
    using Type = T;
};
template <typename T>
using arNonDeduced = typename arNonDeducedType<T>::Type;

template <typename Owner>
class arPropertyRow {
public:
    // The value type comes from the form; the place and the default must agree with it.
    template <typename T>
    arPropertyRow(const char* name, const arPropertyMetaData& metaData, arNonDeduced<arPropertyPlace<Owner, T>> place,
                  arNonDeduced<arPropertyDefault<T>> defaultValue, const char* keyword, const arFileForm<T>& form)
        : name(name), metaData(metaData), keyword(keyword), field(Field<T>{place, defaultValue, &form}) {}
    // A property its class reads and writes itself; the value type comes from
    // the default.
    template <typename T>
    arPropertyRow(const char* name, const arPropertyMetaData& metaData, arNonDeduced<arPropertyPlace<Owner, T>> place,
                  const T& defaultValue)
        : name(name), metaData(metaData), keyword(nullptr), field(Field<T>{place, defaultValue, nullptr}) {}

    const char* GetName() const { return name; }
    // Null for a row its class reads and writes itself.
    const char* GetKeyword() const { return keyword; }
    bool IsProperty() const { return metaData.widget != nullptr || metaData.fieldOf != nullptr; }
    // Whether the row has metadata of its own for editors.
    bool HasInfo() const { return metaData.widget != nullptr; }
    const arPropertyMetaData& GetMetaData() const { return metaData; }
    // The type code of the value.
    int GetType() const {
        return std::visit([](const auto& field) { return field.typeCode; }, this->field);
    }

    // Registers the value in table under the row's name and binds its
    // metadata, info, to it on the owner, unless the metadata is keyed apart
    // or the row is a field of a compound (info is then null).
    void Bind(Owner& owner, arPropertyTable& table, arPropertyInfo* info) const {
        std::visit(
            [&](const auto& field) {
                auto& value = field.place.In(owner);
                if (metaData.keyedAs != nullptr || info == nullptr)
                    table.Register(name, value);
                else
                    owner.BindProperty(table, *info, value);
            },
            field);
    }
    void Reset(Owner& owner) const {
        std::visit([&](const auto& field) { field.place.In(owner).Set(field.defaultValue.Get()); }, field);
    }
    void Copy(Owner& owner, const Owner& source) const {
        std::visit([&](const auto& field) { field.place.In(owner).CopyFrom(field.place.In(source)); }, field);
    }
    // Reads the value after the keyword and sets it through the property.
    void Read(Owner& owner, veLexer& lexer) const {
        std::visit(
            [&](const auto& field) {
                typename std::decay_t<decltype(field)>::ValueType value;
                if (!field.form->read(lexer, value)) return;
                field.place.In(owner).Set(value);
                if (field.form->check != nullptr) field.form->check(lexer, owner.GetType().GetName(), keyword, value);
            },
            field);
    }
    // Writes the value's line, if any, at the file's indentation; nothing for
    // a row without keyword.
    void Write(const Owner& owner, veFile& file) const {
        if (keyword == nullptr) return;
        veStr line =
            std::visit([&](const auto& field) { return field.form->write(keyword, field.place.In(owner)); }, field);
        if (!line.IsEmpty()) arTextUtilities::Write(&file, line, true);
    }
    // The row for a reference of the formats: its default's line as a tree
    // file writes it, without the line feed.
    arRowDescription Describe() const {
        arRowDescription description;
        description.name = name;
        description.keyword = keyword;
        description.description = metaData.description;
        description.uiPath = metaData.uiPath;
        std::visit(
            [&](const auto& field) {
                if (field.form == nullptr) return;
                description.form = arFormName(*field.form);
                description.defaultIsMade = field.defaultValue.IsMade();
                if (description.defaultIsMade) return;
                description.defaultLine = field.form->write(keyword, field.defaultValue.Get());
                description.defaultLine.StripTrailing('\n');
            },
            field);
        return description;
    }
    // Calls visit with the owner's value (an arPropertyValue<T>&).
    template <typename Visitor>
    void Visit(Owner& owner, Visitor& visit) const {
        std::visit([&](const auto& field) { visit(field.place.In(owner)); }, field);
    }

private:
    template <typename T>
    struct Field {
        using ValueType = T;
        static constexpr int typeCode = arPropertyValue<T>::typeCode;
        arPropertyPlace<Owner, T> place;
        arPropertyDefault<T> defaultValue;
        const arFileForm<T>* form;
    };

    const char* name;
    arPropertyMetaData metaData;
    const char* keyword;
    std::variant<Field<int>, Field<float>, Field<bool>, Field<veStr>, Field<veVec2>, Field<veVec3>, Field<veVec4>>
        field;
};

template <typename Owner>
class arPropertyRows : public arPropertyRowsDescription {
public:
    using Row = arPropertyRow<Owner>;

    // The rows in the order their metadata is made; binding and writing follow
    // the orders of row names when given, the row order otherwise. A given order
    // names every property (for binding) or every row (for writing) once.
    arPropertyRows(std::initializer_list<Row> rows, const std::vector<const char*>& bindOrder = {},
                   const std::vector<const char*>& writeOrder = {})
        : rows(rows) {
        for (const Row& row : this->rows) infos.push_back(MakeInfo(row));
        std::vector<int> properties, everything;
        for (int i = 0; i < int(this->rows.size()); ++i) {
            if (this->rows[size_t(i)].IsProperty()) properties.push_back(i);
            everything.push_back(i);
        }
        this->bindOrder = Ordered(bindOrder, properties, "bind");
        this->writeOrder = Ordered(writeOrder, everything, "write");
    }
    arPropertyRows(const arPropertyRows&) = delete;
    arPropertyRows& operator=(const arPropertyRows&) = delete;

    int NumRows() const override { return int(writeOrder.size()); }
    arRowDescription DescribeRow(int index) const override {
        return rows[size_t(writeOrder[size_t(index)])].Describe();
    }

    // Registers every property in table (the owner's own property table unless
    // given) and binds its metadata, in bind order.
    void Bind(Owner& owner, arPropertyTable& table) const {
        for (int i : bindOrder) rows[size_t(i)].Bind(owner, table, infos[size_t(i)]);
    }
    void Bind(Owner& owner) const { Bind(owner, owner.GetProperties()); }
    // Sets every row to its default through its property, in row order.
    void Reset(Owner& owner) const {
        for (const Row& row : rows) row.Reset(owner);
    }
    // Gives every row the flags and value of source's, telling nobody.
    void Copy(Owner& owner, const Owner& source) const {
        for (const Row& row : rows) row.Copy(owner, source);
    }
    // Reads the value of the row whose keyword is keyword, in any letter case;
    // false when no row has it.
    bool Read(Owner& owner, const char* keyword, veLexer& lexer) const {
        for (const Row& row : rows)
            if (row.GetKeyword() != nullptr && veStr::Icmp(row.GetKeyword(), keyword) == 0) {
                row.Read(owner, lexer);
                return true;
            }
        return false;
    }
    // Writes the rows' lines at the file's indentation, in write order.
    void Write(const Owner& owner, veFile& file) const {
        for (int i : writeOrder) rows[size_t(i)].Write(owner, file);
    }
    // Writes the lines of the named rows, in the order named: for a class
    // whose own lines come between some of its rows'.
    void Write(const Owner& owner, veFile& file, std::initializer_list<const char*> names) const {
        for (const char* name : names) rows[size_t(IndexOfRow(name))].Write(owner, file);
    }
    // Calls visit with every property's value (an arPropertyValue<T>&), in bind order.
    template <typename Visitor>
    void VisitProperties(Owner& owner, Visitor visit) const {
        for (int i : bindOrder) rows[size_t(i)].Visit(owner, visit);
    }
    // The metadata of the named property, for what is filled in at run time.
    arPropertyInfo& Info(const char* name) const {
        int index = IndexOf(name);
        if (index < 0 || infos[size_t(index)] == nullptr)
            Misdeclared(veStr::Formatted("'%s' names no property of the table", name));
        return *infos[size_t(index)];
    }

private:
    arPropertyInfo* MakeInfo(const Row& row) {
        if (!row.HasInfo()) return nullptr;
        const arPropertyMetaData& metaData = row.GetMetaData();
        const char* infoName = metaData.keyedAs != nullptr ? metaData.keyedAs : row.GetName();
        return &ownInfos.emplace_back(metaData.widget, row.GetType(), metaData.description, metaData.uiPath, infoName,
                                      metaData.extra);
    }

    // The row indexes the names give, which must be all of expected, once each.
    std::vector<int> Ordered(const std::vector<const char*>& names, const std::vector<int>& expected,
                             const char* order) const {
        if (names.empty()) return expected;
        std::vector<int> ordered;
        for (const char* name : names) {
            int index = IndexOf(name);
            bool mayName = std::find(expected.begin(), expected.end(), index) != expected.end();
            if (!mayName || std::find(ordered.begin(), ordered.end(), index) != ordered.end())
                Misdeclared(
                    veStr::Formatted("the %s order names '%s': no row it may name, or one named before", order, name));
            ordered.push_back(index);
        }
        if (ordered.size() != expected.size()) Misdeclared(veStr::Formatted("the %s order leaves a row out", order));
        return ordered;
    }
    int IndexOfRow(const char* name) const {
        int index = IndexOf(name);
        if (index < 0) Misdeclared(veStr::Formatted("'%s' names no row of the table", name));
        return index;
    }
    int IndexOf(const char* name) const {
        for (size_t i = 0; i < rows.size(); ++i)
            if (veStr::Cmp(rows[i].GetName(), name) == 0) return int(i);
        return -1;
    }
    // A table that contradicts itself is a fault of the program, found while
    // static objects are made, before there is a console to tell.
    [[noreturn]] static void Misdeclared(const veStr& message) {
        std::fprintf(stderr, "arPropertyRows: %s\n", message.c_str());
        std::abort();
    }

    std::vector<Row> rows;
    std::deque<arPropertyInfo> ownInfos;  // a deque never moves what it holds
    std::vector<arPropertyInfo*> infos;   // per row, null for a plain field
    std::vector<int> bindOrder;
    std::vector<int> writeOrder;
};

}  // namespace arProperties
