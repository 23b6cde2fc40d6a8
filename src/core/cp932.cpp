/*
 * Decodes through iconv with one converter per thread, kept open between calls. Convert passes the
 * input through a fixed buffer in as many rounds as it takes and appends each round's output to
 * the result.
 */
#include "core/cp932.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace pavo {
namespace {

class Cp932Converter {
public:
    Cp932Converter()
        : handle_(iconv_open("UTF-8", "CP932"))
    {
        // iconv_open reports failure as -1, not null. Throwing here also keeps the destructor from
        // closing that value.
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("CP932 is not available in iconv");
        }
    }
    ~Cp932Converter() { iconv_close(handle_); }
    Cp932Converter(const Cp932Converter&) = delete;
    Cp932Converter& operator=(const Cp932Converter&) = delete;

    std::string Convert(std::string_view in)
    {
        // Returns the reused handle to its initial state, so nothing from an earlier call affects
        // this one.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        // 100 bytes of two-byte characters are 50 characters, often 150 bytes of UTF-8; longer
        // output just makes the string grow.
        out.reserve(in.size() * 3 / 2 + 4);
        char* in_at = const_cast<char*>(in.data());
        std::size_t in_left = in.size();
        char buffer[1024];
        while (in_left > 0) {
            char* out_at = buffer;
            std::size_t out_left = sizeof buffer;
            const std::size_t result = iconv(handle_, &in_at, &in_left, &out_at, &out_left);
            out.append(buffer, static_cast<std::size_t>(out_at - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // An invalid or cut-off sequence: replace one byte and go on.
                out += "\xEF\xBF\xBD";
                // Stepping over a byte guarantees progress; E2BIG only means a full buffer, and
                // the next round continues with an empty one.
                ++in_at;
                --in_left;
                iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t handle_;
};

} // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    // Opening a converter costs more than most conversions; keep one.
    thread_local Cp932Converter converter;
    return converter.Convert(cp932);
}

} // namespace pavo
