# The web build (configured with emcmake): the game, its platform layer and the web backend as
# WebAssembly, and the page around it, gathered in KORVANEL_WEB_SITE as static files. The font
# tables come from the native font generator, given as KORVANEL_FONTGEN.
set(KORVANEL_FONTGEN "" CACHE FILEPATH "The natively built tools/fontgen")
if(NOT EXISTS "${KORVANEL_FONTGEN}")
  message(FATAL_ERROR "The web build needs the native font generator: -DKORVANEL_FONTGEN=build/fontgen")
endif()
set(KORVANEL_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page's static files go")
# The icons of the web app manifest: the desktop's, drawn by the native build (build/desktop).
set(KORVANEL_ICONS "" CACHE PATH "The native build's desktop/ folder, with korvanel-SIZE.png")
if(NOT EXISTS "${KORVANEL_ICONS}/korvanel-256.png")
  message(FATAL_ERROR "The web build needs the desktop icons: -DKORVANEL_ICONS=build/desktop"
                      " (cmake --build build --target korvanel-desktop-files)")
endif()

set(FONTGEN ${KORVANEL_FONTGEN})
include(cmake/game_libraries.cmake)

set(WEB_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/korvanel_library.js)
set_property(SOURCE platform/web/web_main.cpp APPEND PROPERTY COMPILE_DEFINITIONS KORVANEL_VERSION="${PROJECT_VERSION}")
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS platform/web/*.cpp)
add_executable(korvanel ${WEB_SOURCES})
target_link_libraries(korvanel PRIVATE korvanel_game)
target_compile_options(korvanel PRIVATE ${KORVANEL_WARNINGS})
set_target_properties(korvanel PROPERTIES SUFFIX ".js" LINK_DEPENDS ${WEB_LIBRARY})
target_link_options(korvanel PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  "-sASYNCIFY_IMPORTS=['korvanel_js_wait']"
  # No libc++ function is on the stack at a wait (the game's one std::function, the move observer,
  # is empty here): left uninstrumented, the module is 88 KB smaller (the streams the recording uses).
  "-sASYNCIFY_REMOVE=['std::*']"
  -sMODULARIZE -sEXPORT_NAME=createKorvanel -sENVIRONMENT=web
  -sINITIAL_MEMORY=16MB -sTOTAL_STACK=1MB
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_korvanel_web_frame','_korvanel_web_key','_korvanel_web_keys_waiting','_korvanel_web_frame_regions']"
  "-sEXPORTED_RUNTIME_METHODS=['stringToUTF8']"
  --js-library ${WEB_LIBRARY})

# The site: the page, the module, and the licence and notice that go with the program.
# Gathered at every build, so that a changed page file is taken even when the module is not.
add_custom_target(korvanel_site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANEL_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:korvanel> ${CMAKE_BINARY_DIR}/korvanel.wasm ${KORVANEL_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/platform/web/site ${KORVANEL_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NOTICE ${KORVANEL_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANEL_WEB_SITE}/icons
  COMMAND ${CMAKE_COMMAND} -E copy ${KORVANEL_ICONS}/korvanel-64.png ${KORVANEL_ICONS}/korvanel-128.png
          ${KORVANEL_ICONS}/korvanel-256.png ${KORVANEL_WEB_SITE}/icons
  # Last: the service worker, its cache named by a hash of everything above.
  COMMAND ${CMAKE_COMMAND} -DSITE=${KORVANEL_WEB_SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/platform/web/sw.js.in
          -P ${CMAKE_SOURCE_DIR}/cmake/web_cache.cmake
  DEPENDS korvanel
  COMMENT "Gathering the page in ${KORVANEL_WEB_SITE}")
