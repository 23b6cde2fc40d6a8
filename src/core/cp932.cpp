#include "core/cp932.h"

#include <cerrno>
#include <iconv.h>
#include <optional>
#include <stdexcept>

namespace pavo {
namespace {

// One iconv conversion, kept open: opening one costs more than most
// conversions.
class Converter {
public:
    Converter(const char* to, const char* from)
        : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string(from) + " to " + to + " is not available in iconv");
        }
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; a byte that starts no valid sequence becomes U+FFFD
    // with `replace`, and fails the whole conversion without it.
    std::optional<std::string> Convert(std::string_view in, bool replace)
    {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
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
                if (!replace) {
                    return std::nullopt;
                }
                // An invalid or cut-off sequence: replace one byte and go on.
                out += "\xEF\xBF\xBD";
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
    thread_local Converter converter("UTF-8", "CP932");
    return *converter.Convert(cp932, true);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8)
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Convert(utf8, false);
}

std::string Cp437ToUtf8(std::string_view cp437)
{
    thread_local Converter converter("UTF-8", "CP437");
    return *converter.Convert(cp437, true);
}

} // namespace pavo
