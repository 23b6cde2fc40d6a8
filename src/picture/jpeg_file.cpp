#include "picture/jpeg_file.h"

#include "picture/jpeg_picture.h"

#include <algorithm>
#include <jerror.h>
#include <sys/types.h>

namespace pavo {
namespace {

// As much as the decoder is given at a time: a 640 x 480 page is one or a
// few chunks, and an 8K one is read in a few hundred calls.
constexpr std::size_t kChunkBytes = std::size_t { 64 } << 10;

const JOCTET kFakeEndOfImage[2] = { 0xFF, JPEG_EOI };

JpegFileSource& SourceOf(j_decompress_ptr cinfo)
{
    return *reinterpret_cast<JpegFileSource*>(cinfo->src);
}

void StartReading(j_decompress_ptr) { }

boolean ReadChunk(j_decompress_ptr cinfo)
{
    JpegFileSource& source = SourceOf(cinfo);
    const auto want = static_cast<std::size_t>(std::min<std::uintmax_t>(kChunkBytes, source.left));
    const std::size_t got = want > 0 ? std::fread(source.chunk, 1, want, source.stream) : 0;
    if (std::ferror(source.stream)) {
        ERREXIT(cinfo, JERR_FILE_READ);
    }
    if (got == 0) {
        if (source.left == source.size) {
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source.left = 0; // a file that became shorter ends here
        source.pub.next_input_byte = kFakeEndOfImage;
        source.pub.bytes_in_buffer = sizeof kFakeEndOfImage;
        return TRUE;
    }
    source.left -= got;
    source.pub.next_input_byte = source.chunk;
    source.pub.bytes_in_buffer = got;
    return TRUE;
}

// Segments the decoder passes over (profiles, thumbnails) are not read.
void SkipBytes(j_decompress_ptr cinfo, long count)
{
    JpegFileSource& source = SourceOf(cinfo);
    if (count <= 0) {
        return;
    }
    const auto bytes = static_cast<std::uintmax_t>(count);
    if (bytes <= source.pub.bytes_in_buffer) {
        source.pub.next_input_byte += bytes;
        source.pub.bytes_in_buffer -= static_cast<std::size_t>(bytes);
        return;
    }
    const std::uintmax_t beyond = std::min(bytes - source.pub.bytes_in_buffer, source.left);
    source.pub.bytes_in_buffer = 0;
    if (fseeko(source.stream, static_cast<off_t>(beyond), SEEK_CUR) != 0) {
        ERREXIT(cinfo, JERR_FILE_READ);
    }
    source.left -= beyond;
}

void StopReading(j_decompress_ptr) { }

} // namespace

JpegFile::JpegFile(const std::filesystem::path& file, const std::string& shown_name)
    : file_(OpenSizedFile(file, shown_name, JpegPicture::kMaxFileBytes))
    , chunk_(kChunkBytes)
{
    // The chunk is the only buffer: each decoder reads the file as it is
    // now, from its first byte, and nothing is copied twice.
    std::setvbuf(file_.stream.get(), nullptr, _IONBF, 0);
}

void JpegFile::Attach(jpeg_decompress_struct& cinfo)
{
    // Every decompress object reads the file from its start.
    if (std::fseek(file_.stream.get(), 0, SEEK_SET) != 0) {
        ERREXIT(&cinfo, JERR_FILE_READ);
    }
    source_.pub.init_source = StartReading;
    source_.pub.fill_input_buffer = ReadChunk;
    source_.pub.skip_input_data = SkipBytes;
    source_.pub.resync_to_restart = jpeg_resync_to_restart;
    source_.pub.term_source = StopReading;
    source_.pub.next_input_byte = nullptr;
    source_.pub.bytes_in_buffer = 0;
    source_.stream = file_.stream.get();
    source_.size = file_.size;
    source_.left = file_.size;
    source_.chunk = chunk_.data();
    cinfo.src = &source_.pub;
}

} // namespace pavo
