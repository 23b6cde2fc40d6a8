#pragma once

#include "core/program_errors.h"

#include <string>

namespace pavo {

// Why a picture that was read cannot be shown, in the program's own terms.
enum class PictureRefusal {
    NotJpeg, // the file does not start like a JPEG file
    TooManyPixels, // the header declares more than the decoder accepts
    Empty, // the file holds no byte
    TooManyScans, // more scans than the decoder reads
    Damaged, // any other fault the decoder cannot pass over
};

// A fatal decoder fault. The box shows "JPEG エラー #" and the decoder's
// message code; `refusal()` and `decoder_text()` tell it without the code.
class JpegError : public ProgramError {
public:
    explicit JpegError(int message_code, std::string decoder_text = {});
    int code() const { return code_; }
    PictureRefusal refusal() const;
    // The decoder's own words for the fault (English), or nothing.
    const std::string& decoder_text() const { return decoder_text_; }

private:
    int code_;
    std::string decoder_text_;
};

// A picture with more scans than the decoder reads.
class TooManyScansError : public ProgramError {
public:
    explicit TooManyScansError(int max_scans);
};

} // namespace pavo
