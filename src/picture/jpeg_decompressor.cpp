#include "picture/jpeg_decompressor.h"

#include "picture/jpeg_error.h"

#include <jerror.h>

namespace pavo {
namespace {

// libjpeg's ceiling for its whole-image buffers (progressive and multi-scan
// pictures, two-pass quantization). Past it, libjpeg-turbo wants a backing
// store it does not have and fails with JERR_NO_BACKING_STORE.
constexpr long kMaxLibraryMemory = 1L << 30;

using ErrorManager = Decompressor::ErrorManager;

void JumpOnFatalError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// libjpeg calls its progress monitor at least once in every scan it reads,
// after the scan's header, and once for every row of blocks it decodes.
void WatchProgress(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (cinfo->is_decompressor
        && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > err->max_scans) {
        err->too_many_scans = true;
        std::longjmp(err->jump, 1);
    }
}

void IgnoreMessage(j_common_ptr cinfo, int msg_level)
{
    if (msg_level < 0) {
        ++cinfo->err->num_warnings;
    }
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF && !err->data_ended && cinfo->is_decompressor) {
        err->data_ended = true;
        err->rows_at_data_end = reinterpret_cast<j_decompress_ptr>(cinfo)->output_scanline;
    }
}

void IgnoreOutput(j_common_ptr) { }

} // namespace

std::string JpegMessageText(int code)
{
    jpeg_error_mgr manager {};
    jpeg_std_error(&manager);
    if (code < 0 || code > manager.last_jpeg_message || manager.jpeg_message_table[code] == nullptr) {
        return {};
    }
    const std::string text = manager.jpeg_message_table[code];
    return text.find('%') == std::string::npos ? text : std::string();
}

Decompressor::Decompressor(int max_scans)
{
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = JumpOnFatalError;
    err_.pub.emit_message = IgnoreMessage;
    err_.pub.output_message = IgnoreOutput;
    err_.max_scans = max_scans;
    progress_.progress_monitor = WatchProgress;
}

Decompressor::~Decompressor()
{
    jpeg_destroy_decompress(&cinfo_); // no-op if never created
}

void Decompressor::Fail()
{
    if (err_.too_many_scans) {
        throw TooManyScansError(err_.max_scans);
    }
    char text[JMSG_LENGTH_MAX] = {};
    (*err_.pub.format_message)(reinterpret_cast<j_common_ptr>(&cinfo_), text);
    throw JpegError(err_.pub.msg_code, text);
}

// Called within a member's setjmp frame: a fault jumps back there.
void Decompressor::Create()
{
    jpeg_create_decompress(&cinfo_);
    cinfo_.mem->max_memory_to_use = kMaxLibraryMemory;
    cinfo_.progress = &progress_;
}

bool Decompressor::ReadHeader(JpegFile& file)
{
    if (setjmp(err_.jump)) {
        return false;
    }
    Create();
    file.Attach(cinfo_);
    jpeg_read_header(&cinfo_, TRUE);
    return true;
}

bool Decompressor::ReadHeader(const std::vector<std::uint8_t>& bytes)
{
    if (setjmp(err_.jump)) {
        return false;
    }
    Create();
    jpeg_mem_src(&cinfo_, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo_, TRUE);
    return true;
}

bool Decompressor::CalcOutputDimensions()
{
    if (setjmp(err_.jump)) {
        return false;
    }
    jpeg_calc_output_dimensions(&cinfo_);
    return true;
}

bool Decompressor::Start()
{
    if (setjmp(err_.jump)) {
        return false;
    }
    jpeg_start_decompress(&cinfo_);
    return true;
}

bool Decompressor::CropTo(JDIMENSION width)
{
    if (setjmp(err_.jump)) {
        return false;
    }
    JDIMENSION offset = 0;
    jpeg_crop_scanline(&cinfo_, &offset, &width);
    return true;
}

bool Decompressor::ReadRows(JSAMPARRAY rows, JDIMENSION count, JDIMENSION* read)
{
    *read = 0;
    if (setjmp(err_.jump)) {
        return false;
    }
    *read = jpeg_read_scanlines(&cinfo_, rows, count);
    return true;
}

} // namespace pavo
