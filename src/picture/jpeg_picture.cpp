#include "picture/jpeg_picture.h"

#include "core/program_errors.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jerror.h>
#include <jpeglib.h>
#include <new>
#include <string>
#include <utility>

namespace pavo {
namespace {

// The largest bitmap Convert builds: a safety net under kMaxPixels (whose
// largest bitmap is 150 MB), refused with libjpeg's out-of-memory code before
// a byte of it is allocated.
constexpr std::size_t kMaxBitmapBytes = std::size_t { 1 } << 30;

// libjpeg's own ceiling for its whole-image buffers (progressive and
// multi-scan pictures, two-pass quantization). Past it, libjpeg-turbo wants a
// backing store it does not have and fails with JERR_NO_BACKING_STORE.
constexpr long kMaxLibraryMemory = 1L << 30;

constexpr int kPaletteColours = 236;

// libjpeg's error manager, extended with the place a fatal error jumps to.
// `pub` must stay the first member: libjpeg hands back a pointer to it.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool too_many_scans;
};

void JumpOnFatalError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// libjpeg calls its progress monitor at least once in every scan it reads,
// after the scan's header: past the limit, decoding stops as on a fatal error.
void CountScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor
        && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > JpegPicture::kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        err->too_many_scans = true;
        std::longjmp(err->jump, 1);
    }
}

// Warnings (corrupt data, premature end) and traces are ignored: a damaged
// picture shows as far as it decodes, and nothing is written to stderr.
void IgnoreMessage(j_common_ptr cinfo, int msg_level)
{
    if (msg_level < 0) {
        ++cinfo->err->num_warnings;
    }
}

void IgnoreOutput(j_common_ptr) { }

// One libjpeg decompress object, destroyed on every path. Each member that
// calls libjpeg catches its fatal errors with setjmp and returns false; its
// frame holds nothing with a destructor, so the longjmp skips no C++ cleanup.
// The caller then throws with Fail(), outside any libjpeg frame.
class Decompressor {
public:
    Decompressor()
    {
        cinfo_.err = jpeg_std_error(&err_.pub);
        err_.pub.error_exit = JumpOnFatalError;
        err_.pub.emit_message = IgnoreMessage;
        err_.pub.output_message = IgnoreOutput;
        progress_.progress_monitor = CountScans;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo_); } // no-op if never created

    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct& info() { return cinfo_; }

    [[noreturn]] void Fail() const
    {
        if (err_.too_many_scans) {
            throw TooManyScansError();
        }
        throw JpegError(err_.pub.msg_code);
    }

    // Creates the object over the bytes (an empty buffer is libjpeg's
    // JERR_INPUT_EMPTY) and reads every marker up to the first scan.
    bool ReadHeader(const std::uint8_t* data, std::size_t size)
    {
        if (setjmp(err_.jump)) {
            return false;
        }
        jpeg_create_decompress(&cinfo_);
        cinfo_.mem->max_memory_to_use = kMaxLibraryMemory;
        cinfo_.progress = &progress_;
        // libjpeg-turbo's memory source ends data that stop early with a
        // fake EOI marker (after a JWRN_JPEG_EOF warning).
        jpeg_mem_src(&cinfo_, data, static_cast<unsigned long>(size));
        jpeg_read_header(&cinfo_, TRUE);
        return true;
    }

    bool CalcOutputDimensions()
    {
        if (setjmp(err_.jump)) {
            return false;
        }
        jpeg_calc_output_dimensions(&cinfo_);
        return true;
    }

    bool Start()
    {
        if (setjmp(err_.jump)) {
            return false;
        }
        jpeg_start_decompress(&cinfo_);
        return true;
    }

    // Reads up to `count` rows; `*read` is how many came (0 only at the end).
    bool ReadRows(JSAMPARRAY rows, JDIMENSION count, JDIMENSION* read)
    {
        *read = 0;
        if (setjmp(err_.jump)) {
            return false;
        }
        *read = jpeg_read_scanlines(&cinfo_, rows, count);
        return true;
    }

private:
    jpeg_decompress_struct cinfo_ {};
    ErrorManager err_ {};
    jpeg_progress_mgr progress_ {};
};

// a * b / 255, rounded, for a and b in 0..255.
inline std::uint8_t MulDiv255(unsigned a, unsigned b)
{
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// CMYK as libjpeg outputs it to RGB. Adobe (Photoshop) files, recognised by
// their APP14 marker, store the inks inverted (0 = full ink); files without
// that marker are taken as plain CMYK (255 = full ink).
inline void CmykToRgb(const JSAMPLE* cmyk, bool inverted, std::uint8_t* rgb)
{
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    rgb[0] = MulDiv255(c, k);
    rgb[1] = MulDiv255(m, k);
    rgb[2] = MulDiv255(y, k);
}

int PaddedStride(std::size_t row_bytes)
{
    return static_cast<int>((row_bytes + 3) & ~std::size_t { 3 });
}

Bitmap Decode(const std::vector<std::uint8_t>& content, bool quantize_all, Bitmap recycled)
{
    Decompressor decompressor;
    if (!decompressor.ReadHeader(content.data(), content.size())) {
        decompressor.Fail();
    }
    jpeg_decompress_struct& cinfo = decompressor.info();

    cinfo.dct_method = JDCT_FLOAT;
    const J_COLOR_SPACE source = cinfo.jpeg_color_space;
    const bool grey = source == JCS_GRAYSCALE;
    // libjpeg-turbo does not convert CMYK to RGB: CMYK comes out as CMYK (YCCK
    // as CMYK too) and is converted here. Any other space is asked for RGB;
    // one libjpeg cannot convert (2 or 5+ components) fails in
    // jpeg_start_decompress with JERR_CONVERSION_NOTIMPL.
    const bool cmyk = source == JCS_CMYK || source == JCS_YCCK;
    const bool inverted_cmyk = cmyk && cinfo.saw_Adobe_marker;
    const bool indexed = grey || quantize_all;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    if (indexed) {
        // Greyscale and CMYK get the one-pass quantizer (libjpeg's two-pass one
        // works on three components only), RGB the two-pass one.
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = kPaletteColours;
    }
    if (!decompressor.CalcOutputDimensions()) {
        decompressor.Fail();
    }

    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    Bitmap bitmap;
    bitmap.pixels = std::move(recycled.pixels);
    bitmap.format = indexed ? Bitmap::Format::Indexed8 : Bitmap::Format::Rgb24;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.stride = PaddedStride(std::size_t { width } * (indexed ? 1 : 3));
    const std::size_t bitmap_bytes = static_cast<std::size_t>(bitmap.stride) * height;
    if (std::uint64_t { width } * height > JpegPicture::kMaxPixels) {
        throw JpegError(JERR_IMAGE_TOO_BIG); // Load refuses these already
    }
    if (bitmap_bytes > kMaxBitmapBytes) {
        throw JpegError(JERR_OUT_OF_MEMORY);
    }
    // Memory far larger than this picture (a huge page before a small one)
    // is given back rather than kept for the rest of the story.
    if (bitmap.pixels.capacity() / 2 > bitmap_bytes) {
        bitmap.pixels = std::vector<std::uint8_t>();
    }

    // Rows go straight into the bitmap; CMYK goes through one strip of
    // scratch rows, converted into the bitmap as each strip arrives.
    // (std::bad_alloc from any allocation here becomes JERR_OUT_OF_MEMORY in Convert.)
    const bool via_scratch = cmyk && !indexed;
    std::vector<JSAMPROW> rows;
    std::vector<JSAMPLE> scratch;
    // A recycled buffer that is large enough is used in place, without fresh
    // pages to fault in; what the decoder does not write is zeroed below.
    bitmap.pixels.resize(bitmap_bytes);
    if (!via_scratch) {
        rows.resize(height);
        for (std::size_t y = 0; y < rows.size(); ++y) {
            rows[y] = bitmap.pixels.data() + y * bitmap.stride;
        }
    }

    if (!decompressor.Start()) {
        decompressor.Fail();
    }

    if (via_scratch) {
        const JDIMENSION strip = cinfo.rec_outbuf_height > 0 ? cinfo.rec_outbuf_height : 1;
        const std::size_t scratch_stride = std::size_t { width } * 4;
        scratch.resize(scratch_stride * strip);
        rows.resize(strip);
        for (JDIMENSION i = 0; i < strip; ++i) {
            rows[i] = scratch.data() + i * scratch_stride;
        }
        while (cinfo.output_scanline < height) {
            const JDIMENSION first = cinfo.output_scanline;
            JDIMENSION read = 0;
            if (!decompressor.ReadRows(rows.data(), strip, &read)) {
                decompressor.Fail();
            }
            if (read == 0) {
                break; // cannot happen with a memory source; the rest stays zeroed
            }
            for (JDIMENSION i = 0; i < read && first + i < height; ++i) {
                const JSAMPLE* in = rows[i];
                std::uint8_t* out = bitmap.pixels.data() + std::size_t { first + i } * bitmap.stride;
                for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
                    CmykToRgb(in, inverted_cmyk, out);
                }
            }
        }
    } else {
        while (cinfo.output_scanline < height) {
            const JDIMENSION first = cinfo.output_scanline;
            JDIMENSION read = 0;
            if (!decompressor.ReadRows(rows.data() + first, height - first, &read)) {
                decompressor.Fail();
            }
            if (read == 0) {
                break;
            }
        }
    }

    // Rows never decoded stay black, and so do the bytes that pad each row.
    const std::size_t row_bytes = std::size_t { width } * (indexed ? 1 : 3);
    std::fill(bitmap.pixels.begin()
            + static_cast<std::ptrdiff_t>(std::size_t { cinfo.output_scanline } * bitmap.stride),
        bitmap.pixels.end(), std::uint8_t { 0 });
    if (row_bytes < static_cast<std::size_t>(bitmap.stride)) {
        for (std::size_t y = 0; y < cinfo.output_scanline; ++y) {
            std::uint8_t* row = bitmap.pixels.data() + y * bitmap.stride;
            std::fill(row + row_bytes, row + bitmap.stride, std::uint8_t { 0 });
        }
    }

    if (indexed) {
        // The colour map lives in libjpeg's image pool: copy it before the
        // object goes. No jpeg_finish_decompress: the picture is complete,
        // and whatever follows its last scan does not matter.
        const int colours = cinfo.actual_number_of_colors;
        const int components = cinfo.out_color_components;
        if (cinfo.colormap == nullptr || colours <= 0 || colours > 256) {
            throw JpegError(JERR_NOTIMPL); // libjpeg always supplies one; never expected
        }
        bitmap.palette.resize(static_cast<std::size_t>(colours));
        for (int i = 0; i < colours; ++i) {
            std::uint8_t rgb[3];
            if (components == 1) {
                rgb[0] = rgb[1] = rgb[2] = cinfo.colormap[0][i];
            } else if (components == 4) {
                const JSAMPLE cmyk_entry[4] = { cinfo.colormap[0][i], cinfo.colormap[1][i],
                    cinfo.colormap[2][i], cinfo.colormap[3][i] };
                CmykToRgb(cmyk_entry, inverted_cmyk, rgb);
            } else {
                rgb[0] = cinfo.colormap[0][i];
                rgb[1] = cinfo.colormap[1][i];
                rgb[2] = cinfo.colormap[2][i];
            }
            bitmap.palette[static_cast<std::size_t>(i)]
                = 0xFF000000u | (std::uint32_t { rgb[0] } << 16) | (std::uint32_t { rgb[1] } << 8) | rgb[2];
        }
    }
    return bitmap;
}

} // namespace

TooManyScansError::TooManyScansError()
    : ProgramError("JPEG エラー: スキャンが " + std::to_string(JpegPicture::kMaxScans) + " を超えています")
{
}

void JpegPicture::Load(std::vector<std::uint8_t> content)
{
    int width = 0;
    int height = 0;
    if (!content.empty()) {
        Decompressor decompressor;
        if (!decompressor.ReadHeader(content.data(), content.size())) {
            decompressor.Fail();
        }
        width = static_cast<int>(decompressor.info().image_width);
        height = static_cast<int>(decompressor.info().image_height);
        // Refused here, before Convert would take memory for every pixel.
        if (std::uint64_t { decompressor.info().image_width } * decompressor.info().image_height
            > kMaxPixels) {
            throw JpegError(JERR_IMAGE_TOO_BIG);
        }
    }
    // Only a header that reads commits: a failed Load leaves the picture as it was.
    content_ = std::move(content);
    width_ = width;
    height_ = height;
}

Bitmap JpegPicture::Convert(const ConvertOptions& options, Bitmap recycled) const
{
    try {
        return Decode(content_, options.quantize_all, std::move(recycled));
    } catch (const std::bad_alloc&) {
        throw JpegError(JERR_OUT_OF_MEMORY);
    }
}

} // namespace pavo
