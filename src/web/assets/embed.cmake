# Writes OUTPUT: the files below FOLDER as the table `web_assets()`, in path order.
file(GLOB_RECURSE files RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT files)
set(arrays "")
set(entries "")
set(n 0)
foreach(name ${files})
    file(READ ${FOLDER}/${name} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    if(name MATCHES "\\.html$")
        set(type "text/html; charset=utf-8")
    elseif(name MATCHES "\\.css$")
        set(type "text/css; charset=utf-8")
    elseif(name MATCHES "\\.js$")
        set(type "text/javascript; charset=utf-8")
    elseif(name MATCHES "\\.svg$")
        set(type "image/svg+xml")
    else()
        set(type "application/octet-stream")
    endif()
    string(APPEND arrays "constexpr char file_${n}[] = {${bytes}'\\0'};\n")
    string(APPEND entries "    {\"${name}\", \"${type}\", {file_${n}, ${size}}},\n")
    math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUTPUT} "// Made by embed.cmake from the browser's files; not to be edited.
#include \"web/assets/web_assets.hpp\"

namespace vantor::web {
namespace {
${arrays}
constexpr WebAsset table[] = {
${entries}};
}  // namespace

std::span<const WebAsset> web_assets() { return table; }

}  // namespace vantor::web
")
