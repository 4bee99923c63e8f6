# Compiles the host's Win32 layer, its resource script and the layer's test program (a main
# of its own, tests/runner/win32) with MinGW-w64 and links them into a Windows executable,
# which run_win32_host_tests.sh runs under Wine. Fails when the cross tools are missing:
# scripts/setup installs them.

foreach(var CXX WINDRES RUNNER_DIR TEST_DIR RC_FILE VERSION_DISPLAY VERSION_NUMERIC OUT_DIR)
  if(NOT ${var} OR ${var} MATCHES "-NOTFOUND$")
    message(FATAL_ERROR "${var} is not set: is the MinGW-w64 cross compiler installed (scripts/setup)?")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")

file(GLOB win32_sources "${RUNNER_DIR}/platform/win32/*.cpp")
file(GLOB test_sources "${TEST_DIR}/*.cpp")
set(sources ${win32_sources} "${RUNNER_DIR}/platform/utf8.cpp" "${RUNNER_DIR}/platform/platform_services.cpp"
  "${RUNNER_DIR}/engine_project.cpp" ${test_sources})

# The version the test expects in the resources, as the fixed file information holds it.
string(REPLACE "." ";" version_parts "${VERSION_NUMERIC}")
list(GET version_parts 0 version_major)
list(GET version_parts 1 version_minor)
list(GET version_parts 2 version_patch)
list(GET version_parts 3 version_build)
math(EXPR version_ms "(${version_major} << 16) | ${version_minor}")
math(EXPR version_ls "(${version_patch} << 16) | ${version_build}")

set(launcher)
if(LAUNCHER AND NOT LAUNCHER MATCHES "-NOTFOUND$")
  set(launcher "${LAUNCHER}")
endif()

set(objects)
foreach(source ${sources})
  get_filename_component(name "${source}" NAME_WE)
  set(object "${OUT_DIR}/${name}.o")
  execute_process(
    COMMAND ${launcher} "${CXX}" -std=c++20 -Wall -Wextra -Werror -municode -DUNICODE -D_UNICODE
      "-DKOVA_TEST_VERSION_DISPLAY=\"${VERSION_DISPLAY}\"" -DKOVA_TEST_VERSION_MS=${version_ms}
      -DKOVA_TEST_VERSION_LS=${version_ls} "-I${RUNNER_DIR}" "-I${TEST_DIR}" -c "${source}" -o "${object}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Compiling ${source} for Windows failed")
  endif()
  list(APPEND objects "${object}")
endforeach()

execute_process(
  COMMAND "${WINDRES}" "-I${RUNNER_DIR}/resources" "${RC_FILE}" -O coff -o "${OUT_DIR}/resources.o"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The resource script does not compile")
endif()

set(exe "${OUT_DIR}/win32_host_tests.exe")
execute_process(
  COMMAND "${CXX}" -municode -mwindows -static ${objects} "${OUT_DIR}/resources.o"
    -o "${exe}" -luser32 -lshell32 -ladvapi32 -ldwmapi -lole32 -lshcore -lversion
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Linking the Win32 layer failed")
endif()

# The resources made it into the executable: version strings (UTF-16) and the manifest.
file(STRINGS "${exe}" version_strings ENCODING UTF-16LE LENGTH_MINIMUM 8)
foreach(expected "${VERSION_DISPLAY}" "Kova Messenger" "com.tembrix")
  list(FIND version_strings "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "The version resource lacks \"${expected}\"")
  endif()
endforeach()
file(STRINGS "${exe}" manifest_lines REGEX "PerMonitorV2|asInvoker|8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a")
list(LENGTH manifest_lines manifest_count)
if(manifest_count LESS 3)
  message(FATAL_ERROR "The manifest is missing from the executable or incomplete: ${manifest_lines}")
endif()
message(STATUS "Win32 layer and resources built: ${exe}")
