# The browser build (scripts/build-web.sh): the libraries it built as static WebAssembly libraries,
# offered under the same target names the native build finds with find_package.
if(NOT CD_WEB_PREFIXES)
  message(FATAL_ERROR "CD_WEB_PREFIXES is empty: build for the web with scripts/build-web.sh")
endif()

set(_web_includes "")
foreach(p ${CD_WEB_PREFIXES})
  list(APPEND _web_includes "${p}/include")
  if(IS_DIRECTORY "${p}/include/SDL2")
    list(APPEND _web_includes "${p}/include/SDL2")
  endif()
endforeach()

# cd_web_library(TARGET LIBRARY [LIBRARY...]): an imported target over the named static libraries.
function(cd_web_library target)
  set(_files "")
  foreach(lib ${ARGN})
    # Looked up again at every configure: a rebuilt library lives under a new cache key.
    unset(_cd_web_${lib} CACHE)
    find_library(_cd_web_${lib} NAMES ${lib} PATHS ${CD_WEB_PREFIXES} PATH_SUFFIXES lib
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    list(APPEND _files "${_cd_web_${lib}}")
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_web_includes}"
                                             INTERFACE_LINK_LIBRARIES "${_files}")
endfunction()

cd_web_library(SDL2::SDL2 SDL2)
cd_web_library(SDL2_image::SDL2_image SDL2_image)
cd_web_library(SDL2_ttf::SDL2_ttf SDL2_ttf freetype)
cd_web_library(SDL2_mixer::SDL2_mixer SDL2_mixer)
cd_web_library(box2d::box2d box2d)
cd_web_library(SQLite::SQLite3 sqlite3)
cd_web_library(nlohmann_json::nlohmann_json)
cd_web_library(glm::glm)

# Emscripten 3.1.6 ships libc++ 13: no <coroutine>, no floating-point to_chars/from_chars.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/src/platform/web/compat")
# Content errors are exceptions inside the reader; the page must catch them as the desktop does.
# WebAssembly's own exceptions: smaller and faster than the JavaScript-driven kind, and in every
# browser the game runs in.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# The page's files live in the preloaded package under /content.
set(CD_SOURCE_CONTENT "/content")

# cd_web_executable(TARGET): the page, its script, module and preloaded content, into CD_WEB_OUT.
function(cd_web_executable target)
  set(web "${CMAKE_SOURCE_DIR}/app/web")
  if(NOT CD_WEB_OUT)
    set(CD_WEB_OUT "${CMAKE_BINARY_DIR}")
  endif()
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${CD_WEB_OUT}")
  # CMake mangles '$' in link options, so the library functions go through a response file.
  file(WRITE "${CMAKE_BINARY_DIR}/web-link.rsp"
       "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
  target_link_options(${target} PRIVATE
    "@${CMAKE_BINARY_DIR}/web-link.rsp"
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
    -sEXPORTED_RUNTIME_METHODS=[FS,callMain] -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sENVIRONMENT=web
    "--shell-file=${web}/shell.html" "--pre-js=${web}/pre.js" "--js-library=${web}/library.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/content@/content")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               "${web}/shell.html" "${web}/pre.js" "${web}/library.js")
  # The offline files sit beside the page.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy "${web}/sw.js" "${web}/manifest.webmanifest" "${CD_WEB_OUT}/"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/content/art/app_icon.svg" "${CD_WEB_OUT}/icon.svg"
    COMMAND ${CMAKE_COMMAND} "-DLEGAL=${CMAKE_SOURCE_DIR}/content/legal.json" "-DOUT=${CD_WEB_OUT}"
            -P "${CMAKE_SOURCE_DIR}/cmake/LegalPages.cmake")
endfunction()
