# Fails when a QML file of a layer imports a Veltro module that the layer does not depend on.
#   cmake -DRULES=<qml_import_rules.cmake> -DSTAMP=<file touched on success> -P check_qml_imports.cmake
# RULES sets LAYER, ALLOWED (the module URIs it may import), SOURCE_DIR and FILES (relative to it).
cmake_minimum_required(VERSION 3.25)
include(${RULES})
set(refused "")
foreach(file IN LISTS FILES)
  file(STRINGS ${SOURCE_DIR}/${file} imports REGEX "^[ \t]*import[ \t]+Veltro")
  foreach(line IN LISTS imports)
    string(REGEX REPLACE "^[ \t]*import[ \t]+([A-Za-z0-9_.]+).*" "\\1" uri "${line}")
    if(NOT uri IN_LIST ALLOWED)
      list(APPEND refused "  ${file}: import ${uri}")
    endif()
  endforeach()
endforeach()
if(refused)
  list(JOIN refused "\n" refused_lines)
  list(JOIN ALLOWED ", " allowed_text)
  message(FATAL_ERROR "The ${LAYER} layer imports modules it does not depend on (it may import "
                      "${allowed_text}; add a dependency in its CMakeLists.txt only if the layer "
                      "order allows it):\n${refused_lines}")
endif()
file(TOUCH ${STAMP})
