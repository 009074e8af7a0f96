/*
 * Keeps both sides of a binding in step, so that no info still points to an object once it is
 * destroyed.
 */
#include "utility/ar_meta_data.h"

namespace arUtility {

AR_REGISTER_TYPE(arMetaData, arSerializable)

arMetaData::~arMetaData() {
    for (arProperties::arPropertyInfo* info : propertyInfos) info->UnbindInstance(this);
}

void arMetaData::AddInfo(arProperties::arPropertyInfo& info, arProperties::arPropertyReference& reference) {
    info.BindInstance(this, &reference);
    // Rebinding replaces the reference without listing the info twice.
    if (propertyInfos.FindIndex(&info) < 0) propertyInfos.Append(&info);
}

}  // namespace arUtility
