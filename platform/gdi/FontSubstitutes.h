#pragma once

#include <string_view>

namespace platform {

// The installed font that stands in for a face name the templates and drawings use
// ("新細明體" is drawn with "AR PL UMing TW"); other names are returned as they are.
std::u16string_view SubstituteFace(std::u16string_view face);

// The face of templates that name none.
inline constexpr std::u16string_view kDefaultDialogFace = u"MS Shell Dlg";

}  // namespace platform
