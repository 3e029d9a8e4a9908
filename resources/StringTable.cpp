/*
 * Finds the program's texts by number with a linear scan of a constant table.
 */
#include "resources/StringTable.h"

namespace resources {
namespace {

struct StringEntry {
    int id;
    std::u16string_view text;
};

// The string table, one row a string.
constexpr StringEntry kStrings[] = {
    {101, u"瀚岳儲匯Vextal多瀏覽器元件"},
    {102, u"版本號"},
    {103, u"附言(給對方) Remarks To Other Party"},
    {104, u"請輸入附言(給對方) Remarks To Other Party"},
    {105, u"附言(給自己) Remarks To Yourself"},
    {106, u"請輸入附言(給自己) Remarks To Yourself"},
};

}  // namespace

// The first match wins, so ids must stay unique. LoadString(107) runs past the last row and gives
// an empty view.
std::u16string_view LoadString(int id) {
    for (const StringEntry& entry : kStrings) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return {};
}

}  // namespace resources
