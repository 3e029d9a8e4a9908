/*
 * Maps face names to installed fonts by searching a fixed table from the top.
 */
#include "gdi/FontSubstitutes.h"

#include <utility>

namespace platform {
namespace {

// The first match wins. Chinese names appear in both native and Latin spelling because either can
// be asked for.
constexpr std::pair<std::u16string_view, std::u16string_view> kSubstitutes[] = {
    {u"新細明體", u"AR PL UMing TW"},          {u"細明體", u"AR PL UMing TW"},
    {u"PMingLiU", u"AR PL UMing TW"},          {u"MingLiU", u"AR PL UMing TW"},
    {u"MS Shell Dlg", u"Liberation Sans"},     {u"MS Shell Dlg 2", u"Liberation Sans"},
    {u"MS Sans Serif", u"Liberation Sans"},    {u"Microsoft Sans Serif", u"Liberation Sans"},
    {u"Tahoma", u"Liberation Sans"},           {u"Arial", u"Liberation Sans"},
    {u"Courier New", u"Liberation Mono"},      {u"MS Gothic", u"Liberation Mono"},
    {u"Times New Roman", u"Liberation Serif"}, {u"Book Antiqua", u"Liberation Serif"},
};

}  // namespace

// Names must match exactly, including case. An unknown name comes back as a view of the caller's
// own text, which must therefore outlive the result.
std::u16string_view SubstituteFace(std::u16string_view face) {
    for (const auto& [windowsFace, installed] : kSubstitutes) {
        if (windowsFace == face) {
            return installed;
        }
    }
    return face;
}

}  // namespace platform
