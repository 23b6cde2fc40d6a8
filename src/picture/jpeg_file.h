#pragma once

#include "core/story_files.h"

#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <filesystem>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace pavo {

// What the decoder reads a picture file through. `pub` must stay the first
// member: libjpeg hands back a pointer to it.
struct JpegFileSource {
    jpeg_source_mgr pub;
    std::FILE* stream;
    std::uintmax_t size; // what may be read of the file
    std::uintmax_t left; // what of that is not read yet
    JOCTET* chunk;
};

// A picture file, open, for the decoder to read as far as it decodes:
// nothing after the end-of-image marker it stops at is needed, so a file
// padded far beyond it costs what its picture costs.
class JpegFile {
public:
    // Opens `file`: FileOpenError (naming `shown_name`) when it cannot be
    // read, FileTooLargeError when the file system reports more than
    // JpegPicture::kMaxFileBytes. Nothing is read yet.
    JpegFile(const std::filesystem::path& file, const std::string& shown_name);

    // The size the file system reported on opening: no more is ever read.
    std::uintmax_t size() const { return file_.size; }

    // Makes `cinfo` read the file from its first byte, a chunk at a time as
    // it asks. Data that stop early are ended with a fake end-of-image marker
    // (after a JWRN_JPEG_EOF warning), as libjpeg's own sources do; a file
    // that gives no byte at all is JERR_INPUT_EMPTY, a read error
    // JERR_FILE_READ. Fails as libjpeg fails (through the error manager):
    // call it where the decoder's errors are caught. This object must stay
    // where it is while `cinfo` reads.
    void Attach(jpeg_decompress_struct& cinfo);

private:
    SizedFile file_;
    std::vector<JOCTET> chunk_;
    JpegFileSource source_ {};
};

} // namespace pavo
