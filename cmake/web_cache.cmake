# Writes the page's service worker (SITE/sw.js, from TEMPLATE) with the list of the page's files
# and a cache named by a hash of them, so that a changed build is a new cache. Run by the web
# build after the site is gathered:  cmake -DSITE=dir -DTEMPLATE=platform/web/sw.js.in -P this
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${TEMPLATE}")
  message(FATAL_ERROR "usage: cmake -DSITE=dir -DTEMPLATE=sw.js.in -P cmake/web_cache.cmake")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(summary "")
set(KORVANEL_SITE_FILES "'./'")
foreach(f ${files})
  file(SHA256 "${SITE}/${f}" sum)
  string(APPEND summary "${f} ${sum}\n")
  string(APPEND KORVANEL_SITE_FILES ", '${f}'")
endforeach()
string(SHA256 whole "${summary}")
string(SUBSTRING "${whole}" 0 16 KORVANEL_SITE_HASH)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
