/*
 * Gives the abstract arSerializable its type record, with arClass as super-class.
 */
#include "utility/ar_serializable.h"

namespace arUtility {

AR_REGISTER_TYPE(arSerializable, arClass)

}  // namespace arUtility
