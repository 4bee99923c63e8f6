# The smoke run of one benchmark program, as a CTest test:
#   cmake -DBENCH=<program> -DNAME=<name> -P smoke_run.cmake
# Runs the program once with KOVA_BENCH_SMOKE set (each benchmark at its smallest size, see
# common/smoke.h; one iteration where the library chooses) and fails when it does not exit
# with 0 (a crash, an abort, a refused option), when no benchmark ran, or when a benchmark
# reported an error: the library goes on and exits with 0 after one, so its report (JSON, in
# a folder of this run's own, removed afterwards) is read for them. The times are not judged.
cmake_minimum_required(VERSION 3.19) # string(JSON)

if(NOT BENCH OR NOT NAME)
  message(FATAL_ERROR "usage: cmake -DBENCH=<program> -DNAME=<name> -P smoke_run.cmake")
endif()

set(temp_root "$ENV{TMPDIR}")
if(NOT temp_root)
  set(temp_root "/tmp")
endif()
string(RANDOM LENGTH 10 suffix)
set(folder "${temp_root}/kova-bench-smoke-${NAME}-${suffix}")
file(MAKE_DIRECTORY "${folder}")
set(report "${folder}/report.json")

set(ENV{KOVA_BENCH_SMOKE} 1)
execute_process(COMMAND "${BENCH}" --benchmark_min_time=0 "--benchmark_out=${report}" --benchmark_out_format=json
                WORKING_DIRECTORY "${folder}"
                RESULT_VARIABLE exit_status)
set(json "")
if(EXISTS "${report}")
  file(READ "${report}" json)
endif()
file(REMOVE_RECURSE "${folder}")

if(NOT exit_status STREQUAL "0")
  message(FATAL_ERROR "${NAME} ended with: ${exit_status}")
endif()
string(JSON count ERROR_VARIABLE no_runs LENGTH "${json}" benchmarks)
if(no_runs OR count EQUAL 0)
  message(FATAL_ERROR "${NAME} ran no benchmark")
endif()
set(errors "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON failed ERROR_VARIABLE no_error GET "${json}" benchmarks ${i} error_occurred)
  if(NOT no_error AND failed)
    string(JSON run GET "${json}" benchmarks ${i} name)
    string(JSON why GET "${json}" benchmarks ${i} error_message)
    list(APPEND errors "${run}: ${why}")
  endif()
endforeach()
if(errors)
  list(JOIN errors "\n  " lines)
  message(FATAL_ERROR "${NAME}: benchmarks reported errors:\n  ${lines}")
endif()
message(STATUS "${NAME}: ${count} benchmarks ran")
