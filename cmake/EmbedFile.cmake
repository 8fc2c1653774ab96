# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAME=<identifier> -P EmbedFile.cmake
#
# Writes the bytes of INPUT into OUTPUT as the array NAME, of external linkage.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}.\n"
    "#include <QtGlobal>\n"
    "extern const uchar ${NAME}[];\n"
    "alignas(8) const uchar ${NAME}[] = {${bytes}};\n")
