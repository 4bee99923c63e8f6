# Engine modules: QML plugins that hold what needs a heavy library (the web engine, QtPdf, ...),
# so that the application module does not link that library and the program does not map it
# at start. Each is a folder under src/ with a CMakeLists.txt of its own that calls
# kova_engine_module(); src/CMakeLists.txt leaves such a folder's files out of the application
# module and adds the folder after it.
#
# The plugin links the application module (app.so exports its symbols) for everything else it
# uses. It is built into ${KOVA_ENGINE_QML_DIR}/<URI as a path> (data/qml beside app.so), which
# the application puts on its QML import path (engineModulesImportPath), so the QML engine loads
# the plugin, and with it the engine's libraries, the first time a QML file imports the URI. A
# screen that needs the engine therefore imports the URI only in a file it reaches through a
# Loader (by URL) when the user first opens it.
#
# kova_engine_module(<target> URI <uri> [SOURCES <files>...] [QML_FILES <files>...]
#                    [LIBRARIES <libraries>...])

set(KOVA_ENGINE_QML_DIR "${KOVA_DATA_DIR}/qml")

# Every engine module, so the program and the tests can depend on all of them at once.
if(NOT TARGET kova_engine_modules)
  add_custom_target(kova_engine_modules)
endif()

function(kova_engine_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "URI" "SOURCES;QML_FILES;LIBRARIES")
  if(NOT arg_URI)
    message(FATAL_ERROR "kova_engine_module(${target}): URI is required")
  endif()
  string(REPLACE "." "/" uri_path "${arg_URI}")
  set(output_dir "${KOVA_ENGINE_QML_DIR}/${uri_path}")

  qt_add_library(${target} MODULE)
  set(qml_files "")
  if(arg_QML_FILES)
    set(qml_files QML_FILES ${arg_QML_FILES})
  endif()
  qt_add_qml_module(${target}
    URI ${arg_URI}
    VERSION 1.0
    PLUGIN_TARGET ${target}
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY "${output_dir}"
    SOURCES ${arg_SOURCES}
    ${qml_files})
  # app.so is found beside the data folder wherever that folder is moved
  file(RELATIVE_PATH to_module "${output_dir}" "${KOVA_DATA_DIR}")
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${output_dir}"
    BUILD_RPATH "$ORIGIN/${to_module}"
    QT_QMLCACHEGEN_ARGUMENTS "--only-bytecode")
  target_link_libraries(${target} PRIVATE app ${arg_LIBRARIES})
  add_dependencies(kova_engine_modules ${target})
endfunction()
