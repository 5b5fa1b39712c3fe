# The web page: the SDL2 family comes from scripts/web's emcmake build (DRESSUP_WEB_PREFIX), the
# JSON library's headers from the host (header-only), and the page's own files from web/.
set(DRESSUP_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the SDL2 family built with emcmake")
option(DRESSUP_WEB_THREADS "Build with pthreads (pages served cross-origin isolated only)" OFF)
if(NOT DRESSUP_WEB_PREFIX OR NOT EXISTS "${DRESSUP_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "DRESSUP_WEB_PREFIX must name the SDL2 family built by scripts/web")
endif()

add_library(platform_deps INTERFACE)
# SDL's headers are included both as <SDL.h> and as <SDL2/SDL.h>; as -I folders they come
# before the compiler's own sysroot, which has an SDL of its own.
target_include_directories(platform_deps INTERFACE "${DRESSUP_WEB_PREFIX}/include" "${DRESSUP_WEB_PREFIX}/include/SDL2")
target_include_directories(platform_deps SYSTEM INTERFACE "${DRESSUP_WEB_PREFIX}/json" "${CMAKE_SOURCE_DIR}/cmake/web_compat")
# The coroutines come from std::experimental here (cmake/web_compat), which clang 14 warns of.
target_compile_options(platform_deps INTERFACE -fexceptions -Wno-deprecated-experimental-coroutine)
target_link_options(platform_deps INTERFACE -fexceptions)
target_link_libraries(platform_deps INTERFACE
  "${DRESSUP_WEB_PREFIX}/lib/libSDL2_ttf.a" "${DRESSUP_WEB_PREFIX}/lib/libfreetype.a"
  "${DRESSUP_WEB_PREFIX}/lib/libSDL2_image.a" "${DRESSUP_WEB_PREFIX}/lib/libSDL2_mixer.a"
  "${DRESSUP_WEB_PREFIX}/lib/libSDL2.a")
if(DRESSUP_WEB_THREADS)
  # Rasters and the music's decode on web workers. The workers (a pool of five: four raster
  # threads and the decode) load beside the game's set-up instead of before it: a thread made
  # meanwhile starts once its worker is ready, and the main thread never waits for one that
  # has not started (it runs a raster job nobody took itself; a decode is polled).
  target_compile_options(platform_deps INTERFACE -pthread)
  target_link_options(platform_deps INTERFACE -pthread -sPTHREAD_POOL_SIZE=5 -sPTHREAD_POOL_DELAY_LOAD=1
                      -Wno-pthreads-mem-growth)
  set(DRESSUP_WEB_NAME dressup-mt)
else()
  # No worker threads: rasters are made on the main thread in slices between frames.
  target_compile_definitions(platform_deps INTERFACE DRESSUP_NO_THREADS)
  set(DRESSUP_WEB_NAME dressup)
endif()

set(DRESSUP_WEB_OUT "${CMAKE_BINARY_DIR}/../web" CACHE PATH "Where the page goes")

function(dressup_web_page target)
  set(out "${DRESSUP_WEB_OUT}")
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${DRESSUP_WEB_NAME} SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY "${out}")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,addRunDependency,removeRunDependency]
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web,worker
    "--preload-file=${CMAKE_SOURCE_DIR}/content@/content"
    "--preload-file=${font}@${font}"
    "--js-library=${CMAKE_SOURCE_DIR}/web/library_dressup.js"
    -O2)
  # Any change to the content or the page's files makes a new build (and a new offline cache).
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  file(GLOB page_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${content_files} ${page_files})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND python3 "${CMAKE_SOURCE_DIR}/web/finish.py" "${CMAKE_SOURCE_DIR}" "${out}"
    VERBATIM)
endfunction()
