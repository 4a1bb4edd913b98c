# The real-window test driver korvanel-e2e (tests/e2e/), which scripts/test-window runs under its
# own X server, and the tests of its own parts (tests/e2e/*_test.cpp). It needs Xlib and the
# XTest extension (libx11-dev, libxtst-dev); without them it is left out and the rest builds.
find_package(X11)
if(NOT X11_FOUND OR NOT X11_Xtst_FOUND)
  message(STATUS "korvanel-e2e left out: it needs libx11-dev and libxtst-dev")
  return()
endif()

file(GLOB E2E_SOURCES CONFIGURE_DEPENDS tests/e2e/*.cpp)
list(FILTER E2E_SOURCES EXCLUDE REGEX "(_test|e2e_main)\\.cpp$")
add_library(korvanel_e2e STATIC ${E2E_SOURCES})
target_link_libraries(korvanel_e2e PUBLIC korvanel_judge X11::X11 X11::Xtst)
target_compile_options(korvanel_e2e PRIVATE ${KORVANEL_WARNINGS})

add_executable(korvanel-e2e tests/e2e/e2e_main.cpp)
target_link_libraries(korvanel-e2e PRIVATE korvanel_e2e)
target_compile_options(korvanel-e2e PRIVATE ${KORVANEL_WARNINGS})

# The figures of the real window (bench/window_figures.sh and the other bench scripts), taken from
# outside with the driver's parts.
if(KORVANEL_BENCH)
  add_executable(bench-window_measure bench/window_measure.cpp)
  target_link_libraries(bench-window_measure PRIVATE korvanel_e2e)
  target_compile_options(bench-window_measure PRIVATE ${KORVANEL_WARNINGS})
endif()

file(GLOB E2E_TESTS CONFIGURE_DEPENDS tests/e2e/*_test.cpp)
foreach(source ${E2E_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(e2e_${name} ${source})
  target_link_libraries(e2e_${name} PRIVATE korvanel_e2e korvanel_game GTest::gtest_main)
  target_compile_options(e2e_${name} PRIVATE ${KORVANEL_WARNINGS})
  gtest_discover_tests(e2e_${name} DISCOVERY_TIMEOUT 60)
endforeach()
