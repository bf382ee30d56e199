# Writes OUTPUT, a C++ source that holds the bytes of INPUT as vorlix::shell::kTrayIconPng
# (cmake -DINPUT=... -DOUTPUT=... -P embed_icon.cmake).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}.tmp
     "// Generated from ${INPUT} by embed_icon.cmake.\n"
     "#include <cstddef>\n"
     "namespace vorlix::shell {\n"
     "extern const unsigned char kTrayIconPng[] = {${bytes}};\n"
     "extern const std::size_t kTrayIconPngSize = ${size};\n"
     "}  // namespace vorlix::shell\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
