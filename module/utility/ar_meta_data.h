#pragma once
// arMetaData: an object with reflected properties. It holds the instance's
// property table and the descriptions (arPropertyInfo) of the properties it
// has bound. A class binds each of its properties in OnCreate and OnCopy,
// itself or through the table of its property rows (arPropertyRows, bound by
// arWithPropertyRows through BindRows):
//
//     void arNamed::OnCreate() { BindProperty(nameInfo, name, nameReference); }
#include <deque>

#include "lib/ve_list.h"
#include "lib/ve_str.h"
#include "utility/ar_property_info.h"
#include "utility/ar_property_table.h"
#include "utility/ar_serializable.h"

namespace arUtility {

class arMetaData : public arSerializable {
public:
    AR_CLASS_TYPE(arMetaData)

    arMetaData() = default;
    // A copy starts with no bound properties: its OnCopy binds its own values.
    arMetaData(const arMetaData& other) : arSerializable(other) {}
    arMetaData& operator=(const arMetaData&) = delete;
    // Leaves the instance maps of the infos it was bound to.
    ~arMetaData() override;

    // Registers value under the info's name in table (the instance's own table
    // unless given), binds reference to the handle, records this instance in
    // the info and the info in this instance. Returns the handle.
    template <typename T>
    arProperties::arPropertyHandle* BindProperty(arProperties::arPropertyTable& table,
                                                 arProperties::arPropertyInfo& info,
                                                 arProperties::arPropertyValue<T>& value,
                                                 arProperties::arPropertyReference& reference) {
        arProperties::arPropertyHandle* handle = table.Register(info.GetName(), value);
        reference.Bind(handle, info.GetName());
        AddInfo(info, reference);
        return handle;
    }
    // The same with a reference that the instance keeps itself.
    template <typename T>
    arProperties::arPropertyHandle* BindProperty(arProperties::arPropertyTable& table,
                                                 arProperties::arPropertyInfo& info,
                                                 arProperties::arPropertyValue<T>& value) {
        return BindProperty(table, info, value, ownReferences.emplace_back());
    }
    template <typename T>
    arProperties::arPropertyHandle* BindProperty(arProperties::arPropertyInfo& info,
                                                 arProperties::arPropertyValue<T>& value,
                                                 arProperties::arPropertyReference& reference) {
        return BindProperty(properties, info, value, reference);
    }

    arProperties::arPropertyTable& GetProperties() { return properties; }
    const arProperties::arPropertyTable& GetProperties() const { return properties; }
    // The infos of the bound properties, in binding order.
    const veList<arProperties::arPropertyInfo*>& GetPropertyInfos() const { return propertyInfos; }

    // Sets a property of the instance table from its text form (see arPropertyTable).
    bool SetPropertyFromText(const char* name, const char* text) { return properties.SetFromText(name, text); }
    veStr GetPropertyText(const char* name) const { return properties.GetAsText(name); }

protected:
    // Binds the properties of a class's rows in the instance table; a family
    // that does more at binding hides it with its own.
    template <typename Rows, typename Owner>
    void BindRows(const Rows& rows, Owner& owner) {
        rows.Bind(owner);
    }

private:
    void AddInfo(arProperties::arPropertyInfo& info, arProperties::arPropertyReference& reference);

    veList<arProperties::arPropertyInfo*> propertyInfos{16};
    std::deque<arProperties::arPropertyReference> ownReferences;  // a deque never moves what it holds
    arProperties::arPropertyTable properties;
};

}  // namespace arUtility
