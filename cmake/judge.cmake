# The judge that every front end's lane hands its captures to (tests/judge/): the library
# korvanel_judge, which the real-window driver links, the command korvanel-judge, which the
# other lanes call with files, and the tests of its analysis (tests/judge/*_test.cpp).
file(GLOB JUDGE_SOURCES CONFIGURE_DEPENDS tests/judge/*.cpp)
list(FILTER JUDGE_SOURCES EXCLUDE REGEX "(_test|judge_main)\\.cpp$")
add_library(korvanel_judge STATIC ${JUDGE_SOURCES})
target_link_libraries(korvanel_judge PUBLIC korvanel_headless PNG::PNG)
target_compile_options(korvanel_judge PRIVATE ${KORVANEL_WARNINGS})

add_executable(korvanel-judge tests/judge/judge_main.cpp)
target_link_libraries(korvanel-judge PRIVATE korvanel_judge)
target_compile_options(korvanel-judge PRIVATE ${KORVANEL_WARNINGS})

file(GLOB JUDGE_TESTS CONFIGURE_DEPENDS tests/judge/*_test.cpp)
foreach(source ${JUDGE_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(judge_${name} ${source})
  target_link_libraries(judge_${name} PRIVATE korvanel_judge korvanel_game GTest::gtest_main)
  target_compile_options(judge_${name} PRIVATE ${KORVANEL_WARNINGS})
  # The judge's own table runs the command as the lanes do.
  target_compile_definitions(judge_${name} PRIVATE KORVANEL_JUDGE="$<TARGET_FILE:korvanel-judge>")
  add_dependencies(judge_${name} korvanel-judge)
  gtest_discover_tests(judge_${name} DISCOVERY_TIMEOUT 60)
endforeach()
