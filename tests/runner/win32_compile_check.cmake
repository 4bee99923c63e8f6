# Compiles the host's Win32 layer and its resource script with MinGW-w64 and links them into
# a Windows executable. Fails when the cross tools are missing: scripts/setup installs them.

foreach(var CXX WINDRES RUNNER_DIR CHECK_MAIN RC_FILE VERSION_DISPLAY OUT_DIR)
  if(NOT ${var} OR ${var} MATCHES "-NOTFOUND$")
    message(FATAL_ERROR "${var} is not set: is the MinGW-w64 cross compiler installed (scripts/setup)?")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")

file(GLOB win32_sources "${RUNNER_DIR}/platform/win32/*.cpp")
set(sources ${win32_sources} "${RUNNER_DIR}/platform/utf8.cpp" "${RUNNER_DIR}/platform/platform_services.cpp"
  "${RUNNER_DIR}/engine_project.cpp" "${CHECK_MAIN}")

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
      "-I${RUNNER_DIR}" -c "${source}" -o "${object}"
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

set(exe "${OUT_DIR}/tembrix_chat_app.exe")
execute_process(
  COMMAND "${CXX}" -municode -mwindows -static-libgcc -static-libstdc++ ${objects} "${OUT_DIR}/resources.o"
    -o "${exe}" -luser32 -lshell32 -ladvapi32 -ldwmapi -lole32 -lshcore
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
