# The module's plugins: what needs a heavy library (GStreamer, Qt Multimedia, QtPdf, the web
# engine) lives in a folder under src/plugins/, built by one of the two functions below, so
# that the module never links that library and a start never maps it.
#
# A plugin links the module (the interfaces it implements and the helpers it calls live there;
# app.so exports its symbols) and finds it from its own folder wherever the data folder is
# copied. The target kova_plugins builds them all, for the program and the tests.
if(NOT TARGET kova_plugins)
  add_custom_target(kova_plugins)
endif()

# kova_add_plugin(<target> <folder> [LIBRARIES <libraries>...]): a Qt plugin of the module,
# built from the sources of <folder> to data/plugins/<target>.so. The module loads it with
# QPluginLoader when first needed, from the "plugins" folder beside its own file
# (core/plugins/engine_plugin.h). It is a shared library rather than a module library so that
# its own tests can link it.
function(kova_add_plugin target folder)
  cmake_parse_arguments(PARSE_ARGV 2 plugin "" "" "LIBRARIES")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  add_library(${target} SHARED ${sources})
  target_link_libraries(${target} PRIVATE app ${plugin_LIBRARIES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${target}
    LIBRARY_OUTPUT_DIRECTORY "${KOVA_DATA_DIR}/plugins"
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/..")
  kova_unity_by_folder(${target} ${sources})
  add_dependencies(kova_plugins ${target})
endfunction()

# kova_add_qml_plugin(<target> <folder> URI <uri> [LIBRARIES <libraries>...]): a QML module
# of its own URI whose plugin registers the QML types declared in the sources of <folder>,
# built into data/qml/<URI as a path>/. The application puts data/qml on its QML import path
# (app/engine_modules_import_path.h), so the QML engine loads the plugin, and the heavy library
# with it, the first time a QML file imports the URI; a screen that needs it imports the URI
# only in a file it reaches through a Loader by URL when the user first opens it.
function(kova_add_qml_plugin target folder)
  cmake_parse_arguments(PARSE_ARGV 2 plugin "" "URI" "LIBRARIES")
  if(NOT plugin_URI)
    message(FATAL_ERROR "kova_add_qml_plugin(${target}): URI is required")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  string(REPLACE "." "/" uri_path "${plugin_URI}")
  set(output_dir "${KOVA_DATA_DIR}/qml/${uri_path}")
  qt_add_library(${target} MODULE)
  qt_add_qml_module(${target}
    URI ${plugin_URI}
    VERSION 1.0
    PLUGIN_TARGET ${target}
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY "${output_dir}"
    SOURCES ${sources})
  file(RELATIVE_PATH to_module "${output_dir}" "${KOVA_DATA_DIR}")
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${output_dir}"
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/${to_module}"
    QT_QMLCACHEGEN_ARGUMENTS "--only-bytecode")
  target_link_libraries(${target} PRIVATE app ${plugin_LIBRARIES})
  add_dependencies(kova_plugins ${target})
endfunction()
