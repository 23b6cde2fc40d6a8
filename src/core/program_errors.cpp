/*
 * Words the program's errors and picks their text for standard error.
 */
#include "core/program_errors.h"

namespace pavo {

std::string DetailOf(const std::exception& error)
{
    const auto* program_error = dynamic_cast<const ProgramError*>(&error);
    // A program error without a detail, such as NoDevice's, falls back on its box text.
    return program_error && !program_error->detail().empty() ? program_error->detail() : error.what();
}

ListIndexError::ListIndexError(std::int64_t index)
    : ProgramError("リストのインデックスが範囲を超えています (" + std::to_string(index) + ")",
        "the scenario has no line " + std::to_string(index + 1))
{
}

FileOpenError::FileOpenError(const std::string& path_utf8, std::string detail)
    : ProgramError("ファイル " + path_utf8 + " は開けません",
        detail.empty() ? "cannot open " + path_utf8 : std::move(detail))
{
}

MediaDeviceError MediaDeviceError::NoDevice()
{
    return MediaDeviceError("MCI デバイスがありません");
}

} // namespace pavo
