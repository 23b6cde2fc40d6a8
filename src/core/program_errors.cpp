#include "core/program_errors.h"

namespace pavo {

ListIndexError::ListIndexError(std::int64_t index)
    : ProgramError("リストのインデックスが範囲を超えています (" + std::to_string(index) + ")")
{
}

FileOpenError::FileOpenError(const std::string& path_utf8)
    : ProgramError("ファイル " + path_utf8 + " は開けません")
{
}

JpegError::JpegError(int message_code)
    : ProgramError("JPEG エラー #" + std::to_string(message_code))
    , code_(message_code)
{
}

MediaDeviceError MediaDeviceError::NoDevice()
{
    return MediaDeviceError("MCI デバイスがありません");
}

} // namespace pavo
