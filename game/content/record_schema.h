#pragma once
// The one description of each record type's fields: name and kind in storage
// order. The binary reader, the binary writer and the content compiler's CSV
// build and dump all walk this description, so they cannot drift apart.
//
// A record type lists its fields once:
//
//     static constexpr auto Fields() {
//         return std::tuple{Field{"num", &Route::num}, Field{"chapter", &Route::chapter}, ...};
//     }

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "game/content/packed_list.h"

namespace vela {

// The storage kinds of the table file format; stored values written out
// because tools print and compare them.
enum class FieldKind : int {
    Int = 0,       // 4 bytes, signed
    UInt = 1,      // 4 bytes, unsigned
    Float = 2,     // 4 bytes, IEEE 754 binary32
    Bool = 3,      // 1 byte, 0 = false
    String = 4,    // 7-bit-encoded length, then UTF-8 bytes
    ListOfUInt = 5,  // int count, then 4 bytes per element
    ListOfInt = 6,
};

template <class M>
constexpr FieldKind KindOfMember() {
    if constexpr (std::is_same_v<M, std::int32_t>) return FieldKind::Int;
    else if constexpr (std::is_same_v<M, std::uint32_t>) return FieldKind::UInt;
    else if constexpr (std::is_same_v<M, float>) return FieldKind::Float;
    else if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
    else if constexpr (std::is_same_v<M, std::string_view>) return FieldKind::String;
    else if constexpr (std::is_same_v<M, UIntList>) return FieldKind::ListOfUInt;
    else if constexpr (std::is_same_v<M, IntList>) return FieldKind::ListOfInt;
    else static_assert(sizeof(M) == 0, "record field of a type the table format cannot store");
}

template <class C, class M>
struct Field {
    std::string_view name;
    M C::*member;
    static constexpr FieldKind kind = KindOfMember<M>();
};
template <class C, class M>
Field(std::string_view, M C::*) -> Field<C, M>;

// Name and kind of one field, for code that works on any record type.
struct FieldInfo {
    std::string_view name;
    FieldKind kind;
};

// The field list of T as one constant, so walking it costs nothing at run
// time (the member offsets fold into the code).
template <class T>
inline constexpr auto kRecordFields = T::Fields();

template <class T>
constexpr std::size_t FieldCount() {
    return std::tuple_size_v<std::remove_cvref_t<decltype(kRecordFields<T>)>>;
}

template <class T>
constexpr std::array<FieldInfo, FieldCount<T>()> FieldInfos() {
    return std::apply(
        [](const auto&... f) { return std::array<FieldInfo, sizeof...(f)>{FieldInfo{f.name, f.kind}...}; },
        kRecordFields<T>);
}

// Calls fn(field, index) for each field in storage order while it answers
// true; answers whether every call did.
template <class T, class Fn>
constexpr bool ForEachField(Fn&& fn) {
    return std::apply(
        [&](const auto&... f) {
            std::size_t i = 0;
            return (fn(f, i++) && ...);
        },
        kRecordFields<T>);
}

// Bytes a record takes when its strings are empty and its lists have no
// elements (the whole record for types with only fixed fields).
constexpr std::size_t MinimumBytes(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
        case FieldKind::String: return 1;
        default: return 4;
    }
}

template <class T>
constexpr std::size_t MinimumRecordBytes() {
    std::size_t n = 0;
    for (const FieldInfo& f : FieldInfos<T>()) n += MinimumBytes(f.kind);
    return n;
}

std::string_view FieldKindName(FieldKind kind);

}  // namespace vela
