# The Windows build (cross-built by scripts/windows with cmake/mingw-w64-x86_64.cmake): the game
# on the SDL backend as one static korvanel.exe for the Windows subsystem, with the icon and the
# manifest of desktop/korvanel.rc. Only the game is built: the tests run natively and under Wine.
# The host's tools come from the native build: the font generator (KORVANEL_FONTGEN) and the
# icons it draws with the headless runner (KORVANEL_ICONS, its desktop/ folder).
set(KORVANEL_FONTGEN "" CACHE FILEPATH "The natively built tools/fontgen")
set(KORVANEL_ICONS "" CACHE PATH "The native build's desktop/ folder, with korvanel-SIZE.png")
if(NOT EXISTS "${KORVANEL_FONTGEN}" OR NOT EXISTS "${KORVANEL_ICONS}/korvanel-256.png")
  message(FATAL_ERROR "The Windows build needs the native font generator and icons:"
    " -DKORVANEL_FONTGEN=build/fontgen -DKORVANEL_ICONS=build/desktop")
endif()
find_package(SDL2 REQUIRED CONFIG)
find_program(ICOTOOL icotool REQUIRED)

set(FONTGEN ${KORVANEL_FONTGEN})
include(cmake/game_libraries.cmake)

# The same SDL backend as on Linux, with the Windows side of its host.
file(GLOB SDL_SOURCES CONFIGURE_DEPENDS platform/sdl/*.cpp)
list(FILTER SDL_SOURCES EXCLUDE REGEX "(sdl_main|host_posix|pulse_stream)\\.cpp$")
add_library(korvanel_sdl STATIC ${SDL_SOURCES})
target_link_libraries(korvanel_sdl PUBLIC korvanel_platform SDL2::SDL2-static)
target_compile_options(korvanel_sdl PRIVATE ${KORVANEL_WARNINGS})
# main is the program's own: the C runtime calls it for the Windows subsystem as well.
target_compile_definitions(korvanel_sdl PUBLIC SDL_MAIN_HANDLED)
set_property(SOURCE platform/sdl/command_line.cpp platform/sdl/sdl_main.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  KORVANEL_VERSION="${PROJECT_VERSION}")

# The icon holds every size the Linux package installs; the resource script names it.
set(KORVANEL_ICON_PNGS "")
foreach(size 16 32 48 64 128 256)
  list(APPEND KORVANEL_ICON_PNGS ${KORVANEL_ICONS}/korvanel-${size}.png)
endforeach()
set(KORVANEL_ICO ${CMAKE_BINARY_DIR}/korvanel.ico)
add_custom_command(OUTPUT ${KORVANEL_ICO}
  COMMAND ${ICOTOOL} --create --output=${KORVANEL_ICO} ${KORVANEL_ICON_PNGS}
  DEPENDS ${KORVANEL_ICON_PNGS}
  COMMENT "Gathering the icons in korvanel.ico")
# The version resource names the makers as the licence does ("Copyright (c) YEAR NAME").
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE KORVANEL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" KORVANEL_COMPANY "${KORVANEL_COPYRIGHT}")
if(NOT KORVANEL_COPYRIGHT OR KORVANEL_COMPANY STREQUAL KORVANEL_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR NAME\" for the version resource")
endif()
configure_file(desktop/korvanel.rc.in ${CMAKE_BINARY_DIR}/korvanel.rc @ONLY)
set_property(SOURCE ${CMAKE_BINARY_DIR}/korvanel.rc APPEND PROPERTY OBJECT_DEPENDS
  ${KORVANEL_ICO} ${CMAKE_SOURCE_DIR}/desktop/korvanel.manifest)

add_executable(korvanel WIN32 platform/sdl/sdl_main.cpp ${CMAKE_BINARY_DIR}/korvanel.rc)
target_link_libraries(korvanel PRIVATE korvanel_game korvanel_sdl)
target_compile_options(korvanel PRIVATE ${KORVANEL_WARNINGS})
# Static: the C++ runtime, winpthreads and SDL inside the exe, so that it imports only Windows'
# own DLLs; stripped (-s), as the symbols would double its size.
# No link time in the header (--no-insert-timestamp): the same commit makes the same bytes.
target_link_options(korvanel PRIVATE -static -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp)
