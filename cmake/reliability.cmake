# Reliability: the soak program, the libFuzzer target and its seed tool, the helpers of the
# reliability tests, and the hardening of the normal build. Included at the end of the top-level
# CMakeLists.txt, once every other target exists.
if(KORVANEL_TESTS)
option(KORVANEL_FUZZ "Build the libFuzzer target korvanel-fuzz (configure with CMAKE_CXX_COMPILER=clang++-14)" OFF)

# What the fuzzer, the soak and the reliability tests share: the key bytes, the game's invariants
# and the watched run, and the soak's key streams.
add_library(korvanel_reliability STATIC
  tests/fuzz/key_bytes.cpp tests/fuzz/game_watch.cpp tests/fuzz/watched_run.cpp tests/fuzz/hang_watchdog.cpp
  tests/fuzz/input_checks.cpp tests/soak/game_script.cpp)
target_link_libraries(korvanel_reliability PUBLIC korvanel_game korvanel_headless Threads::Threads)
target_compile_options(korvanel_reliability PRIVATE ${KORVANEL_WARNINGS})

add_executable(korvanel-fuzz-seeds tests/fuzz/seed_tool.cpp)
target_link_libraries(korvanel-fuzz-seeds PRIVATE korvanel_reliability)
target_compile_options(korvanel-fuzz-seeds PRIVATE ${KORVANEL_WARNINGS})

if(KORVANEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVANEL_FUZZ wants clang (-DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14)")
  endif()
  # The game's code is instrumented for coverage and both sanitizers; any undefined behaviour stops
  # the run, so that the fuzzer keeps the input.
  set(KORVANEL_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  foreach(target korvanel_platform korvanel_game korvanel_headless korvanel_reliability)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link ${KORVANEL_FUZZ_SANITIZERS})
  endforeach()
  # The drawing layer compares every pixel against the screen's edges: tracing those comparisons
  # took half the time of a run and tells the fuzzer nothing about keys.
  target_compile_options(korvanel_platform PRIVATE -fno-sanitize-coverage=trace-cmp)
  # The whole game on keys from the bytes; the script parser on raw bytes; the runner's command
  # line; the recording parser and the replay on raw bytes.
  foreach(fuzz_target korvanel-fuzz:fuzz_main korvanel-fuzz-script:script_fuzz korvanel-fuzz-command-line:command_line_fuzz
                      korvanel-fuzz-recording:recording_fuzz)
    string(REPLACE ":" ";" fuzz_parts ${fuzz_target})
    list(GET fuzz_parts 0 fuzz_name)
    list(GET fuzz_parts 1 fuzz_source)
    add_executable(${fuzz_name} tests/fuzz/${fuzz_source}.cpp)
    target_link_libraries(${fuzz_name} PRIVATE korvanel_reliability)
    target_compile_options(${fuzz_name} PRIVATE ${KORVANEL_WARNINGS} -fsanitize=fuzzer ${KORVANEL_FUZZ_SANITIZERS})
    target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer ${KORVANEL_FUZZ_SANITIZERS})
  endforeach()
  target_link_options(korvanel-fuzz-seeds PRIVATE ${KORVANEL_FUZZ_SANITIZERS})
else()
  add_executable(korvanel-soak tests/soak/soak_main.cpp)
  target_link_libraries(korvanel-soak PRIVATE korvanel_reliability)
  target_compile_options(korvanel-soak PRIVATE ${KORVANEL_WARNINGS})
endif()

# The reliability tests: the shared helpers, the preloaded watch of getenv, open and socket calls,
# and what they need to know of the build.
foreach(test fuzz_harness_test held_key_test long_run_test runtime_resources_test hardening_test
             computer_soak_test soak_test valgrind_filter_test replay_hardening_test)
  if(TARGET ${test})
    target_link_libraries(${test} PRIVATE korvanel_reliability)
    target_compile_definitions(${test} PRIVATE
      KORVANEL_SANITIZED=$<BOOL:${KORVANEL_SANITIZE}>
      KORVANEL_HARDENED=$<AND:$<NOT:$<BOOL:${KORVANEL_SANITIZE}>>,$<NOT:$<BOOL:${KORVANEL_FUZZ}>>,$<NOT:$<CONFIG:Debug>>>)
  endif()
endforeach()
if(TARGET soak_test AND TARGET korvanel-soak)
  add_dependencies(soak_test korvanel-soak)
  target_compile_definitions(soak_test PRIVATE KORVANEL_SOAK_BIN="$<TARGET_FILE:korvanel-soak>")
elseif(TARGET soak_test)
  target_compile_definitions(soak_test PRIVATE KORVANEL_SOAK_BIN="")
endif()
if(TARGET valgrind_filter_test)
  add_executable(korvanel-planted-fault tests/reliability/planted_fault.c)
  target_compile_options(korvanel-planted-fault PRIVATE -Og -g)
  add_dependencies(valgrind_filter_test korvanel-planted-fault)
  target_compile_definitions(valgrind_filter_test PRIVATE
    KORVANEL_PLANTED_FAULT="$<TARGET_FILE:korvanel-planted-fault>")
endif()
if(TARGET runtime_resources_test)
  add_library(korvanel_runtime_watch MODULE tests/reliability/runtime_watch.c)
  set_target_properties(korvanel_runtime_watch PROPERTIES PREFIX "")
  target_compile_options(korvanel_runtime_watch PRIVATE ${KORVANEL_WARNINGS})
  target_link_libraries(korvanel_runtime_watch PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(runtime_resources_test korvanel_runtime_watch)
  target_compile_definitions(runtime_resources_test PRIVATE
    KORVANEL_RUNTIME_WATCH="$<TARGET_FILE:korvanel_runtime_watch>")
endif()

endif()

# Hardening as Debian builds its packages (dpkg-buildflags with hardening=+all): position-
# independent executables, the strong stack protector and stack-clash protection, control-flow
# protection, checked libc calls, and a read-only relocation table bound at start. Not for the
# sanitizer and fuzz builds, whose runtimes do that work their own way. _FORTIFY_SOURCE needs the
# optimiser, so a Debug build goes without it.
if(NOT KORVANEL_SANITIZE AND NOT KORVANEL_FUZZ)
  set(KORVANEL_HARDENING -fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    list(APPEND KORVANEL_HARDENING -fcf-protection)
  endif()
  get_property(korvanel_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${korvanel_targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      target_compile_options(${target} PRIVATE ${KORVANEL_HARDENING})
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -pie -Wl,-z,relro -Wl,-z,now)
    elseif(type STREQUAL "MODULE_LIBRARY")
      target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
    endif()
  endforeach()
endif()
