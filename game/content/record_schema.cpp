/*
 * Turns a field kind into the readable name used for it in text.
 */
#include "game/content/record_schema.h"

namespace vela {

std::string_view FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Int: return "int";
        case FieldKind::UInt: return "uint";
        case FieldKind::Float: return "float";
        case FieldKind::Bool: return "bool";
        case FieldKind::String: return "string";
        case FieldKind::ListOfUInt: return "uint list";
        case FieldKind::ListOfInt: return "int list";
    }
    // Reached only by a value outside the enumerators, such as one cast from an int.
    return "?";
}

}  // namespace vela
