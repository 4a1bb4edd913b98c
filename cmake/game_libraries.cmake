# The font tables, the platform layer and the game: built alike by the native and the web build.
# FONTGEN names the font generator: the fontgen target natively, the native program for the web.
set(KORVANEL_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Folder of the VGA console fonts")
set(KORVANEL_HERSHEY_FONTS /usr/share/hershey-fonts CACHE PATH "Folder of the Hershey fonts")
set(FONT_INPUTS
  ${KORVANEL_CONSOLE_FONTS}/Uni2-VGA8.psf.gz
  ${KORVANEL_CONSOLE_FONTS}/Uni2-VGA16.psf.gz
  ${KORVANEL_HERSHEY_FONTS}/rowmant.jhf
  ${KORVANEL_HERSHEY_FONTS}/rowmans.jhf
  ${KORVANEL_HERSHEY_FONTS}/greekc.jhf
  ${KORVANEL_HERSHEY_FONTS}/greeks.jhf
  ${KORVANEL_HERSHEY_FONTS}/mathlow.jhf)

set(FONT_TABLES ${CMAKE_BINARY_DIR}/generated/font_tables.cpp)
add_custom_command(
  OUTPUT ${FONT_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${FONTGEN} ${FONT_TABLES} ${FONT_INPUTS}
  DEPENDS ${FONTGEN} ${FONT_INPUTS}
  COMMENT "Turning the console and Hershey fonts into C++ tables")

file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp platform/fonts/*.cpp platform/recording/*.cpp)
add_library(korvanel_platform STATIC ${PLATFORM_SOURCES} ${FONT_TABLES})
target_include_directories(korvanel_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(korvanel_platform PRIVATE ${KORVANEL_WARNINGS})

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp computer/*.cpp screens/*.cpp)
add_library(korvanel_game STATIC ${GAME_SOURCES})
target_link_libraries(korvanel_game PUBLIC korvanel_platform)
target_compile_options(korvanel_game PRIVATE ${KORVANEL_WARNINGS})
