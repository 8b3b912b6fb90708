// The save-file and preference parsers on arbitrary bytes. The first byte
// picks the input: a whole save file (header and checksum checked), a bare
// save body (so the fuzzer reaches the parser past the checksum), or a bare
// preference body. Whatever parses must serialize back to bytes that parse
// to the same document.
//
//   fuzz_save_file -max_total_time=60 fuzz/storage/corpus

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "engine/storage/save_file.h"
#include "engine/storage/secure_prefs.h"

namespace {

using orin::storage::SaveDocument;
using orin::storage::SaveFile;

void CheckRoundTrip(const SaveDocument& doc) {
    // Bytes, not documents, are compared: a stored NaN is not equal to itself.
    const auto body = doc.Serialize();
    const auto again = SaveDocument::Parse(body);
    if (!again || again->Serialize() != body) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const orin::storage::ByteView input(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            const auto state = SaveFile::ProbeBytes(input);
            const auto frame = orin::storage::DecodeFrame(input, SaveFile::kMagic, SaveFile::kFormatVersion);
            if (frame.error == orin::storage::FrameError::None) {
                if (auto doc = SaveDocument::Parse(frame.body)) CheckRoundTrip(*doc);
            } else if (state != orin::storage::FileState::Damaged) {
                std::abort();
            }
            break;
        }
        case 1:
            if (auto doc = SaveDocument::Parse(input)) CheckRoundTrip(*doc);
            break;
        default:
            if (auto entries = orin::storage::SecurePrefs::ParseBody(input)) {
                const auto body = orin::storage::SecurePrefs::SerializeBody(*entries);
                if (!std::equal(body.begin(), body.end(), input.begin(), input.end())) std::abort();
            }
            break;
    }
    return 0;
}
