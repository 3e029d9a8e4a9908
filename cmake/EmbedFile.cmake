# Writes a C++ source holding the bytes of INPUT as the resource SYMBOL.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT}; do not edit.
#include \"resources/ResourceData.h\"

namespace resources {
namespace {
const unsigned char kData[] = {${bytes}0x00};
}  // namespace
extern const ResourceBytes ${SYMBOL};
const ResourceBytes ${SYMBOL}{kData, ${size}};
}  // namespace resources
")
