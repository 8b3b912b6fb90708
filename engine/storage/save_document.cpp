/*
 * Turns save documents into bytes and back, and keeps the keyed values in a map. Parse hands the
 * body to a BodyParser, which walks it once from front to back and stops at the first thing that
 * does not fit. Serialize writes the layout the parser reads, so a change to one needs the same
 * change in the other. Record lists stay encoded: their fields are stepped over to check them, and
 * the bytes are kept for DecodeRecords.
 */
#include "engine/storage/save_document.h"

#include <set>

#include "engine/storage/wire.h"

namespace orin::storage {

std::string_view ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Int: return "int";
        case ValueType::Bool: return "bool";
        case ValueType::Float: return "float";
        case ValueType::Long: return "long";
        case ValueType::String: return "string";
        case ValueType::IntList: return "int list";
        case ValueType::RecordList: return "record list";
    }
    return "unknown type";
}

// kByIndex must list the types in the order of SaveValue's alternatives, since the variant's index
// picks the entry. Serialize relies on the answer when it calls std::get.
ValueType TypeOf(const SaveValue& value) {
    static constexpr ValueType kByIndex[] = {ValueType::Int,    ValueType::Bool,
                                             ValueType::Float,  ValueType::Long,
                                             ValueType::String, ValueType::IntList,
                                             ValueType::RecordList};
    return kByIndex[value.index()];
}

namespace {

// Treats Int and String as the ends of the scalar range, so the other scalar types have to be
// numbered between them. Used for record fields, which may not be lists.
bool IsScalar(std::uint8_t tag) {
    return tag >= static_cast<std::uint8_t>(ValueType::Int) &&
           tag <= static_cast<std::uint8_t>(ValueType::String);
}

// Keys and strings are read as views into the body and copied when stored, so the body must
// outlive the parser but not the document.
class BodyParser {
public:
    explicit BodyParser(crypto::ByteView body) : m_body(body), m_r(body) {}

    std::optional<SaveDocument> Run(std::string* error) {
        SaveDocument doc;
        std::uint32_t count = 0;
        if (!m_r.U32(count)) return Fail(error, "no entry count");
        // The count needs no limit of its own: each entry uses up bytes, so too high a count fails
        // as cut short. Too low a count leaves bytes over, which the AtEnd check turns down.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string_view key;
            std::uint8_t tag = 0;
            if (!m_r.Str(key) || !m_r.U8(tag)) return Fail(error, "entry cut short");
            // Set would replace the earlier value without a word, so a repeated key is caught
            // before it.
            if (doc.Contains(key)) return Fail(error, "key '" + std::string(key) + "' twice");
            std::optional<SaveValue> value = ReadValue(tag);
            if (!value) return Fail(error, "bad value of key '" + std::string(key) + "'");
            doc.Set(key, std::move(*value));
        }
        if (!m_r.AtEnd()) return Fail(error, "bytes after the last entry");
        return doc;
    }

private:
    static std::optional<SaveDocument> Fail(std::string* error, std::string message) {
        if (error) *error = std::move(message);
        return std::nullopt;
    }

    std::optional<SaveValue> ReadValue(std::uint8_t tag) {
        switch (static_cast<ValueType>(tag)) {
            case ValueType::Int: {
                std::int32_t v = 0;
                if (!m_r.I32(v)) return std::nullopt;
                return SaveValue(v);
            }
            case ValueType::Bool: {
                std::uint8_t v = 0;
                if (!m_r.U8(v) || v > 1) return std::nullopt;
                return SaveValue(v == 1);
            }
            case ValueType::Float: {
                float v = 0;
                if (!m_r.F32(v)) return std::nullopt;
                return SaveValue(v);
            }
            case ValueType::Long: {
                std::int64_t v = 0;
                if (!m_r.I64(v)) return std::nullopt;
                return SaveValue(v);
            }
            case ValueType::String: {
                std::string_view v;
                if (!m_r.Str(v)) return std::nullopt;
                return SaveValue(std::string(v));
            }
            case ValueType::IntList: {
                std::uint32_t n = 0;
                // Checked before the vector is allocated: with 10 bytes left at most 2 numbers
                // fit, so a count of 3 fails here. After this the reads in the loop cannot run
                // short, which is why their results are not looked at.
                if (!m_r.U32(n) || n > m_r.remaining() / 4) return std::nullopt;
                std::vector<std::int32_t> list(n);
                for (auto& v : list) m_r.I32(v);
                return SaveValue(std::move(list));
            }
            case ValueType::RecordList: return ReadRecordList();
        }
        return std::nullopt;
    }

    std::optional<SaveValue> ReadRecordList() {
        RecordList list;
        std::string_view shape;
        std::uint8_t fieldCount = 0;
        // A list without fields is refused: its records would take no bytes, so a count in the
        // billions would pass and keep the loop below busy.
        if (!m_r.Str(shape) || !m_r.U8(fieldCount) || fieldCount == 0) return std::nullopt;
        list.shape = std::string(shape);
        std::set<std::string_view> names;
        for (std::uint8_t i = 0; i < fieldCount; ++i) {
            std::string_view name;
            std::uint8_t tag = 0;
            if (!m_r.Str(name) || !m_r.U8(tag) || !IsScalar(tag) || name.empty() ||
                !names.insert(name).second) {
                return std::nullopt;
            }
            list.fields.push_back({std::string(name), static_cast<ValueType>(tag)});
        }
        if (!m_r.U32(list.count)) return std::nullopt;
        // Every field takes at least one byte, so a forged count runs out of
        // bytes within the body's length.
        const std::size_t start = m_r.position();
        for (std::uint32_t n = 0; n < list.count; ++n) {
            for (const RecordField& field : list.fields) {
                if (!SkipScalar(field.type)) return std::nullopt;
            }
        }
        // Cuts out the bytes the loop stepped over. With an int and a string field, the record 7,
        // "ab" takes 4 + 4 + 2 = 10 bytes, so two such records give a payload of 20.
        const crypto::ByteView payload = m_body.subspan(start, m_r.position() - start);
        list.payload.assign(payload.begin(), payload.end());
        return SaveValue(std::move(list));
    }

    // Moves past one field value and checks what ReadSlot will rely on: a bool of 0 or 1, and a
    // string length that fits in the bytes left.
    bool SkipScalar(ValueType type) {
        switch (type) {
            case ValueType::Bool: {
                std::uint8_t b = 0;
                return m_r.U8(b) && b <= 1;
            }
            case ValueType::Int:
            case ValueType::Float: return m_r.Skip(4);
            case ValueType::Long: return m_r.Skip(8);
            case ValueType::String: {
                std::uint32_t n = 0;
                return m_r.U32(n) && m_r.Skip(n);
            }
            default: return false;
        }
    }

    crypto::ByteView m_body;
    wire::Reader m_r;
};

}  // namespace

std::optional<SaveDocument> SaveDocument::Parse(crypto::ByteView body, std::string* error) {
    return BodyParser(body).Run(error);
}

crypto::Bytes SaveDocument::Serialize() const {
    crypto::Bytes out;
    wire::Writer w(out);
    // The map runs in key order, so the bytes do not depend on the order in which keys were set.
    w.U32(static_cast<std::uint32_t>(m_values.size()));
    for (const auto& [key, value] : m_values) {
        w.Str(key);
        const ValueType type = TypeOf(value);
        w.U8(static_cast<std::uint8_t>(type));
        switch (type) {
            case ValueType::Int: w.I32(std::get<std::int32_t>(value)); break;
            case ValueType::Bool: w.U8(std::get<bool>(value) ? 1 : 0); break;
            case ValueType::Float: w.F32(std::get<float>(value)); break;
            case ValueType::Long: w.I64(std::get<std::int64_t>(value)); break;
            case ValueType::String: w.Str(std::get<std::string>(value)); break;
            case ValueType::IntList: {
                const auto& list = std::get<std::vector<std::int32_t>>(value);
                w.U32(static_cast<std::uint32_t>(list.size()));
                for (std::int32_t v : list) w.I32(v);
                break;
            }
            case ValueType::RecordList: {
                const auto& list = std::get<RecordList>(value);
                w.Str(list.shape);
                w.U8(static_cast<std::uint8_t>(list.fields.size()));
                for (const RecordField& f : list.fields) {
                    w.Str(f.name);
                    w.U8(static_cast<std::uint8_t>(f.type));
                }
                w.U32(list.count);
                w.Raw(list.payload);
                break;
            }
        }
    }
    return out;
}

// The pointer aims into the map, so it must not be used once that key is erased or the document is
// gone.
const SaveValue* SaveDocument::Find(std::string_view key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

void SaveDocument::Set(std::string_view key, SaveValue value) {
    auto it = m_values.find(key);
    if (it != m_values.end()) {
        it->second = std::move(value);
    } else {
        m_values.emplace(std::string(key), std::move(value));
    }
}

bool SaveDocument::Erase(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return false;
    m_values.erase(it);
    return true;
}

// Matches anywhere in the key, with case counting. An empty part is found in every key and so
// clears the document.
std::size_t SaveDocument::EraseContaining(std::string_view part) {
    return std::erase_if(m_values, [&](const auto& entry) {
        return entry.first.find(part) != std::string::npos;
    });
}

std::vector<std::string> SaveDocument::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& entry : m_values) keys.push_back(entry.first);
    return keys;
}

}  // namespace orin::storage
