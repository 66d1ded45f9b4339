# The layers of `app`: platform interfaces, core, the features, main. Each is a library of the
# files under its own folder, with its dependencies written out in that folder's CMakeLists.txt.
#
#   veltro_add_layer(<name> [LIBRARY <target>] [QML_URI <uri>] [DEPENDS <layer>...]
#                    [LIBS <library>...])
#
# Makes `veltro_<name>`, a static library of every source under the calling folder (or fills the
# existing LIBRARY, which main uses for the shared `app`), and with QML_URI a QML module of every
# QML file there. DEPENDS names the layers it builds on; each must have been added before it
# (app/CMakeLists.txt adds them from the bottom up), so no dependency points upwards and none
# forms a cycle. LIBS are the outside libraries its own files use.
#
# What a layer may use is enforced, not only written down:
# - Includes are rooted at app/ ("features/chats/data/chat.h"). A layer's include root holds one
#   link, its folder under its path in app/, and only the roots of the layers it depends on are on
#   its include path: an include of any other layer does not compile.
# - Its QML files may import its own module and the modules of the layers it depends on; any other
#   `import Veltro...` fails the build (cmake/check_qml_imports.cmake).
# - Its QML files give font sizes by the names of the type scale, never as numbers
#   (cmake/check_qml_font_sizes.cmake).

set(VELTRO_APP_DIR ${CMAKE_SOURCE_DIR}/app)
set(VELTRO_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)
# Every module's qmldir lies under this folder at its URI's path, as QML tools expect.
set(VELTRO_QML_DIR ${CMAKE_BINARY_DIR}/qml)
set(VELTRO_CHECK_QML_IMPORTS ${CMAKE_CURRENT_LIST_DIR}/check_qml_imports.cmake)
set(VELTRO_CHECK_QML_FONT_SIZES ${CMAKE_CURRENT_LIST_DIR}/check_qml_font_sizes.cmake)

function(veltro_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "LIBRARY;QML_URI" "DEPENDS;LIBS")
  if(L_LIBRARY)
    set(target ${L_LIBRARY})
  else()
    set(target veltro_${name})
    qt_add_library(${target} STATIC)
  endif()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE qml_files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  target_sources(${target} PRIVATE ${sources})

  _veltro_include_root(${target} ${name})

  # Every layer below it, each once.
  set(below "")
  foreach(dependency IN LISTS L_DEPENDS)
    if(NOT TARGET veltro_${dependency})
      message(FATAL_ERROR "The ${name} layer depends on ${dependency}, which is not added before it: "
                          "app/CMakeLists.txt adds the layers from the bottom up.")
    endif()
    get_target_property(dependency_below veltro_${dependency} VELTRO_LAYERS_BELOW)
    list(APPEND below ${dependency} ${dependency_below})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set_target_properties(${target} PROPERTIES VELTRO_LAYERS_BELOW "${below}" VELTRO_LIBS "${L_LIBS}")
  _veltro_link_layers(${target} "${L_DEPENDS}" "${below}" "${L_LIBS}")

  set_property(GLOBAL APPEND PROPERTY VELTRO_LAYERS_ADDED ${name})

  if(qml_files AND NOT L_QML_URI)
    message(FATAL_ERROR "The ${name} layer has QML files but no QML_URI.")
  endif()
  if(L_QML_URI)
    _veltro_qml_module(${target} ${name} ${L_QML_URI} "${qml_files}" "${L_DEPENDS}" "${below}")
  endif()

  # Qt headers dominate the build time. Layers of QML files only have nothing to precompile.
  if(sources)
    target_precompile_headers(${target} PRIVATE
        <QObject> <QString> <QList> <QHash> <QJsonObject> <QJsonArray> <QJsonValue> <QDateTime>
        <QCoroTask> <optional> <memory> <functional>)
  endif()
endfunction()

# The generated include root of a layer: a link to its folder under the folder's path in app/.
function(_veltro_include_root target name)
  file(RELATIVE_PATH folder ${VELTRO_APP_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${VELTRO_INCLUDE_ROOTS}/${name})
  get_filename_component(link_parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

function(_veltro_link_layers target direct below libs)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "SHARED_LIBRARY")
    list(TRANSFORM direct PREPEND veltro_)
    target_link_libraries(${target} PUBLIC ${direct} ${libs})
    return()
  endif()
  # The shared library holds every layer below it whole: their QML modules register themselves
  # from static initialisers that nothing references, and the tests use classes that `app`
  # itself never calls. The layers stay off its users' link lines (they would get second copies);
  # its users see every layer's headers and the outside libraries the layers use.
  # Top down, so that every layer comes before the layers it depends on: each appears once.
  get_property(added GLOBAL PROPERTY VELTRO_LAYERS_ADDED)
  list(REVERSE added)
  set(layer_targets "")
  foreach(layer IN LISTS added)
    if(layer IN_LIST below)
      list(APPEND layer_targets veltro_${layer})
    endif()
  endforeach()
  string(JOIN "," whole_archive ${layer_targets})
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${whole_archive}>")
  # The layers also reach each other through their own links, without the feature.
  foreach(layer_target IN LISTS layer_targets)
    set_target_properties(${target} PROPERTIES LINK_LIBRARY_OVERRIDE_${layer_target} WHOLE_ARCHIVE)
    target_include_directories(${target} INTERFACE
        $<TARGET_PROPERTY:${layer_target},INTERFACE_INCLUDE_DIRECTORIES>)
    get_target_property(layer_libs ${layer_target} VELTRO_LIBS)
    list(APPEND libs ${layer_libs})
  endforeach()
  list(REMOVE_DUPLICATES libs)
  target_link_libraries(${target} PUBLIC ${libs})
endfunction()

function(_veltro_qml_module target name uri qml_files direct below)
  set(allowed_imports ${uri})
  foreach(layer IN LISTS below)
    get_target_property(layer_uri veltro_${layer} VELTRO_QML_URI)
    if(layer_uri)
      list(APPEND allowed_imports ${layer_uri})
    endif()
  endforeach()
  set(dependencies "")
  foreach(layer IN LISTS direct)
    get_target_property(layer_uri veltro_${layer} VELTRO_QML_URI)
    if(layer_uri)
      list(APPEND dependencies ${layer_uri})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES VELTRO_QML_URI ${uri})

  string(REPLACE "." "/" uri_path ${uri})
  qt_add_qml_module(${target}
      URI ${uri}
      VERSION 1.0
      NO_PLUGIN
      OUTPUT_DIRECTORY ${VELTRO_QML_DIR}/${uri_path}
      QML_FILES ${qml_files}
      DEPENDENCIES ${dependencies})

  # The generated type registrations include each header that declares QML types by its file name
  # alone, so the folders of those headers must be on the include path.
  get_target_property(sources ${target} SOURCES)
  set(header_dirs "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$" AND EXISTS ${source})
      file(STRINGS ${source} qml_macros
           REGEX "QML_(ELEMENT|NAMED_ELEMENT|SINGLETON|VALUE_TYPE|UNCREATABLE|ANONYMOUS)")
      if(qml_macros)
        get_filename_component(header_dir ${source} DIRECTORY)
        list(APPEND header_dirs ${header_dir})
      endif()
    endif()
  endforeach()
  if(header_dirs)
    list(REMOVE_DUPLICATES header_dirs)
    target_include_directories(${target} PRIVATE ${header_dirs})
  endif()

  if(qml_files)
    set(rules ${CMAKE_CURRENT_BINARY_DIR}/qml_import_rules.cmake)
    file(CONFIGURE OUTPUT ${rules} CONTENT
         "set(LAYER \"${name}\")\nset(ALLOWED \"${allowed_imports}\")\nset(SOURCE_DIR \"${CMAKE_CURRENT_SOURCE_DIR}\")\nset(FILES \"${qml_files}\")\n")
    list(TRANSFORM qml_files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE qml_paths)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/qml_imports.checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -DSTAMP=${stamp} -P ${VELTRO_CHECK_QML_IMPORTS}
        DEPENDS ${qml_paths} ${rules} ${VELTRO_CHECK_QML_IMPORTS}
        COMMENT "Checking the QML imports of the ${name} layer"
        VERBATIM)
    add_custom_target(${target}_qml_imports DEPENDS ${stamp})
    add_dependencies(${target} ${target}_qml_imports)

    set(sizes_stamp ${CMAKE_CURRENT_BINARY_DIR}/qml_font_sizes.checked)
    add_custom_command(OUTPUT ${sizes_stamp}
        COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -DSTAMP=${sizes_stamp} -P ${VELTRO_CHECK_QML_FONT_SIZES}
        DEPENDS ${qml_paths} ${rules} ${VELTRO_CHECK_QML_FONT_SIZES}
                ${VELTRO_APP_DIR}/core/theme/type_scale.h
        COMMENT "Checking the QML font sizes of the ${name} layer"
        VERBATIM)
    add_custom_target(${target}_qml_font_sizes DEPENDS ${sizes_stamp})
    add_dependencies(${target} ${target}_qml_font_sizes)
  endif()
endfunction()
