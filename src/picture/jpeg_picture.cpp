#include "picture/jpeg_picture.h"

#include "picture/jpeg_decompressor.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <jerror.h>
#include <new>
#include <utility>

namespace pavo {
namespace {

// The largest bitmap Convert builds: a safety net under kMaxPixels (whose
// largest bitmap is 150 MB), refused with libjpeg's out-of-memory code before
// a byte of it is allocated.
constexpr std::size_t kMaxBitmapBytes = std::size_t { 1 } << 30;

constexpr int kPaletteColours = 236;

// libjpeg-turbo's output space whose pixels are Bitmap::Format::Xrgb32 (it
// sets the fourth byte to 0xFF), with exactly the red, green and blue of
// JCS_RGB.
constexpr J_COLOR_SPACE kXrgb32Space
    = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// What the decoder is asked to give, from the picture's colour space.
struct OutputPlan {
    bool indexed = false; // quantized into a palette
    bool cmyk = false; // libjpeg gives CMYK, converted here
    bool inverted_cmyk = false;
    Bitmap::Format format = Bitmap::Format::Xrgb32;
};

// Sets the output colour space and quantization on `cinfo`. libjpeg-turbo
// does not convert CMYK to RGB: CMYK comes out as CMYK (YCCK as CMYK too) and
// is converted here. Any other space is asked for Xrgb32 pixels (RGB when
// quantized: the quantizers take three components); one libjpeg cannot
// convert (2 or 5+ components) fails in jpeg_start_decompress with
// JERR_CONVERSION_NOTIMPL.
OutputPlan ChooseOutput(jpeg_decompress_struct& cinfo, bool quantize_all)
{
    cinfo.dct_method = JDCT_FLOAT;
    const J_COLOR_SPACE source = cinfo.jpeg_color_space;
    const bool grey = source == JCS_GRAYSCALE;
    OutputPlan plan;
    plan.cmyk = source == JCS_CMYK || source == JCS_YCCK;
    plan.inverted_cmyk = plan.cmyk && cinfo.saw_Adobe_marker;
    plan.indexed = grey || quantize_all;
    plan.format = plan.indexed ? Bitmap::Format::Indexed8 : Bitmap::Format::Xrgb32;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE
        : plan.cmyk              ? JCS_CMYK
        : plan.indexed           ? JCS_RGB
                                 : kXrgb32Space;
    if (plan.indexed) {
        // Greyscale and CMYK get the one-pass quantizer (libjpeg's two-pass
        // one works on three components only), RGB the two-pass one.
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = kPaletteColours;
    }
    return plan;
}

// a * b / 255, rounded, for a and b in 0..255.
inline std::uint8_t MulDiv255(unsigned a, unsigned b)
{
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// CMYK as libjpeg outputs it to 0xFFRRGGBB. Adobe (Photoshop) files,
// recognised by their APP14 marker, store the inks inverted (0 = full ink);
// files without that marker are taken as plain CMYK (255 = full ink).
inline std::uint32_t CmykToXrgb(const JSAMPLE* cmyk, bool inverted)
{
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    return 0xFF000000u | (std::uint32_t { MulDiv255(c, k) } << 16) | (std::uint32_t { MulDiv255(m, k) } << 8)
        | MulDiv255(y, k);
}

int PaddedStride(std::size_t row_bytes)
{
    return static_cast<int>((row_bytes + 3) & ~std::size_t { 3 });
}

// Where the rows libjpeg gives go.
struct RowTarget {
    int width = 0; // pixels kept of each row
    int height = 0; // rows kept
    int stride = 0;
    bool via_scratch = false; // rows pass through scratch rows, and are converted or cut
};

// The shown part of the picture, and how its rows reach the bitmap. Wide RGB
// pictures are cropped by the decoder to the shown width plus one block: the
// smooth chroma upsampling of the last shown column needs the column beside
// it, which a crop right there would replace with an edge. Quantized rows are
// decoded whole (the dither runs along the full row) and cut in scratch.
bool PlanRows(Decompressor& decompressor, const OutputPlan& plan, const JpegPicture::ConvertOptions& options,
    RowTarget& target)
{
    jpeg_decompress_struct& cinfo = decompressor.info();
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    const auto limit = [](JDIMENSION whole, int shown) {
        return shown > 0 ? std::min(whole, static_cast<JDIMENSION>(shown)) : whole;
    };
    target.width = static_cast<int>(limit(width, options.shown_width));
    target.height = static_cast<int>(limit(height, options.shown_height));
    if (!plan.indexed && static_cast<JDIMENSION>(target.width) < width) {
        const JDIMENSION block = static_cast<JDIMENSION>(cinfo.max_h_samp_factor * cinfo.min_DCT_scaled_size);
        if (!decompressor.CropTo(std::min(width, static_cast<JDIMENSION>(target.width) + block))) {
            return false;
        }
    }
    const auto pixel_bytes = static_cast<unsigned>(BytesPerPixel(plan.format));
    if (!plan.indexed && !plan.cmyk) {
        // Xrgb32 rows go straight into the bitmap; the columns a crop decodes
        // beyond the shown width are cleared afterwards.
        target.stride = PaddedStride(std::size_t { cinfo.output_width } * pixel_bytes);
        return true;
    }
    target.via_scratch
        = (plan.cmyk && !plan.indexed) || static_cast<JDIMENSION>(target.width) < cinfo.output_width;
    target.stride = PaddedStride(std::size_t { static_cast<unsigned>(target.width) } * pixel_bytes);
    return true;
}

// Takes the bitmap's memory from `recycled` and sizes it for `target`.
Bitmap PrepareBitmap(const OutputPlan& plan, const RowTarget& target, Bitmap recycled)
{
    Bitmap bitmap;
    bitmap.pixels = std::move(recycled.pixels);
    bitmap.format = plan.format;
    bitmap.width = target.width;
    bitmap.height = target.height;
    bitmap.stride = target.stride;
    const std::size_t bitmap_bytes
        = static_cast<std::size_t>(bitmap.stride) * static_cast<std::size_t>(bitmap.height);
    if (bitmap_bytes > kMaxBitmapBytes) {
        throw JpegError(JERR_OUT_OF_MEMORY);
    }
    // Memory far larger than this picture (a huge page before a small one)
    // is given back rather than kept for the rest of the story.
    if (bitmap.pixels.capacity() / 2 > bitmap_bytes) {
        bitmap.pixels = std::vector<std::uint8_t>();
    }
    // A recycled buffer that is large enough is used in place, without fresh
    // pages to fault in; what the decoder does not write is cleared later.
    // (std::bad_alloc here becomes JERR_OUT_OF_MEMORY in Convert.)
    bitmap.pixels.resize(bitmap_bytes);
    return bitmap;
}

// Reads the kept rows straight into the bitmap; returns how many came.
JDIMENSION ReadRowsInPlace(Decompressor& decompressor, Bitmap& bitmap)
{
    jpeg_decompress_struct& cinfo = decompressor.info();
    const auto height = static_cast<JDIMENSION>(bitmap.height);
    std::vector<JSAMPROW> rows(height);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = bitmap.pixels.data() + y * static_cast<std::size_t>(bitmap.stride);
    }
    while (cinfo.output_scanline < height) {
        const JDIMENSION first = cinfo.output_scanline;
        JDIMENSION read = 0;
        if (!decompressor.ReadRows(rows.data() + first, height - first, &read)) {
            decompressor.Fail();
        }
        if (read == 0) {
            break; // cannot happen: neither source suspends; the rest is cleared
        }
    }
    return std::min(cinfo.output_scanline, height);
}

// Reads the kept rows one strip of scratch rows at a time, converting CMYK to
// Xrgb32 or cutting each row to the kept width; returns how many came.
JDIMENSION ReadRowsViaScratch(Decompressor& decompressor, const OutputPlan& plan, Bitmap& bitmap)
{
    jpeg_decompress_struct& cinfo = decompressor.info();
    const auto height = static_cast<JDIMENSION>(bitmap.height);
    const JDIMENSION strip
        = cinfo.rec_outbuf_height > 0 ? static_cast<JDIMENSION>(cinfo.rec_outbuf_height) : 1;
    const std::size_t scratch_stride
        = std::size_t { cinfo.output_width } * static_cast<unsigned>(cinfo.output_components);
    std::vector<JSAMPLE> scratch(scratch_stride * strip);
    std::vector<JSAMPROW> rows(strip);
    for (JDIMENSION i = 0; i < strip; ++i) {
        rows[i] = scratch.data() + i * scratch_stride;
    }
    const std::size_t width = static_cast<std::size_t>(bitmap.width);
    JDIMENSION done = 0;
    while (done < height) {
        JDIMENSION read = 0;
        if (!decompressor.ReadRows(rows.data(), strip, &read)) {
            decompressor.Fail();
        }
        if (read == 0) {
            break;
        }
        for (JDIMENSION i = 0; i < read && done < height; ++i, ++done) {
            const JSAMPLE* in = rows[i];
            std::uint8_t* out
                = bitmap.pixels.data() + std::size_t { done } * static_cast<std::size_t>(bitmap.stride);
            if (plan.cmyk && !plan.indexed) {
                for (std::size_t x = 0; x < width; ++x, in += 4, out += 4) {
                    const std::uint32_t pixel = CmykToXrgb(in, plan.inverted_cmyk);
                    std::memcpy(out, &pixel, sizeof pixel);
                }
            } else {
                std::copy(in, in + width * static_cast<unsigned>(BytesPerPixel(plan.format)), out);
            }
        }
    }
    return done;
}

// Rows never decoded stay black, and so do the bytes that pad each row.
void ClearUnwritten(Bitmap& bitmap, JDIMENSION decoded_rows, const OutputPlan& plan)
{
    const std::size_t stride = static_cast<std::size_t>(bitmap.stride);
    std::fill(bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t { decoded_rows } * stride),
        bitmap.pixels.end(), std::uint8_t { 0 });
    const std::size_t row_bytes
        = static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(BytesPerPixel(plan.format));
    if (row_bytes < stride) {
        for (std::size_t y = 0; y < decoded_rows; ++y) {
            std::uint8_t* row = bitmap.pixels.data() + y * stride;
            std::fill(row + row_bytes, row + stride, std::uint8_t { 0 });
        }
    }
}

// The colour map lives in libjpeg's image pool: it is copied before the
// object goes.
void CopyPalette(const jpeg_decompress_struct& cinfo, const OutputPlan& plan, Bitmap& bitmap)
{
    const int colours = cinfo.actual_number_of_colors;
    const int components = cinfo.out_color_components;
    if (cinfo.colormap == nullptr || colours <= 0 || colours > 256) {
        throw JpegError(JERR_NOTIMPL); // libjpeg always supplies one; never expected
    }
    bitmap.palette.resize(static_cast<std::size_t>(colours));
    const auto xrgb = [](unsigned r, unsigned g, unsigned b) { return 0xFF000000u | r << 16 | g << 8 | b; };
    for (int i = 0; i < colours; ++i) {
        std::uint32_t& entry = bitmap.palette[static_cast<std::size_t>(i)];
        if (components == 1) {
            entry = xrgb(cinfo.colormap[0][i], cinfo.colormap[0][i], cinfo.colormap[0][i]);
        } else if (components == 4) {
            const JSAMPLE cmyk_entry[4]
                = { cinfo.colormap[0][i], cinfo.colormap[1][i], cinfo.colormap[2][i], cinfo.colormap[3][i] };
            entry = CmykToXrgb(cmyk_entry, plan.inverted_cmyk);
        } else {
            entry = xrgb(cinfo.colormap[0][i], cinfo.colormap[1][i], cinfo.colormap[2][i]);
        }
    }
}

// Decoding stops after the last row kept. What follows cannot fail the
// picture any more: a picture of several scans was read whole by
// jpeg_start_decompress, and the data of a single scan only ever brings
// warnings. No jpeg_finish_decompress either: whatever follows the last scan
// does not matter, and is not read.
template <class Source>
Bitmap Decode(Source& source, const JpegPicture::ConvertOptions& options, Bitmap recycled)
{
    Decompressor decompressor(JpegPicture::kMaxScans);
    if (!decompressor.ReadHeader(source)) {
        decompressor.Fail();
    }
    jpeg_decompress_struct& cinfo = decompressor.info();
    const OutputPlan plan = ChooseOutput(cinfo, options.quantize_all);
    if (!decompressor.CalcOutputDimensions()) {
        decompressor.Fail();
    }
    if (std::uint64_t { cinfo.output_width } * cinfo.output_height > JpegPicture::kMaxPixels) {
        throw JpegError(JERR_IMAGE_TOO_BIG); // Load refuses these already
    }
    if (!decompressor.Start()) {
        decompressor.Fail();
    }
    RowTarget target;
    if (!PlanRows(decompressor, plan, options, target)) {
        decompressor.Fail();
    }
    Bitmap bitmap = PrepareBitmap(plan, target, std::move(recycled));
    const JDIMENSION decoded = target.via_scratch ? ReadRowsViaScratch(decompressor, plan, bitmap)
                                                  : ReadRowsInPlace(decompressor, bitmap);
    ClearUnwritten(bitmap, decoded, plan);
    if (plan.indexed) {
        CopyPalette(cinfo, plan, bitmap);
    }
    bitmap.data_ended_at_row.reset();
    if (decompressor.DataEnded()) {
        bitmap.data_ended_at_row
            = jpeg_has_multiple_scans(&cinfo) ? -1 : static_cast<int>(decompressor.RowsAtDataEnd());
    }
    return bitmap;
}

} // namespace

void JpegPicture::Load(JpegFile file)
{
    const bool empty = file.size() == 0;
    Take(std::move(file), empty);
}

void JpegPicture::Load(std::vector<std::uint8_t> content)
{
    const bool empty = content.empty();
    Take(std::move(content), empty);
}

void JpegPicture::Take(Source source, bool empty)
{
    int width = 0;
    int height = 0;
    if (!empty) {
        Decompressor decompressor(kMaxScans);
        if (!std::visit([&](auto& from) { return decompressor.ReadHeader(from); }, source)) {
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
    source_ = std::move(source);
    width_ = width;
    height_ = height;
}

Bitmap JpegPicture::Convert(const ConvertOptions& options, Bitmap recycled)
{
    try {
        return std::visit(
            [&](auto& source) { return Decode(source, options, std::move(recycled)); }, source_);
    } catch (const std::bad_alloc&) {
        throw JpegError(JERR_OUT_OF_MEMORY);
    }
}

} // namespace pavo
