/*
 * Gives typed access to keyed values in named save files, with a cache of parsed documents checked
 * against the disk. Getters go through FindTyped to Load; setters and key deletions go through
 * Update, which edits a copy and hands it to Commit. The cached stat decides whether a file is
 * read again, so code that changes a file must refresh or drop its entry. Missing, damaged or
 * unreadable files read as the caller's fallback, while Update refuses to write over the last two.
 */
#include "engine/storage/save_file.h"

#include <utility>

#include "engine/core/report.h"

namespace orin::storage {

namespace {

std::string Quote(std::string_view s) {
    std::string q = "'";
    q += s;
    q += '\'';
    return q;
}

}  // namespace

SaveFile::SaveFile(std::string folder, FileSystem& fileSystem)
    : m_store(std::move(folder), fileSystem) {}

// Stats the file on each call and reads it only when the cached entry does not match. Damaged
// entries are served from the cache too, so the damage is reported once until the file changes or
// is forgotten; Missing and Unreadable are tried again each time. Use the reference only until the
// next call that loads or forgets a file.
const SaveFile::Cached& SaveFile::Load(std::string_view file) {
    std::string name(file);
    FileStat stat;
    Status statted = m_store.Stat(file, stat);
    auto it = m_cache.find(name);
    if (statted.ok() && it != m_cache.end() && it->second.state != FileState::Missing &&
        it->second.state != FileState::Unreadable && it->second.stat == stat) {
        return it->second;
    }
    Cached fresh;
    if (statted.code() == StatusCode::NotFound) {
        fresh.state = FileState::Missing;
        return m_cache[name] = std::move(fresh);
    }
    auto damaged = [&](std::string_view why) {
        fresh.state = FileState::Damaged;
        fresh.stat = stat;
        ReportError("save file " + Quote(file) + " is damaged (" + std::string(why) + "); its values read as defaults");
    };
    // What the name and the header tell is checked before the whole file is
    // read, so a folder or a file of any size in its place costs nothing.
    Status read = statted;
    // A stat that failed for another reason than NotFound skips the reading and ends as Unreadable
    // below, with its own message.
    if (statted.ok()) {
        if (!stat.regular) {
            damaged("not a file");
            return m_cache[name] = std::move(fresh);
        }
        if (stat.size > kMaxFileSize) {
            damaged("larger than a save file can be");
            return m_cache[name] = std::move(fresh);
        }
        Bytes head;
        read = m_store.ReadHead(file, kFrameHeaderSize, head);
        if (read.ok()) {
            const FrameError error = CheckFrameHeader(head, stat.size, kMagic, kFormatVersion);
            if (error != FrameError::None) {
                damaged(FrameErrorText(error));
                return m_cache[name] = std::move(fresh);
            }
        }
    }
    Bytes bytes;
    if (read.ok()) read = m_store.Read(file, bytes);
    // The file can vanish between the stat and the read; that is Missing, not an error.
    if (read.code() == StatusCode::NotFound) {
        fresh.state = FileState::Missing;
    } else if (!read.ok()) {
        fresh.state = FileState::Unreadable;
        ReportError("save file " + Quote(file) + " cannot be read: " + read.message());
    } else {
        const DecodedFrame frame = DecodeFrame(bytes, kMagic, kFormatVersion);
        std::string why(FrameErrorText(frame.error));
        std::optional<SaveDocument> doc;
        if (frame.error == FrameError::None) doc = SaveDocument::Parse(frame.body, &why);
        if (doc) {
            fresh.state = FileState::Sound;
            fresh.document = std::move(*doc);
            // This stat was taken before the read. If the file was replaced in between, the next
            // stat differs from it and the file is read again; a stat taken after the read could
            // hide the change.
            fresh.stat = stat;
        } else {
            damaged(why);
        }
    }
    return m_cache[name] = std::move(fresh);
}

FileState SaveFile::Probe(std::string_view file) { return Load(file).state; }

// Judges bytes in memory by decoding the frame and parsing the body as Load does, but leaves the
// cache alone and reports nothing itself.
FileState SaveFile::ProbeBytes(ByteView contents) {
    const DecodedFrame frame = DecodeFrame(contents, kMagic, kFormatVersion);
    if (frame.error != FrameError::None) return FileState::Damaged;
    return SaveDocument::Parse(frame.body) ? FileState::Sound : FileState::Damaged;
}

bool SaveFile::KeyExists(std::string_view file, std::string_view key) {
    const Cached& c = Load(file);
    return c.state == FileState::Sound && c.document.Contains(key);
}

std::vector<std::string> SaveFile::Keys(std::string_view file) {
    const Cached& c = Load(file);
    if (c.state != FileState::Sound) return {};
    return c.document.Keys();
}

// A missing key is silent, a wrong type is reported. Nothing is converted: a key holding the int
// 5, read with GetLong and fallback 9, gives 9. The pointer aims into the cached document, so the
// getters copy the value out at once.
const SaveValue* SaveFile::FindTyped(std::string_view file, std::string_view key, ValueType type) {
    const Cached& c = Load(file);
    if (c.state != FileState::Sound) return nullptr;
    const SaveValue* value = c.document.Find(key);
    if (!value) return nullptr;
    if (TypeOf(*value) != type) {
        ReportError("save file " + Quote(file) + ": key " + Quote(key) + " holds a " +
                    std::string(ValueTypeName(TypeOf(*value))) + ", not a " +
                    std::string(ValueTypeName(type)) + "; read as the default");
        return nullptr;
    }
    return value;
}

void SaveFile::ReportWrongShape(std::string_view file, std::string_view key,
                                std::string_view wanted, std::string_view stored) {
    ReportError("save file " + Quote(file) + ": key " + Quote(key) + " holds " + Quote(stored) +
                " records, not " + Quote(wanted) + "; read as the default");
}

std::int32_t SaveFile::GetInt(std::string_view file, std::string_view key, std::int32_t fallback) {
    const SaveValue* v = FindTyped(file, key, ValueType::Int);
    return v ? std::get<std::int32_t>(*v) : fallback;
}

bool SaveFile::GetBool(std::string_view file, std::string_view key, bool fallback) {
    const SaveValue* v = FindTyped(file, key, ValueType::Bool);
    return v ? std::get<bool>(*v) : fallback;
}

float SaveFile::GetFloat(std::string_view file, std::string_view key, float fallback) {
    const SaveValue* v = FindTyped(file, key, ValueType::Float);
    return v ? std::get<float>(*v) : fallback;
}

std::int64_t SaveFile::GetLong(std::string_view file, std::string_view key, std::int64_t fallback) {
    const SaveValue* v = FindTyped(file, key, ValueType::Long);
    return v ? std::get<std::int64_t>(*v) : fallback;
}

std::string SaveFile::GetString(std::string_view file, std::string_view key, std::string fallback) {
    const SaveValue* v = FindTyped(file, key, ValueType::String);
    return v ? std::get<std::string>(*v) : std::move(fallback);
}

std::vector<std::int32_t> SaveFile::GetIntList(std::string_view file, std::string_view key,
                                               std::vector<std::int32_t> fallback) {
    const SaveValue* v = FindTyped(file, key, ValueType::IntList);
    return v ? std::get<std::vector<std::int32_t>>(*v) : std::move(fallback);
}

// Runs the edit on a copy and writes the file only if the document changed, so setting a key to
// the value it already has costs no write.
Status SaveFile::Update(std::string_view file, const std::function<void(SaveDocument&)>& edit) {
    const Cached& c = Load(file);
    if (c.state == FileState::Damaged || c.state == FileState::Unreadable) {
        // Writing a fresh file here would throw away whatever the damaged one
        // still holds; the owner restores or deletes it first.
        Status refused(StatusCode::Refused, "save file " + Quote(file) +
                                                " is damaged or unreadable; not written over");
        ReportError(refused.message());
        return refused;
    }
    // A missing file starts from an empty document and goes to Commit even when the edit adds
    // nothing. DeleteKey and DeleteKeysContaining therefore check for Missing first, so as not to
    // create a file.
    const bool existed = c.state == FileState::Sound;
    // An edit should not write this same file itself: next is copied before it runs, and the
    // commit would replace that write.
    SaveDocument next = c.document;
    edit(next);
    // Looked up again: the edit may have read other files and moved the cache.
    if (existed) {
        auto it = m_cache.find(std::string(file));
        if (it != m_cache.end() && it->second.state == FileState::Sound &&
            it->second.document == next) {
            return Status::Ok();
        }
    }
    return Commit(file, std::move(next));
}

Status SaveFile::Commit(std::string_view file, SaveDocument document) {
    const Bytes bytes = EncodeFile(document);
    Status written = m_store.Write(file, bytes);
    if (!written.ok()) {
        // After a failed write the cached entry no longer vouches for what is on disk, so the next
        // Load looks for itself.
        Forget(file);
        ReportError("save file " + Quote(file) + " was not written: " + written.message());
        return written;
    }
    Cached fresh;
    // The new stat goes in with the document, so the next Load finds a match and reads nothing. If
    // the stat fails the write still stands: the entry is dropped and the answer stays Ok.
    if (m_store.Stat(file, fresh.stat).ok()) {
        fresh.state = FileState::Sound;
        fresh.document = std::move(document);
        m_cache[std::string(file)] = std::move(fresh);
    } else {
        Forget(file);
    }
    return Status::Ok();
}

Status SaveFile::SetValue(std::string_view file, std::string_view key, SaveValue value) {
    // Moving out of the captured value works because Update runs the edit at most once.
    return Update(file, [&](SaveDocument& doc) { doc.Set(key, std::move(value)); });
}

// The parameter's type picks the SaveValue alternative and with it the stored type tag, so a key
// has to be read with the getter that matches its setter.
Status SaveFile::SetInt(std::string_view file, std::string_view key, std::int32_t value) {
    return SetValue(file, key, value);
}
Status SaveFile::SetBool(std::string_view file, std::string_view key, bool value) {
    return SetValue(file, key, value);
}
Status SaveFile::SetFloat(std::string_view file, std::string_view key, float value) {
    return SetValue(file, key, value);
}
Status SaveFile::SetLong(std::string_view file, std::string_view key, std::int64_t value) {
    return SetValue(file, key, value);
}
Status SaveFile::SetString(std::string_view file, std::string_view key, std::string value) {
    return SetValue(file, key, std::move(value));
}
Status SaveFile::SetIntList(std::string_view file, std::string_view key,
                            std::vector<std::int32_t> value) {
    return SetValue(file, key, std::move(value));
}

Status SaveFile::DeleteKey(std::string_view file, std::string_view key) {
    if (Load(file).state == FileState::Missing) return Status::Ok();
    return Update(file, [&](SaveDocument& doc) { doc.Erase(key); });
}

Status SaveFile::DeleteKeysContaining(std::string_view file, std::string_view part) {
    if (Load(file).state == FileState::Missing) return Status::Ok();
    return Update(file, [&](SaveDocument& doc) { doc.EraseContaining(part); });
}

// Asks the store, not the cache, and says nothing of the contents: a damaged file exists too. A
// lookup that fails otherwise than with NotFound is reported and answers false.
bool SaveFile::FileExists(std::string_view file) {
    FileStat stat;
    Status found = m_store.Stat(file, stat);
    if (!found.ok() && found.code() != StatusCode::NotFound) {
        ReportError("save file " + Quote(file) + " cannot be looked up: " + found.message());
    }
    return found.ok();
}

void SaveFile::Forget(std::string_view file) { m_cache.erase(std::string(file)); }

Status SaveFile::DeleteFile(std::string_view file) {
    Forget(file);
    return m_store.Remove(file);
}

Status SaveFile::CopyFile(std::string_view from, std::string_view to) {
    Forget(to);
    return m_store.Copy(from, to);
}

Status SaveFile::RenameFile(std::string_view from, std::string_view to) {
    Forget(from);
    Forget(to);
    return m_store.Rename(from, to);
}

// Hands out the contents with no frame check here, and without using the cache. nullopt covers a
// missing file, silently, and a failed read, with a report.
std::optional<Bytes> SaveFile::ReadBytes(std::string_view file) {
    Bytes bytes;
    Status read = m_store.Read(file, bytes);
    if (read.ok()) return bytes;
    if (read.code() != StatusCode::NotFound) {
        ReportError("save file " + Quote(file) + " cannot be read: " + read.message());
    }
    return std::nullopt;
}

// Unlike Update, this does not look at the file's state or at the contents given. The entry is
// dropped first, so the next Load reads and judges what was written.
Status SaveFile::WriteBytes(std::string_view file, ByteView contents) {
    Forget(file);
    return m_store.Write(file, contents);
}

// Uses the same magic and version that Load and ProbeBytes check for; they have to change
// together.
Bytes SaveFile::EncodeFile(const SaveDocument& document) {
    return EncodeFrame(kMagic, kFormatVersion, document.Serialize());
}

}  // namespace orin::storage
