/*
 * Narrows a view of the path down to the title and copies only that part, to change its case.
 */
#include "core/application_title.h"

#include "core/ascii_case.h"

namespace pavo {

std::string ApplicationTitle(std::string_view executable_path)
{
    const std::size_t slash = executable_path.find_last_of("/\\");
    std::string_view name
        = slash == std::string_view::npos ? executable_path : executable_path.substr(slash + 1);
    // Without a '.', find gives npos and the whole name stays; "/opt/PAVO.Player.exe" ends as
    // "Pavo".
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = AsciiLower(title[i]);
    }
    return title;
}

} // namespace pavo
