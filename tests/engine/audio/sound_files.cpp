/*
 * Creates the sound files and temporary folders that the audio tests load from. WriteWav puts a
 * PCM file together byte by byte, and WriteOgg sends samples through libvorbis and libogg; both
 * take the same sine from Tone. The writers create missing parent folders, and a TempDir removes
 * its folder with all its contents when it goes out of scope.
 */
#include "sound_files.h"

#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace vela_test {

namespace {

// Writes the low byte first on any machine, as RIFF files require.
void Put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    out.write(b, 4);
}

// A 440 Hz sine at 0.3 of full scale. The frame counts from the start of the file, so chunks made
// one after another join without a jump.
float Tone(long frame, int rate) {
    return 0.3f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(frame) / rate));
}

}  // namespace

void WriteWav(const std::filesystem::path& file, double seconds, int rate, int channels) {
    std::filesystem::create_directories(file.parent_path());
    // Rounding keeps a product just below a whole number from losing a frame. 0.5 s at 44100 gives
    // 22050 frames, or 44100 bytes in mono.
    const auto frames = static_cast<std::uint32_t>(std::lround(seconds * rate));
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2u;
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // samples.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, type 1 for PCM, channels, rate, bytes per second, bytes per
    // frame, bits per sample. The order is fixed by the format.
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (std::uint32_t f = 0; f < frames; ++f) {
        // The peak is about 0.3 x 32767 = 9830, so the cast stays within 16 bits.
        const auto sample = static_cast<std::int16_t>(Tone(static_cast<long>(f), rate) * 32767.0f);
        for (int c = 0; c < channels; ++c) Put16(out, static_cast<std::uint16_t>(sample));
    }
    // A stream stays failed once it has failed, so this one check also covers the opening and the
    // earlier writes.
    if (!out) throw std::runtime_error("WriteWav: cannot write " + file.string());
}

void WriteOgg(const std::filesystem::path& file, double seconds, int rate, int channels) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) throw std::runtime_error("WriteOgg: encoder setup");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);

    ogg_page og;
    ogg_packet header, comments, codebooks;
    // A Vorbis stream must begin with these three packets in this order. The flush below then
    // closes their page, so that audio starts on a new one.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    auto writePage = [&] {
        out.write(reinterpret_cast<const char*>(og.header), og.header_len);
        out.write(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) writePage();

    const long frames = std::lround(seconds * rate);
    const long chunk = 1024;
    bool eos = false;
    // Feeds up to 1024 frames a round until the last page is out. For 22050 frames that is 21 full
    // chunks, one of 546, and then a round with n = 0.
    for (long done = 0; !eos;) {
        const long n = std::min(chunk, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) buffer[c][i] = Tone(done + i, rate);
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Zero tells the encoder that the input is over. Without it no page would carry the
            // end mark, and the loop would not stop.
            vorbis_analysis_wrote(&vd, 0);
        }
        // One chunk may complete no block or several, so blocks, packets and pages are each
        // drained before more samples go in.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // Cleared in the reverse order of setup, because the block and the encoder state still refer
    // to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!out) throw std::runtime_error("WriteOgg: cannot write " + file.string());
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode writes the text byte for byte, without changing line ends.
    std::ofstream out(file, std::ios::binary);
    out << text;
}

TempDir::TempDir(const std::string& tag) {
    std::random_device rd;
    // The tag tells the tests' folders apart by eye; the process id and random number keep runs at
    // the same time from sharing one.
    m_path = std::filesystem::temp_directory_path() /
             ("vela_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    // A failed removal is ignored here, since an exception leaving a destructor would end the test
    // program.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

}  // namespace vela_test
