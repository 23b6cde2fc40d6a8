#pragma once

#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
#include <string>

namespace pavo {

// libjpeg's text for a message code, where the message takes no parameters.
std::string JpegMessageText(int code);

// One libjpeg decompress object over bytes in memory, destroyed on every
// path. Each member that calls libjpeg catches its fatal errors with setjmp
// and returns false; its frame holds nothing with a destructor, so the
// longjmp skips no C++ cleanup. The caller then throws with Fail(), outside
// any libjpeg frame.
//
// Warnings (corrupt data, premature end) are ignored: a damaged picture
// decodes as far as it can, and nothing is written to stderr. Past
// `max_scans` scans, or once `*cancel` is set, decoding stops as on a fatal
// error.
class Decompressor {
public:
    Decompressor(int max_scans, const std::atomic<bool>* cancel = nullptr);
    ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct& info() { return cinfo_; }

    // Throws JpegError, TooManyScansError or DecodeCancelled for the fault
    // that stopped the last call.
    [[noreturn]] void Fail();

    // Creates the object over the bytes (an empty buffer is libjpeg's
    // JERR_INPUT_EMPTY) and reads every marker up to the first scan.
    bool ReadHeader(const std::uint8_t* data, std::size_t size);
    bool CalcOutputDimensions();
    bool Start();
    // Narrows the rows read to the first `width` columns, widened to the
    // decoder's block boundary.
    bool CropTo(JDIMENSION width);
    // Reads up to `count` rows; `*read` is how many came (0 only at the end).
    bool ReadRows(JSAMPARRAY rows, JDIMENSION count, JDIMENSION* read);

    // libjpeg's error manager, extended with the place a fatal error jumps
    // to. `pub` must stay the first member: libjpeg hands back a pointer to it.
    struct ErrorManager {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
        int max_scans;
        bool too_many_scans;
        const std::atomic<bool>* cancel;
        bool cancelled;
    };

private:
    jpeg_decompress_struct cinfo_ {};
    ErrorManager err_ {};
    jpeg_progress_mgr progress_ {};
};

} // namespace pavo
