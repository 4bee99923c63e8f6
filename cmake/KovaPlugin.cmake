# kova_add_plugin(<target> <folder> [LIBRARIES <libraries>...]): a Qt plugin of the module,
# built from the sources of <folder> (under src/plugins/) to data/plugins/<target>.so.
#
# The module never links a plugin: it loads one with QPluginLoader when first needed, from the
# "plugins" folder beside its own file, so the heavy libraries a plugin links are mapped only
# then. A plugin links the module (the interfaces it implements and the helpers it calls live
# there) and finds it beside its own folder ($ORIGIN/..), wherever the data folder is copied.
# It is a shared library rather than a module library so that its own tests can link it.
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
endfunction()
