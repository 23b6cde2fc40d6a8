#pragma once

#include "picture/jpeg_file.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
#include <string>
#include <vector>

namespace pavo {

// libjpeg's text for a message code, where the message takes no parameters.
std::string JpegMessageText(int code);

// One libjpeg decompress object over a picture file or bytes in memory,
// destroyed on every path. Each member that calls libjpeg catches its fatal errors with setjmp
// and returns false; its frame holds nothing with a destructor, so the
// longjmp skips no C++ cleanup. The caller then throws with Fail(), outside
// any libjpeg frame.
//
// Warnings (corrupt data, premature end) are ignored: a damaged picture
// decodes as far as it can, and nothing is written to stderr. Past
// `max_scans` scans decoding stops as on a fatal error.
class Decompressor {
public:
    explicit Decompressor(int max_scans);
    ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct& info() { return cinfo_; }

    // Throws JpegError or TooManyScansError for the fault that stopped the
    // last call.
    [[noreturn]] void Fail();

    // Creates the object over the file, read from its start (see
    // JpegFile::Attach), or over the bytes (libjpeg's memory source: an empty
    // buffer is JERR_INPUT_EMPTY, data that stop early end with a fake
    // end-of-image marker), and reads every marker up to the first scan.
    bool ReadHeader(JpegFile& file);
    bool ReadHeader(const std::vector<std::uint8_t>& bytes);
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
        bool data_ended; // the data stopped early (libjpeg's JWRN_JPEG_EOF)
        JDIMENSION rows_at_data_end; // the rows given out by then
    };
    // Whether the data stopped early, and the rows given out by then.
    bool DataEnded() const { return err_.data_ended; }
    JDIMENSION RowsAtDataEnd() const { return err_.rows_at_data_end; }

private:
    void Create();

    jpeg_decompress_struct cinfo_ {};
    ErrorManager err_ {};
    jpeg_progress_mgr progress_ {};
};

} // namespace pavo
